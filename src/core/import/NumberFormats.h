#pragma once

#include <QDateTime>
#include <QString>

namespace dudavavo {

// Whether a number format shows its number as a date or time: the built-in
// formats by number, others by the date and time letters in their code.
bool IsBuiltinDateFormat(int id);
bool IsDateFormatCode(const QString& code);

// A workbook's date serial (days since its epoch, fraction = time of day).
// Invalid for serials no workbook can hold.
QDateTime SerialToDateTime(double serial, bool date1904);

// Excel's error codes by their BIFF number.
QString BiffErrorText(int code);

} // namespace dudavavo

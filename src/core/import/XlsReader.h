#pragma once

#include "core/import/SheetData.h"

#include <QByteArray>
#include <QString>

namespace dudavavo {

// Reads the sheet that was active when an Excel 97–2003 workbook (.xls, .xlt)
// was saved: numbers, texts (shared and inline), booleans, errors, dates told
// apart by their number format, and the last computed value of formulas.
// Returns false with a reason in error for a damaged, encrypted or foreign file.
bool ReadXlsActiveSheet(const QByteArray& fileData, TSheetData& sheet, QString& error);

} // namespace dudavavo

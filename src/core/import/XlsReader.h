#pragma once

#include "core/import/SheetData.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace dudavavo {

// Reads the sheet that was active when an Excel 97–2003 or Excel 5.0/95 workbook
// (.xls, .xlt) was saved: numbers, texts (shared and inline; Excel 5.0/95's in the
// workbook's code page), booleans, errors, dates told apart by their number
// format, and the last computed value of formulas. Returns false with a reason in
// error for a damaged, encrypted, older (Excel 2.0–4.0) or foreign file.
bool ReadXlsActiveSheet(const QByteArray& fileData, TSheetData& sheet, QString& error);

// Whether the data begins with a workbook record of any Excel version outside a
// compound file, as Excel 2.0–4.0 saved their files.
bool IsBareBiffStream(QByteArrayView head);

} // namespace dudavavo

#pragma once

#include "core/import/SheetData.h"

#include <QByteArrayView>
#include <QString>

namespace dudavavo {

class TZipArchive;

// Reads the sheet that was active when an Office Open XML workbook (.xlsx,
// .xltx, .xlsm) was saved: shared, inline and rich-text strings, numbers,
// booleans, errors, dates by their number format, formula results.
bool ReadXlsxActiveSheet(const TZipArchive& zip, TSheetData& sheet, QString& error);

// Reads the sheet that was active when an OpenDocument spreadsheet (.ods) was
// saved, with repeated rows and columns.
bool ReadOdsActiveSheet(const TZipArchive& zip, TSheetData& sheet, QString& error);

// "B12" -> column 2, row 12; false when the text is no cell reference.
bool ParseCellReference(QByteArrayView ref, int& column, int& row);

} // namespace dudavavo

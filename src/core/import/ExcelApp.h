#pragma once

#include "core/import/CellValue.h"
#include "core/import/ImportLimits.h"
#include "core/import/SheetData.h"

#include <QString>

#include <memory>

namespace dudavavo {

// The workbook layer the import talks to. No spreadsheet program is needed:
// OpenWorkbook reads the file itself (.xls/.xlt, .xlsx/.xltx/.xlsm, .ods, told
// apart by their content) and ReadCell answers from the sheet that was active
// when the workbook was saved.
class TExcelApp {
public:
    static constexpr qint64 MaxFileBytes = TImportLimits::MaxFileBytes;

    // Prepares a reader; true when it is ready.
    bool StartExcel();
    // True when the workbook was read. On false, LastError() says why, in words for the user;
    // a sheet with more graduates or subjects than any evaluation sheet is refused too.
    bool OpenWorkbook(const QString& path);
    // 1-based; a read without an open workbook fails (the integer 0).
    TCellValue ReadCell(int column, int row) const;
    // Releases what was read; true unless no reader was started.
    bool QuitExcel();

    QString LastError() const { return m_error; }
    // The last column of the row holding a value in the open workbook; 0 when none.
    int LastUsedColumn(int row) const;

private:
    bool m_started = false;
    std::unique_ptr<TSheetData> m_sheet;
    QString m_error;
};

// A cell's text: numbers in the shortest general form with the locale's decimal
// separator (12 -> "12"), dates in the locale's short form without a midnight
// time, booleans as "ІСТИНА"/"ХИБНІСТЬ", errors as their code, a failed read as "0".
QString CellValueToText(const TCellValue& value);

} // namespace dudavavo

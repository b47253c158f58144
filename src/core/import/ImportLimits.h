#pragma once

#include <QtGlobal>

namespace dudavavo {

// How far a workbook may go before it is refused. No real evaluation sheet comes
// near any of these; a hostile or broken file reaches them from a few bytes, so
// each one keeps time and memory small whatever the file holds.
struct TImportLimits {
    // A whole file, and one part of a zip container once unpacked.
    static constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
    static constexpr qint64 MaxPartBytes = 256LL * 1024 * 1024;

    // Cells that hold a value on the sheet that is read.
    static constexpr qsizetype MaxCells = 2000000;

    // The evaluation sheet: graduates (rows from row 3) and subjects (columns from F).
    static constexpr int MaxPupils = 10000;
    static constexpr int MaxSubjects = 300;
    // Cells past these are never read (the last graduate's row and the last
    // subject's column lie well inside), so a sheet keeps none of them.
    static constexpr int MaxReadRows = MaxPupils + 100;
    static constexpr int MaxReadColumns = MaxSubjects + 100;

    // The text of one cell, and of all cells of a sheet together (in characters).
    static constexpr qsizetype MaxCellChars = 32 * 1024;
    static constexpr qsizetype MaxSheetChars = 32 * 1024 * 1024;

    // The shared-string table of a workbook: entries and their characters together.
    static constexpr qsizetype MaxSharedStrings = 1000000;
    static constexpr qsizetype MaxSharedStringChars = 16 * 1024 * 1024;

    // Sheets, relationships and number formats a workbook lists.
    static constexpr int MaxWorkbookEntries = 65536;

    // XML parts: nesting of elements, attributes of one element, the bytes of one
    // run of text and of one tag, namespaces declared at once.
    static constexpr int MaxXmlDepth = 256;
    static constexpr int MaxXmlAttributes = 1000;
    static constexpr qint64 MaxXmlTextBytes = 1024 * 1024;
    static constexpr qint64 MaxXmlTagBytes = 1024 * 1024;
};

} // namespace dudavavo

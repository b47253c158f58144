#pragma once

#include "core/import/CellValue.h"
#include "core/import/ImportLimits.h"

#include <vector>

namespace dudavavo {

// The cells of one worksheet, 1-based. A workbook reader fills it; the number
// of cells and the text they hold are bounded so a hostile file cannot take
// unbounded memory, and cells past the rows and columns an evaluation sheet can
// use are not kept.
//
// Kept row by row: each row a list of compact cells in column order, so a sheet
// costs about 16 bytes a cell, and a row that holds two cells far apart costs
// two cells, not the columns between them.
class TSheetData {
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr qsizetype MaxCells = TImportLimits::MaxCells;

    // False when the position is outside a worksheet or a limit is reached;
    // LimitError() then says which.
    bool Set(int column, int row, const TCellValue& value);
    TCellValue Get(int column, int row) const;
    // The last column of the row that holds a value; 0 when the row is empty.
    int LastColumn(int row) const;
    qsizetype CellCount() const { return m_count; }
    bool IsFull() const { return m_count >= MaxCells; }
    // Empty until a cell was refused for the sheet's size or a text's length.
    QString LimitError() const { return m_limitError; }

private:
    // A value without its QString and QDateTime: texts live in m_texts, dates as
    // a day and a time of day (or, when they carry a time zone, in m_dates).
    struct TCell {
        quint16 Column = 0;
        quint8 Kind = 0;
        quint8 Flag = 0;   // the boolean; for a date, whether it is kept whole in m_dates
        quint32 Index = 0; // the text in m_texts, the date in m_dates, or a date's milliseconds
        union {
            double Number;
            qint64 Day; // Julian day
        };
    };
    static_assert(sizeof(TCell) == 16);
    static_assert(TImportLimits::MaxReadColumns < 65536);

    using TRow = std::vector<TCell>;

    TCell Pack(int column, const TCellValue& value);
    TCellValue Unpack(const TCell& cell) const;
    const TCell* Find(int column, int row) const;

    std::vector<TRow> m_rows; // index row - 1, up to the last row that holds a cell
    std::vector<QString> m_texts;
    std::vector<QDateTime> m_dates;
    qsizetype m_count = 0;
    qsizetype m_chars = 0;
    QString m_limitError;
};

// "B12" for column 2, row 12.
QString CellName(int column, int row);

} // namespace dudavavo

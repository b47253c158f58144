#pragma once

#include "core/import/CellValue.h"
#include "core/import/ImportLimits.h"

#include <QHash>

namespace dudavavo {

// The cells of one worksheet, sparse, 1-based. A workbook reader fills it; the
// number of cells and the text they hold are bounded so a hostile file cannot
// take unbounded memory, and cells past the rows and columns an evaluation
// sheet can use are not kept.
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
    qsizetype CellCount() const { return m_cells.size(); }
    bool IsFull() const { return m_cells.size() >= MaxCells; }
    // Empty until a cell was refused for the sheet's size or a text's length.
    QString LimitError() const { return m_limitError; }

private:
    static quint64 Key(int column, int row) { return (quint64(row) << 16) | quint64(column); }

    QHash<quint64, TCellValue> m_cells;
    QHash<int, int> m_lastColumn;
    qsizetype m_chars = 0;
    QString m_limitError;
};

// "B12" for column 2, row 12.
QString CellName(int column, int row);

} // namespace dudavavo

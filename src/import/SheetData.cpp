/*
 * Stores the non-empty cells of one sheet, with 1-based columns and rows within MaxColumns and
 * MaxRows, and remembers the last column used in each row.
 */
#include "SheetData.h"

namespace dudavavo {

bool TSheetData::Set(int column, int row, const TCellValue& value)
{
    if (column < 1 || column > MaxColumns || row < 1 || row > MaxRows) {
        return false;
    }
    if (value.CellKind == TCellValue::Kind::Empty) {
        return true; // an empty cell is what a missing one reads as
    }
    const quint64 key = Key(column, row);
    // Once the sheet is full, a cell already stored can still be overwritten, but a new one is
    // refused.
    if (!m_cells.contains(key) && IsFull()) {
        return false;
    }
    m_cells.insert(key, value);
    int& last = m_lastColumn[row];
    last = std::max(last, column);
    return true;
}

TCellValue TSheetData::Get(int column, int row) const
{
    if (column < 1 || column > MaxColumns || row < 1 || row > MaxRows) {
        return {};
    }
    return m_cells.value(Key(column, row));
}

int TSheetData::LastColumn(int row) const
{
    // A row with no stored cell reports column 0.
    return m_lastColumn.value(row, 0);
}

} // namespace dudavavo

#include "core/import/SheetData.h"

namespace dudavavo {

bool TSheetData::Set(int column, int row, const TCellValue& value)
{
    if (column < 1 || column > MaxColumns || row < 1 || row > MaxRows) {
        return false;
    }
    if (value.CellKind == TCellValue::Kind::Empty || column > TImportLimits::MaxReadColumns ||
        row > TImportLimits::MaxReadRows) {
        return true; // an empty cell is what a missing one reads as; those far out are never read
    }
    const quint64 key = Key(column, row);
    if (!m_cells.contains(key) && IsFull()) {
        m_limitError = QStringLiteral("аркуш завеликий для оціночної відомості");
        return false;
    }
    const qsizetype chars = value.Text.size();
    if (chars > TImportLimits::MaxCellChars) {
        m_limitError = QStringLiteral("у клітинці %1 завеликий текст (понад %2 знаків)")
                           .arg(CellName(column, row))
                           .arg(TImportLimits::MaxCellChars);
        return false;
    }
    // Counted as if every text were its own: no real sheet comes near the sum.
    if (m_chars + chars > TImportLimits::MaxSheetChars) {
        m_limitError = QStringLiteral("аркуш містить завеликий текст для оціночної відомості");
        return false;
    }
    m_chars += chars;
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
    return m_lastColumn.value(row, 0);
}

QString CellName(int column, int row)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) {
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    }
    return letters + QString::number(row);
}

} // namespace dudavavo

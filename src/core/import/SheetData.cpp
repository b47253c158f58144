#include "core/import/SheetData.h"

#include <algorithm>

namespace dudavavo {

namespace {

// Rows of an evaluation sheet are alike; a new row is made room for as the one
// before it held, but never for more than this, so rows of a single far cell
// each cost little whatever a row before them held.
constexpr size_t MaxRowReserve = 32;

} // namespace

TSheetData::TCell TSheetData::Pack(int column, const TCellValue& value)
{
    TCell cell;
    cell.Column = quint16(column);
    cell.Kind = quint8(value.CellKind);
    cell.Number = 0.0;
    switch (value.CellKind) {
    case TCellValue::Kind::Number:
        cell.Number = value.Number;
        break;
    case TCellValue::Kind::Boolean:
        cell.Flag = value.Boolean ? 1 : 0;
        break;
    case TCellValue::Kind::Text:
    case TCellValue::Kind::Error:
        // A value repeated over cells (repeated columns, shared strings) shares its characters.
        if (m_texts.empty() || m_texts.back().constData() != value.Text.constData() ||
            m_texts.back().size() != value.Text.size()) {
            m_texts.push_back(value.Text);
        }
        cell.Index = quint32(m_texts.size() - 1);
        break;
    case TCellValue::Kind::Date: {
        const QDateTime& dt = value.DateTime;
        if (dt.isValid() && dt.timeSpec() == Qt::LocalTime && QDateTime(dt.date(), dt.time()) == dt) {
            cell.Day = dt.date().toJulianDay();
            cell.Index = quint32(dt.time().msecsSinceStartOfDay());
        } else {
            cell.Flag = 1;
            cell.Index = quint32(m_dates.size());
            m_dates.push_back(dt);
        }
        break;
    }
    case TCellValue::Kind::Empty:
    case TCellValue::Kind::Failed:
        break;
    }
    return cell;
}

TCellValue TSheetData::Unpack(const TCell& cell) const
{
    switch (TCellValue::Kind(cell.Kind)) {
    case TCellValue::Kind::Number:
        return TCellValue::FromNumber(cell.Number);
    case TCellValue::Kind::Boolean:
        return TCellValue::FromBoolean(cell.Flag != 0);
    case TCellValue::Kind::Text:
        return TCellValue::FromText(m_texts[cell.Index]);
    case TCellValue::Kind::Error:
        return TCellValue::FromError(m_texts[cell.Index]);
    case TCellValue::Kind::Date:
        return TCellValue::FromDateTime(cell.Flag
                                            ? m_dates[cell.Index]
                                            : QDateTime(QDate::fromJulianDay(cell.Day),
                                                        QTime::fromMSecsSinceStartOfDay(int(cell.Index))));
    case TCellValue::Kind::Failed:
        return TCellValue::FailedRead();
    case TCellValue::Kind::Empty:
        break;
    }
    return {};
}

bool TSheetData::Set(int column, int row, const TCellValue& value)
{
    if (column < 1 || column > MaxColumns || row < 1 || row > MaxRows) {
        return false;
    }
    if (value.CellKind == TCellValue::Kind::Empty || column > TImportLimits::MaxReadColumns ||
        row > TImportLimits::MaxReadRows) {
        return true; // an empty cell is what a missing one reads as; those far out are never read
    }
    // Readers give a row's cells left to right: the usual place is the end of the row.
    TRow* cells = size_t(row) <= m_rows.size() ? &m_rows[size_t(row) - 1] : nullptr;
    TRow::iterator at;
    bool exists = false;
    if (cells && !cells->empty()) {
        at = cells->end();
        if (cells->back().Column >= column) {
            at = std::lower_bound(cells->begin(), cells->end(), column,
                                  [](const TCell& c, int col) { return c.Column < col; });
            exists = at->Column == column;
        }
    }
    if (!exists && IsFull()) {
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
    const TCell cell = Pack(column, value);
    if (exists) {
        *at = cell;
        return true;
    }
    if (!cells) {
        const size_t hint = m_rows.empty() ? 0 : m_rows.back().size();
        m_rows.resize(size_t(row));
        cells = &m_rows[size_t(row) - 1];
        cells->reserve(std::clamp<size_t>(hint, 1, MaxRowReserve));
        at = cells->end();
    } else if (cells->empty()) {
        at = cells->end();
    }
    if (at == cells->end()) {
        cells->push_back(cell);
    } else {
        cells->insert(at, cell);
    }
    ++m_count;
    return true;
}

const TSheetData::TCell* TSheetData::Find(int column, int row) const
{
    if (column < 1 || column > TImportLimits::MaxReadColumns || row < 1 || size_t(row) > m_rows.size()) {
        return nullptr;
    }
    const TRow& cells = m_rows[size_t(row) - 1];
    // Full rows hold column c at c - 1.
    if (size_t(column) <= cells.size() && cells[size_t(column) - 1].Column == column) {
        return &cells[size_t(column) - 1];
    }
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const TCell& c, int col) { return c.Column < col; });
    return at != cells.end() && at->Column == column ? &*at : nullptr;
}

TCellValue TSheetData::Get(int column, int row) const
{
    const TCell* cell = Find(column, row);
    return cell ? Unpack(*cell) : TCellValue();
}

int TSheetData::LastColumn(int row) const
{
    if (row < 1 || size_t(row) > m_rows.size() || m_rows[size_t(row) - 1].empty()) {
        return 0;
    }
    return m_rows[size_t(row) - 1].back().Column;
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

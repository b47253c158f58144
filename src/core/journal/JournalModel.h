#pragma once

#include "core/journal/PrintJournal.h"

#include <QPointer>
#include <QSqlQueryModel>

namespace dudavavo {

// The journal as a read-only table for a view: the columns of TJournalColumn
// with Ukrainian headings and texts, the rows a filter takes, ordered by any
// column. Rows are read from the database as the view scrolls to them (the
// chunks of QSqlQueryModel), so a long journal opens at once. The listing is
// read again when the journal gets a record or a mark, and dropped when the
// journal closes.
class TJournalModel : public QSqlQueryModel {
    Q_OBJECT
public:
    enum TRole {
        RecordIdRole = Qt::UserRole + 1, // qint64: the print's number in the journal
        DuplicateRole, // bool: another unspoiled real print carries the same series and number
        SpoiledRole,   // bool: the latest mark says spoiled
        RealRole,      // bool: a blank was spent (sent to a printer, not a trial)
        ValueRole,     // the cell typed: QDateTime (local) for the time, int for the count, else the text
    };

    explicit TJournalModel(TPrintJournal& journal, QObject* parent = nullptr);
    TJournalModel(TPrintJournal& journal, const TJournalFilter& filter, TJournalColumn sortColumn,
                  Qt::SortOrder order, QObject* parent = nullptr);

    void SetFilter(const TJournalFilter& filter);
    const TJournalFilter& Filter() const { return m_filter; }
    // Within the filter, read from the database (not only the rows fetched so far).
    TJournalTotals Totals() const;

    // Newest first until sorted otherwise.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    TJournalColumn SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // Reads the listing again with the same filter and order.
    void Refresh();
    // Why the listing could not be read; empty when it was.
    QString LastError() const { return m_error; }

    qint64 RecordId(int row) const;
    // Fetches every row the filter takes (an export's need, not a view's).
    void FetchAll();

    // Empties the listing without a query on any journal's connection.
    void clear() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString ColumnTitle(TJournalColumn column);
    // A stored UTC time as the listing shows it: local, "dd.MM.yyyy HH:mm:ss".
    static QString TimeText(const QDateTime& time);

private:
    QVariant Field(int row, TJournalField field) const;
    QString Text(int row, TJournalColumn column) const;
    QString ToolTip(int row, TJournalColumn column) const;

    QPointer<TPrintJournal> m_journal;
    TJournalFilter m_filter;
    TJournalColumn m_sortColumn = TJournalColumn::Time;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QString m_error;
};

} // namespace dudavavo

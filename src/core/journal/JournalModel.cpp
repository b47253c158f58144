/*
 * Presents the print journal as a read-only Qt table model. TPrintJournal::Select builds the SQL
 * listing for the current filter and sort, and QSqlQueryModel holds it and fetches its rows in
 * chunks. Field reads a raw column of that query by its TJournalField index, and Text, ToolTip and
 * data turn those raw values into Ukrainian cell texts, tooltips, alignment and the custom roles.
 * The filter, sort column and order are kept in the model, and every change to them goes through
 * Refresh, which replaces the whole query. The journal's signals keep the listing current, and its
 * aboutToClose signal empties the model before the journal's connection goes away.
 */
#include "core/journal/JournalModel.h"

#include <QSqlQuery>

namespace dudavavo {

namespace {

// Parses the stored ISO 8601 text, milliseconds included. A NULL value, such as the mark time of a
// print with no mark, gives an invalid time, which TimeText shows as empty text.
QDateTime StoredTime(const QVariant& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

// Maps the stored outcome word to its shown text. Any word not matched here, "sent" included,
// reads as sent.
QString OutcomeText(const QString& stored)
{
    if (stored == QLatin1String("refused")) {
        return QStringLiteral("відхилено системою друку");
    }
    if (stored == QLatin1String("stopped")) {
        return QStringLiteral("зупинено");
    }
    if (stored == QLatin1String("saved")) {
        return QStringLiteral("збережено у PDF");
    }
    return QStringLiteral("надіслано");
}

} // namespace

// With no filter the listing takes every print, newest first by time.
TJournalModel::TJournalModel(TPrintJournal& journal, QObject* parent)
    : TJournalModel(journal, TJournalFilter(), TJournalColumn::Time, Qt::DescendingOrder, parent)
{}

TJournalModel::TJournalModel(TPrintJournal& journal, const TJournalFilter& filter, TJournalColumn sortColumn,
                             Qt::SortOrder order, QObject* parent)
    : QSqlQueryModel(parent)
    , m_journal(&journal)
    , m_filter(filter)
    , m_sortColumn(sortColumn)
    , m_sortOrder(order)
{
    // A new print or a new mark can change any row, through other rows' duplicate flags or the
    // latest mark, so the whole listing is read again rather than a single row.
    connect(&journal, &TPrintJournal::recordAdded, this, &TJournalModel::Refresh);
    connect(&journal, &TPrintJournal::marked, this, &TJournalModel::Refresh);
    // The connection goes after this: no query may outlive it.
    connect(&journal, &TPrintJournal::aboutToClose, this, [this] { clear(); });
    // The first query runs here, so a new model already holds its first chunk of rows.
    Refresh();
}

void TJournalModel::SetFilter(const TJournalFilter& filter)
{
    m_filter = filter;
    // The sort column and order are kept; only the WHERE clause changes.
    Refresh();
}

TJournalTotals TJournalModel::Totals() const
{
    // m_journal is a QPointer, so a destroyed journal reads as null and the totals are all zero.
    return m_journal ? m_journal->Totals(m_filter) : TJournalTotals();
}

void TJournalModel::sort(int column, Qt::SortOrder order)
{
    // A column of -1 or one past the last leaves the current order and listing untouched.
    if (column < 0 || column >= JournalColumnCount) {
        return;
    }
    m_sortColumn = TJournalColumn(column);
    m_sortOrder = order;
    Refresh();
}

void TJournalModel::Refresh()
{
    QSqlQuery query;
    // Cleared before the read, so LastError is empty after a successful Refresh and holds Select's
    // message after a failed one.
    m_error.clear();
    // Without a journal, or when Select fails, the listing is emptied rather than left stale.
    if (!m_journal) {
        clear();
        return;
    }
    if (!m_journal->Select(query, m_filter, m_sortColumn, m_sortOrder, m_error)) {
        clear();
        return;
    }
    // The query is moved in whole; QSqlQueryModel then resets the view and fetches the first
    // chunk.
    setQuery(std::move(query));
}

void TJournalModel::clear()
{
    // QSqlQueryModel::clear() would leave a query made on the journal's driver, which goes
    // with the connection. A query on no database has a driver of Qt's own (the program
    // keeps no default connection).
    setQuery(QSqlQuery(QSqlDatabase()));
}

void TJournalModel::FetchAll()
{
    // Each fetchMore appends one chunk of rows. The loop ends when the query has no more, so
    // afterwards rowCount is the full count the filter takes.
    while (canFetchMore()) {
        fetchMore();
    }
}

qint64 TJournalModel::RecordId(int row) const
{
    return Field(row, TJournalField::Id).toLongLong();
}

int TJournalModel::columnCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : JournalColumnCount;
}

// Calls the base class's data directly, not this class's override, so the raw stored value comes
// back with no mapping and no recursion into data().
QVariant TJournalModel::Field(int row, TJournalField field) const
{
    // The fields past the shown columns are still in the query's record.
    return QSqlQueryModel::data(createIndex(row, int(field)), Qt::DisplayRole);
}

QString TJournalModel::TimeText(const QDateTime& time)
{
    // An invalid time, from NULL or from unparsable text, gives empty text.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

QString TJournalModel::Text(int row, TJournalColumn column) const
{
    switch (column) {
    case TJournalColumn::Time:
        return TimeText(StoredTime(Field(row, TJournalField::Time)));
    case TJournalColumn::Printer:
        return Field(row, TJournalField::Printer).toString();
    case TJournalColumn::Graduate:
        return Field(row, TJournalField::Graduate).toString();
    case TJournalColumn::Series:
        return Field(row, TJournalField::Series).toString();
    case TJournalColumn::Number:
        return Field(row, TJournalField::Number).toString();
    case TJournalColumn::RegNumber:
        return Field(row, TJournalField::RegNumber).toString();
    case TJournalColumn::Trial:
        // trial is stored as 0 or 1.
        return Field(row, TJournalField::Trial).toInt() ? QStringLiteral("пробний")
                                                        : QStringLiteral("справжній");
    case TJournalColumn::Outcome:
        return OutcomeText(Field(row, TJournalField::Outcome).toString());
    case TJournalColumn::Count:
        return QString::number(Field(row, TJournalField::Count).toInt());
    case TJournalColumn::Mark: {
        // NULL (no mark) and 0 (the latest mark took the flag off) both show empty. A spoiled mark
        // with reason "x" shows "зіпсований: x".
        if (Field(row, TJournalField::Spoiled).toInt() == 0) {
            return QString();
        }
        const QString reason = Field(row, TJournalField::Reason).toString();
        return reason.isEmpty() ? QStringLiteral("зіпсований") : QStringLiteral("зіпсований: %1").arg(reason);
    }
    case TJournalColumn::MarkedBy: {
        // Unlike the Mark column, this tests only whether any mark exists, so who took a spoiled
        // flag off is still shown. With no user name, only the time remains.
        if (Field(row, TJournalField::Spoiled).isNull()) {
            return QString();
        }
        const QString user = Field(row, TJournalField::MarkUser).toString();
        const QString when = TimeText(StoredTime(Field(row, TJournalField::MarkTime)));
        return user.isEmpty() ? when : QStringLiteral("%1, %2").arg(user, when);
    }
    case TJournalColumn::Sheet:
        return Field(row, TJournalField::Sheet).toString();
    case TJournalColumn::Layout:
        return Field(row, TJournalField::Layout).toString();
    case TJournalColumn::PdfFile:
        return Field(row, TJournalField::PdfFile).toString();
    case TJournalColumn::Error:
        return Field(row, TJournalField::Error).toString();
    }
    return QString();
}

QString TJournalModel::ToolTip(int row, TJournalColumn column) const
{
    switch (column) {
    case TJournalColumn::Mark:
    case TJournalColumn::MarkedBy: {
        // The tip tells marking from unmarking by the latest mark's spoiled value, and adds the
        // reason on its own line when there is one.
        const QVariant spoiled = Field(row, TJournalField::Spoiled);
        if (spoiled.isNull()) {
            return QString();
        }
        const QString user = Field(row, TJournalField::MarkUser).toString();
        const QString when = TimeText(StoredTime(Field(row, TJournalField::MarkTime)));
        const QString reason = Field(row, TJournalField::Reason).toString();
        QString tip = spoiled.toInt() ? QStringLiteral("Позначено зіпсованим: %1, %2").arg(user, when)
                                      : QStringLiteral("Позначку «зіпсований» знято: %1, %2").arg(user, when);
        if (!reason.isEmpty()) {
            tip += QStringLiteral("\nПричина: %1").arg(reason);
        }
        return tip;
    }
    case TJournalColumn::Outcome: {
        const QString error = Field(row, TJournalField::Error).toString();
        // Shows the print system's message when there is one, otherwise the PDF path. When both
        // are empty, data() shows no tooltip.
        return error.isEmpty() ? Field(row, TJournalField::PdfFile).toString() : error;
    }
    case TJournalColumn::Series:
    case TJournalColumn::Number:
        // A non-zero duplicate flag puts the same advice on both the series cell and the number
        // cell.
        return Field(row, TJournalField::Duplicate).toInt()
                   ? QStringLiteral(
                         "Ці серію й номер надруковано на кількох бланках. Позначте зайві зіпсованими.")
                   : QString();
    default:
        return QString();
    }
}

QVariant TJournalModel::data(const QModelIndex& index, int role) const
{
    // Rows past rowCount have not been fetched yet. Fields past the shown columns are reached only
    // through Field.
    if (!index.isValid() || index.column() >= JournalColumnCount || index.row() >= rowCount()) {
        return QVariant();
    }
    const int row = index.row();
    const auto column = TJournalColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, column);
    case Qt::ToolTipRole: {
        const QString tip = ToolTip(row, column);
        // An empty tip becomes a null variant, so the view shows no tooltip at all.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::TextAlignmentRole:
        return column == TJournalColumn::Count ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                               : QVariant();
    case RecordIdRole:
        return Field(row, TJournalField::Id).toLongLong();
    case DuplicateRole:
        return Field(row, TJournalField::Duplicate).toInt() != 0;
    case SpoiledRole:
        return Field(row, TJournalField::Spoiled).toInt() != 0;
    // Same condition the query uses for a spent blank, but without the spoiled test: a spoiled
    // real print still counts as real.
    case RealRole:
        return Field(row, TJournalField::Kind).toString() == QLatin1String("printer") &&
               Field(row, TJournalField::Trial).toInt() == 0 &&
               Field(row, TJournalField::Outcome).toString() == QLatin1String("sent");
    case ValueRole:
        // Time and count come typed, the time in local time as the listing shows it. Every other
        // column falls back to its shown text.
        if (column == TJournalColumn::Time) {
            return StoredTime(Field(row, TJournalField::Time)).toLocalTime();
        }
        if (column == TJournalColumn::Count) {
            return Field(row, TJournalField::Count).toInt();
        }
        return Text(row, column);
    default:
        return QVariant();
    }
}

QString TJournalModel::ColumnTitle(TJournalColumn column)
{
    switch (column) {
    case TJournalColumn::Time:
        return QStringLiteral("Дата і час");
    case TJournalColumn::Printer:
        return QStringLiteral("Принтер");
    case TJournalColumn::Graduate:
        return QStringLiteral("Випускник");
    case TJournalColumn::Series:
        return QStringLiteral("Серія");
    case TJournalColumn::Number:
        return QStringLiteral("Номер");
    case TJournalColumn::RegNumber:
        return QStringLiteral("Реєстраційний номер");
    case TJournalColumn::Trial:
        return QStringLiteral("Друк");
    case TJournalColumn::Outcome:
        return QStringLiteral("Результат");
    case TJournalColumn::Count:
        return QStringLiteral("Кількість");
    case TJournalColumn::Mark:
        return QStringLiteral("Позначка");
    case TJournalColumn::MarkedBy:
        return QStringLiteral("Позначив");
    case TJournalColumn::Sheet:
        return QStringLiteral("Відомість");
    case TJournalColumn::Layout:
        return QStringLiteral("Макет");
    case TJournalColumn::PdfFile:
        return QStringLiteral("Файл PDF");
    case TJournalColumn::Error:
        return QStringLiteral("Повідомлення системи друку");
    }
    return QString();
}

QVariant TJournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headings are replaced; vertical headers and other roles keep the
    // base class's answers.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < JournalColumnCount) {
        return ColumnTitle(TJournalColumn(section));
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

} // namespace dudavavo

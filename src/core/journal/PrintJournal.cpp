/*
 * Keeps an append-only SQLite journal of prints, and of marks that flag a print's blank as
 * spoiled, and answers the queries that list and count them. Open finds the file in a folder and
 * creates it owner-only, then checks it with Check. A damaged file is moved aside with its
 * companions through PutAside and a new journal is started; m_state ends Ready or, through Fail,
 * Unavailable with m_error kept. Add and MarkSpoiled each write one row in a BEGIN IMMEDIATE
 * transaction and emit a signal after the commit. Select and Totals share FilterClause and join
 * each print to its latest mark by highest id.
 */
#include "core/journal/PrintJournal.h"

#include "core/base/StoredNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace dudavavo {

namespace {

// The schema's version in PRAGMA user_version. A change to the tables, or to
// JournalSearchKey (its result is stored), is a new version with its migration.
constexpr int SchemaVersion = 1;

// The words stored in the kind and outcome columns.
const QString KindPrinter = QStringLiteral("printer");
const QString KindPdf = QStringLiteral("pdf");
const QString OutcomeSent = QStringLiteral("sent");
const QString OutcomeRefused = QStringLiteral("refused");
const QString OutcomeStopped = QStringLiteral("stopped");
const QString OutcomeSaved = QStringLiteral("saved");

// Times are UTC, ISO 8601 with milliseconds and "Z": fixed width, so text order is time order.
// graduate_key and series_number_key are JournalSearchKey() of the name and of series and
// number without spaces: SQLite folds the case of ASCII only.
const char* const Schema[] = {
    "CREATE TABLE prints ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time TEXT NOT NULL,"
    " printer TEXT NOT NULL,"
    " graduate TEXT NOT NULL,"
    " series TEXT NOT NULL,"
    " number TEXT NOT NULL,"
    " reg_number TEXT NOT NULL,"
    " sheet_file TEXT NOT NULL,"
    " layout_file TEXT NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('printer', 'pdf')),"
    " trial INTEGER NOT NULL CHECK (trial IN (0, 1)),"
    " outcome TEXT NOT NULL CHECK (outcome IN ('sent', 'refused', 'stopped', 'saved')),"
    " page_count INTEGER NOT NULL CHECK (page_count >= 0),"
    " pdf_file TEXT NOT NULL,"
    " error TEXT NOT NULL,"
    " graduate_key TEXT NOT NULL,"
    " series_number_key TEXT NOT NULL,"
    " CHECK ((kind = 'pdf') = (outcome = 'saved')))",
    "CREATE TABLE marks ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " print_id INTEGER NOT NULL REFERENCES prints (id),"
    " time TEXT NOT NULL,"
    " user_name TEXT NOT NULL,"
    " spoiled INTEGER NOT NULL CHECK (spoiled IN (0, 1)),"
    " reason TEXT NOT NULL)",
    "CREATE INDEX prints_time ON prints (time)",
    "CREATE INDEX prints_graduate ON prints (graduate_key)",
    "CREATE INDEX prints_series_number ON prints (series, number)",
    "CREATE INDEX prints_printer ON prints (printer)",
    "CREATE INDEX marks_print ON marks (print_id, id)",
    // An accounting record stays as written, whoever opens the file.
    "CREATE TRIGGER prints_never_changed BEFORE UPDATE ON prints"
    " BEGIN SELECT RAISE(ABORT, 'journal records are never changed'); END",
    "CREATE TRIGGER prints_never_deleted BEFORE DELETE ON prints"
    " BEGIN SELECT RAISE(ABORT, 'journal records are never deleted'); END",
    "CREATE TRIGGER marks_never_changed BEFORE UPDATE ON marks"
    " BEGIN SELECT RAISE(ABORT, 'journal marks are never changed'); END",
    "CREATE TRIGGER marks_never_deleted BEFORE DELETE ON marks"
    " BEGIN SELECT RAISE(ABORT, 'journal marks are never deleted'); END",
};

// A print that spent a blank; for another row than p, its latest mark is looked up.
const QString LiveRealOfQ = QStringLiteral(
    "q.kind = 'printer' AND q.trial = 0 AND q.outcome = 'sent' AND"
    " coalesce((SELECT spoiled FROM marks WHERE print_id = q.id ORDER BY id DESC LIMIT 1), 0) = 0");

// The listing's columns come in a fixed order that the model's Field reads by index. The LEFT JOIN
// picks each print's mark with the highest id, so a print with no mark gets NULL mark columns. The
// last column is the duplicate flag: it is set on a live real print with a non-empty series or
// number when another live real print (LiveRealOfQ, put in for %1) has the same pair. Two
// unspoiled sent prints, both with series X and number 1, are both flagged; once one is marked
// spoiled, neither is.
const QString SelectFrom = QStringLiteral(
    "SELECT p.id, p.time, p.printer, p.graduate, p.series, p.number, p.reg_number, p.trial, p.outcome,"
    " p.page_count, m.spoiled, m.reason, m.user_name, m.time, p.sheet_file, p.layout_file, p.pdf_file,"
    " p.error, p.kind,"
    " (p.kind = 'printer' AND p.trial = 0 AND p.outcome = 'sent' AND coalesce(m.spoiled, 0) = 0"
    "  AND (p.series <> '' OR p.number <> '')"
    "  AND EXISTS (SELECT 1 FROM prints q WHERE q.series = p.series AND q.number = p.number"
    "   AND q.id <> p.id AND %1))"
    " FROM prints p LEFT JOIN marks m ON m.id = (SELECT max(id) FROM marks WHERE print_id = p.id)");

// Every stored time has this fixed width and ends in a literal Z. That holds only because
// StoredTime converts to UTC first.
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

QString StoredTime(const QDateTime& time)
{
    return time.toUTC().toString(TimeFormat);
}

// An unparsable or NULL value stays invalid; a valid one is returned in UTC.
QDateTime ReadTime(const QVariant& stored)
{
    QDateTime t = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : t;
}

// The returned words match the kind and outcome CHECK constraints of the prints table, so an
// INSERT with them passes those checks.
QString KindWord(TPrintKind kind)
{
    return kind == TPrintKind::Pdf ? KindPdf : KindPrinter;
}

QString OutcomeWord(TPrintOutcome outcome)
{
    switch (outcome) {
    case TPrintOutcome::Sent:
        return OutcomeSent;
    case TPrintOutcome::Refused:
        return OutcomeRefused;
    case TPrintOutcome::Stopped:
        return OutcomeStopped;
    case TPrintOutcome::Saved:
        return OutcomeSaved;
    }
    return OutcomeSent;
}

// Reads a stored word back; an unrecognised word is taken as Sent.
TPrintOutcome OutcomeOf(const QString& word)
{
    if (word == OutcomeRefused) {
        return TPrintOutcome::Refused;
    }
    if (word == OutcomeStopped) {
        return TPrintOutcome::Stopped;
    }
    if (word == OutcomeSaved) {
        return TPrintOutcome::Saved;
    }
    return TPrintOutcome::Sent;
}

// Qt binds a null string as NULL; the columns hold empty text instead.
QVariant Text(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Folds text as JournalSearchKey does, then drops every space, so "X 12" and "x12" give the same
// key. The filter uses the same function, so spaces a user types never stop a match.
QString SeriesNumberKey(const QString& seriesAndNumber)
{
    QString key = JournalSearchKey(seriesAndNumber);
    key.removeIf([](QChar c) { return c.isSpace(); });
    return key;
}

// SQLite's primary result code of a failed statement (Qt asks for extended codes).
int SqliteCode(const QSqlError& error)
{
    // Qt reports SQLite's extended code as text, and its low byte is the primary code. For
    // example, the extended busy code 261 gives 5, which is SqliteBusy. Text that is not a number
    // gives -1, which matches none of the constants below.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteIoErr = 10;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteNotADb = 26;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString UserName()
{
    // The first non-empty of these variables names the user who makes a mark. With none set, the
    // mark is stored with an empty name.
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty()) {
            return user;
        }
    }
    return QString();
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Any group or other bit at all counts as too open for KeepPrivate.
constexpr QFileDevice::Permissions OthersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther;

// Created readable by the user alone from the first moment; SQLite gives its
// -wal and -shm files the same rights.
bool CreatePrivateFile(const QString& path)
{
    QFile f(path);
    // NewOnly fails when the file already exists, so callers create the file only where there is
    // none. The owner-only rights are set at creation, not afterwards.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly)) {
        return false;
    }
    f.close();
    return true;
}

void KeepPrivate(const QString& path)
{
    // A missing file is skipped and an owner-only file is left as it is; otherwise the rights are
    // narrowed to the owner's read and write.
    if (QFileInfo::exists(path) && (QFile::permissions(path) & OthersRights)) {
        QFile::setPermissions(path, OwnerOnly);
    }
}

// SQLite's side files, named after the journal. They go aside with a damaged file and are narrowed
// to owner-only after a write open.
const QStringList Companions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

} // namespace

// Builds the stored search and sort key: NFC normalisation, then case folding, then the listed
// apostrophe variants become an ASCII apostrophe, so names match however the apostrophe was typed.
// Each Ukrainian letter is then replaced by U+0400 plus its place in Alphabet, so a binary ORDER
// BY on the key follows the alphabet. For example, ґ (place 4) becomes U+0404, right after г at
// U+0403, whereas its own code U+0491 would sort after я. Other Cyrillic letters keep codes from
// U+0430 up, so they sort after every mapped letter (U+0400 to U+0420).
QString JournalSearchKey(const QString& text)
{
    // The 33 letters in the order of the alphabet. Folded text holds no capital
    // Cyrillic letters, so U+0400 onwards is free to stand for them in that order.
    static const QString Alphabet = QStringLiteral("абвгґдеєжзиіїйклмнопрстуфхцчшщьюя");
    QString key = text.normalized(QString::NormalizationForm_C).toCaseFolded();
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        if (u == u'\u2019' || u == u'\u02BC' || u == u'`' || u == u'\u2018') {
            c = QLatin1Char('\'');
        } else if (u >= 0x0430 && u <= 0x0491) {
            const qsizetype letter = Alphabet.indexOf(c);
            if (letter >= 0) {
                c = QChar(char16_t(0x0400 + letter));
            }
        }
    }
    return key;
}

TPrintJournal::TPrintJournal(QObject* parent)
    : QObject(parent)
{}

TPrintJournal::~TPrintJournal()
{
    // Closing here emits aboutToClose while the connection still exists, so models built on it
    // drop their queries before it is removed.
    Close();
}

QString TPrintJournal::FilePath(const QString& folder)
{
    return QDir(folder).filePath(StoredNames::JournalFile);
}

void TPrintJournal::SetBusyTimeout(int ms)
{
    // Negative values are clamped to 0. An open connection gets the new timeout now, and Connect
    // passes m_busyTimeoutMs to later connections.
    m_busyTimeoutMs = std::max(0, ms);
    if (m_db.isOpen()) {
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyTimeoutMs));
    }
}

// Leaves the journal Unavailable with the message kept, so Add, MarkSpoiled and Select report
// m_error when called later.
bool TPrintJournal::Fail(const QString& error)
{
    Disconnect();
    m_state = TState::Unavailable;
    m_error = error;
    return false;
}

bool TPrintJournal::Connect(const QString& path, bool readOnly)
{
    // A process-wide counter gives each connection a unique name, so two journal objects never
    // share a QSqlDatabase registry entry.
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("dudavavo-journal-%1").arg(++counter);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (readOnly) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    m_db.setConnectOptions(options);
    // Returns the driver's open result; on failure the caller reads m_db.lastError().
    return m_db.open();
}

void TPrintJournal::Disconnect()
{
    if (m_connection.isEmpty()) {
        return;
    }
    // The member's handle is released before removeDatabase, which expects no QSqlDatabase copy of
    // the connection to remain.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

void TPrintJournal::Close()
{
    if (!m_connection.isEmpty()) {
        // Emitted only when a connection exists, and before Disconnect, so listeners can drop the
        // queries made on it.
        emit aboutToClose();
    }
    Disconnect();
    m_state = TState::Closed;
}

bool TPrintJournal::CreateSchema(QString& detail)
{
    QSqlQuery q(m_db);
    // All tables, indexes, triggers and the user_version go in one IMMEDIATE transaction. On any
    // failure it is rolled back, the file keeps version 0 and no objects, and the next Open treats
    // it as fresh again.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        detail = q.lastError().text();
        return false;
    }
    bool ok = true;
    for (const char* statement : Schema) {
        if (!q.exec(QString::fromLatin1(statement))) {
            ok = false;
            break;
        }
    }
    ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    if (ok && q.exec(QStringLiteral("COMMIT"))) {
        return true;
    }
    detail = q.lastError().text();
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    return false;
}

// Whether the open file is a journal of ours that can be used. A fresh, empty
// file gets the tables here (or, read-only, reads as an empty journal).
TPrintJournal::TProblem TPrintJournal::Check(QString& detail)
{
    // Maps a SQLite error to a problem: busy or locked to Busy, corrupt or not-a-database to
    // Damaged, anything else to Other. The driver's text is kept in detail.
    const auto problemOf = [&](const QSqlError& e) {
        detail = e.text();
        const int code = SqliteCode(e);
        if (code == SqliteBusy || code == SqliteLocked) {
            return TProblem::Busy;
        }
        return code == SqliteCorrupt || code == SqliteNotADb ? TProblem::Damaged : TProblem::Other;
    };
    // Only read until the file is known to be ours: a damaged one is kept aside as it was found.
    QSqlQuery q(m_db);
    const auto configure = [&] {
        // WAL: a listing the journal window keeps open never holds up the record of a print;
        // with synchronous FULL every commit is on the disk before Add() returns.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !q.next()) {
            return problemOf(q.lastError());
        }
        // journal_mode answers with the mode now in force. When SQLite could not switch to WAL,
        // the file is refused as Other rather than used in another mode.
        if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            detail = QStringLiteral("journal_mode %1").arg(q.value(0).toString());
            return TProblem::Other;
        }
        q.finish();
        if (!q.exec(QStringLiteral("PRAGMA synchronous = FULL")) ||
            !q.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
            return problemOf(q.lastError());
        }
        return TProblem::None;
    };
    // quick_check returns one row "ok" for a healthy file, or rows naming each problem. Anything
    // else is joined into detail and marks the file Damaged.
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        return problemOf(q.lastError());
    }
    QStringList found;
    while (q.next()) {
        found << q.value(0).toString();
    }
    if (q.lastError().isValid()) {
        return problemOf(q.lastError());
    }
    if (found != QStringList{QStringLiteral("ok")}) {
        detail = found.join(QLatin1Char('\n'));
        return TProblem::Damaged;
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        return problemOf(q.lastError());
    }
    const int version = q.value(0).toInt();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'")) ||
        !q.next()) {
        return problemOf(q.lastError());
    }
    const int objects = q.value(0).toInt();
    q.finish();
    // Version 0 with no schema objects is a file just made by CreatePrivateFile, or one left by a
    // rolled-back CreateSchema.
    if (version == 0 && objects == 0) {
        if (m_access == TAccess::ReadOnly) {
            // A read-only open never writes the tables; Open serves such a file from an in-memory
            // journal instead.
            return TProblem::Empty;
        }
        const TProblem problem = configure();
        if (problem != TProblem::None) {
            return problem;
        }
        return CreateSchema(detail) ? TProblem::None : TProblem::Other;
    }
    // A version above SchemaVersion is left untouched, so a newer program's file is never put
    // aside.
    if (version > SchemaVersion) {
        return TProblem::Newer;
    }
    // Another program's database, or ours without its tables.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                               "('prints', 'marks')")) ||
        !q.next()) {
        return problemOf(q.lastError());
    }
    // A file whose version is not SchemaVersion, or that lacks either table, counts as Damaged and
    // is put aside on a write open.
    if (version != SchemaVersion || q.value(0).toInt() != 2) {
        detail = QStringLiteral("not a print journal");
        return TProblem::Damaged;
    }
    q.finish();
    return m_access == TAccess::Write ? configure() : TProblem::None;
}

bool TPrintJournal::PutAside()
{
    // Nothing is lost: the damaged file and its companions stay beside, under names of their own.
    QString aside = m_path + QStringLiteral(".damaged");
    // The first aside name is the path plus ".damaged". If that exists, a local timestamp is
    // added, then -2, -3 and so on until a name is free.
    if (QFileInfo::exists(aside)) {
        const QString stamped =
            aside + QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-hhmmss"));
        aside = stamped;
        for (int n = 2; QFileInfo::exists(aside); ++n) {
            aside = stamped + QStringLiteral("-%1").arg(n);
        }
    }
    // The main file moves first; if that fails, nothing has moved.
    if (!QFile::rename(m_path, aside)) {
        return false;
    }
    // A log left beside a new file would be replayed into it: all go aside, or none.
    QStringList moved;
    for (const QString& suffix : Companions) {
        if (!QFileInfo::exists(m_path + suffix)) {
            continue;
        }
        if (!QFile::rename(m_path + suffix, aside + suffix)) {
            // When a companion cannot move, the companions already moved come back first and then
            // the main file, so the set stays together under its original names.
            for (const QString& back : moved) {
                QFile::rename(aside + back, m_path + back);
            }
            QFile::rename(aside, m_path);
            return false;
        }
        moved << suffix;
    }
    // Names the moved file for the notice Open shows.
    m_keptAside = aside;
    return true;
}

bool TPrintJournal::Open(const QString& folder, QString& error, TAccess access)
{
    // Any earlier connection is closed, and the per-open messages and aside path are reset, so
    // nothing from a previous Open carries over.
    Close();
    m_access = access;
    m_error.clear();
    m_notice.clear();
    m_keptAside.clear();
    // Every failure sets the caller's error and also, through Fail, m_error and the Unavailable
    // state.
    const auto fail = [&](const QString& message) {
        error = message;
        return Fail(message);
    };
    // An empty folder means no data folder was found. m_path is cleared so no later message names
    // a stale file.
    if (folder.isEmpty()) {
        m_path.clear();
        return fail(
            QStringLiteral("Не вдалося знайти папку даних користувача, тому журнал друку не ведеться."));
    }
    m_path = FilePath(folder);
    const QString path = Native(m_path);
    const QString printingGoesOn =
        QStringLiteral(" Друкувати можна, але надруковане не потрапить до журналу.");
    // Checked before the file is touched, so a missing driver is reported as such rather than as a
    // failed open.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        return fail(QStringLiteral("Не вдалося відкрити журнал друку: немає драйвера SQLite для Qt "
                                   "(пакет libqt6sql6-sqlite).") +
                    printingGoesOn);
    }
    const QFileInfo info(m_path);
    const bool readOnly = access == TAccess::ReadOnly;
    if (info.exists() && !info.isFile()) {
        return fail(QStringLiteral("Не вдалося відкрити журнал друку «%1»: це не файл.").arg(path) +
                    printingGoesOn);
    }
    const QString noAccess =
        QStringLiteral("Не вдалося відкрити журнал друку «%1»: немає доступу до папки «%2».")
            .arg(path, Native(info.absolutePath())) +
        printingGoesOn;
    // Read-only with no file: an in-memory database gets the schema, so the listing reads as an
    // empty journal and no file is created.
    if (readOnly && !info.exists()) {
        // Nothing printed here yet: an empty journal, and no file is made for it.
        if (!Connect(QStringLiteral(":memory:"), false)) {
            return fail(QStringLiteral("Не вдалося відкрити журнал друку: %1").arg(m_db.lastError().text()));
        }
        QString detail;
        if (!CreateSchema(detail)) {
            return fail(QStringLiteral("Не вдалося відкрити журнал друку: %1").arg(detail));
        }
        m_state = TState::Ready;
        return true;
    }
    if (!readOnly) {
        // A write open creates the file owner-only when it is absent, and narrows an existing
        // file's rights.
        if (!info.exists() && !CreatePrivateFile(m_path)) {
            return fail(noAccess);
        }
        KeepPrivate(m_path);
        // The -wal and -shm files are made beside it at every start.
        if (!QFileInfo(info.absolutePath()).isWritable()) {
            return fail(noAccess);
        }
        // Checked after the folder, so each message names the thing that cannot be written.
        if (!QFileInfo(m_path).isWritable()) {
            return fail(
                QStringLiteral("Не вдалося відкрити журнал друку «%1»: файл лише для читання.").arg(path) +
                printingGoesOn);
        }
    } else if (!info.isReadable()) {
        return fail(QStringLiteral("Не вдалося прочитати журнал друку «%1»: немає доступу.").arg(path));
    }

    // At most two tries. The second runs only after a damaged file was put aside and a new empty
    // file created; every other outcome returns during the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString detail;
        TProblem problem = TProblem::Other;
        if (Connect(m_path, readOnly)) {
            problem = Check(detail);
        } else {
            // When the open itself fails, the driver's code is sorted into the same problems that
            // Check uses.
            const QSqlError e = m_db.lastError();
            detail = e.text();
            const int code = SqliteCode(e);
            problem = code == SqliteBusy || code == SqliteLocked      ? TProblem::Busy
                      : code == SqliteNotADb || code == SqliteCorrupt ? TProblem::Damaged
                                                                      : TProblem::Other;
        }
        switch (problem) {
        // Check gives Empty only on a read-only open of a fresh file, so it is served in memory
        // like a missing one.
        case TProblem::Empty:
            Disconnect();
            if (!Connect(QStringLiteral(":memory:"), false) || !CreateSchema(detail)) {
                return fail(QStringLiteral("Не вдалося відкрити журнал друку: %1").arg(detail));
            }
            m_state = TState::Ready;
            return true;
        case TProblem::None:
            // The WAL and shared-memory files exist by now, so they are narrowed to owner-only
            // like the main file.
            if (!readOnly) {
                for (const QString& suffix : Companions) {
                    KeepPrivate(m_path + suffix);
                }
            }
            m_state = TState::Ready;
            return true;
        case TProblem::Busy:
            // Busy is not treated as damage: the file is left as it is and the caller may retry.
            return fail(QStringLiteral("Журнал друку «%1» зайнятий іншою програмою.").arg(path) +
                        (readOnly ? QStringLiteral(" Спробуйте ще раз згодом.") : printingGoesOn));
        case TProblem::Newer:
            return fail(
                QStringLiteral("Журнал друку «%1» створено новішою версією програми. Оновіть програму.")
                    .arg(path) +
                (readOnly ? QString() : printingGoesOn));
        case TProblem::Other:
            return fail(QStringLiteral("Не вдалося відкрити журнал друку «%1»: %2.").arg(path, detail) +
                        (readOnly ? QString() : printingGoesOn));
        case TProblem::Damaged:
            // The connection is dropped before any rename, so the damaged file is not held open
            // while it moves.
            Disconnect();
            if (readOnly) {
                return fail(QStringLiteral("Журнал друку «%1» пошкоджено. Відкрийте програму: вона збереже "
                                           "пошкоджений файл окремо й розпочне новий журнал.")
                                .arg(path));
            }
            // A freshly created file found damaged again is not put aside a second time.
            if (attempt > 0) {
                return fail(
                    QStringLiteral("Не вдалося розпочати новий журнал друку «%1»: %2.").arg(path, detail) +
                    printingGoesOn);
            }
            if (!PutAside()) {
                return fail(QStringLiteral("Журнал друку «%1» пошкоджено, і його не вдалося перейменувати.")
                                .arg(path) +
                            printingGoesOn);
            }
            if (!CreatePrivateFile(m_path)) {
                return fail(noAccess);
            }
            // The notice names where the damaged file went. The break then lets the loop open the
            // new file.
            m_notice = QStringLiteral("Журнал друку пошкоджено, тому розпочато новий.\nПошкоджений файл "
                                      "збережено як «%1».")
                           .arg(Native(m_keptAside));
            break;
        }
    }
    return fail(QStringLiteral("Не вдалося відкрити журнал друку «%1».").arg(path) + printingGoesOn);
}

// Turns a failed write's text and native code into a Ukrainian message naming the file. The code
// is reduced to its primary code; a code that is not a number, or not listed, keeps the driver's
// text.
QString TPrintJournal::WriteError(const QString& sqlError, const QString& code) const
{
    const QString path = Native(m_path);
    bool ok = false;
    const int c = code.toInt(&ok) & 0xff;
    if (!ok) {
        return QStringLiteral("Не вдалося записати до журналу друку «%1»: %2.").arg(path, sqlError);
    }
    switch (c) {
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("Журнал друку «%1» зайнятий іншою програмою, тому цей запис до нього не "
                              "потрапив.")
            .arg(path);
    case SqliteFull:
        return QStringLiteral("Не вдалося записати до журналу друку «%1»: на диску недостатньо місця.")
            .arg(path);
    case SqliteReadOnly:
        return QStringLiteral("Не вдалося записати до журналу друку «%1»: файл лише для читання.").arg(path);
    case SqliteIoErr:
        return QStringLiteral("Не вдалося записати до журналу друку «%1»: помилка запису на диск.").arg(path);
    default:
        return QStringLiteral("Не вдалося записати до журналу друку «%1»: %2.").arg(path, sqlError);
    }
}

// Writes one print in its own transaction. id, when given, gets the new row's id only after the
// commit succeeds, and recordAdded is emitted then.
bool TPrintJournal::Add(const TJournalRecord& record, QString& error, qint64* id)
{
    if (!IsReady()) {
        error = m_error.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : m_error;
        return false;
    }
    if (m_access == TAccess::ReadOnly) {
        error = QStringLiteral("Журнал друку відкрито лише для читання.");
        return false;
    }
    // Mirrors the table's CHECK constraints: a PDF record must be Saved, only a PDF record may be
    // Saved, and the page count may not be negative.
    if ((record.Kind == TPrintKind::Pdf) != (record.Outcome == TPrintOutcome::Saved) ||
        record.PageCount < 0) {
        error = QStringLiteral("Запис до журналу друку суперечливий, тому його не зроблено.");
        return false;
    }
    // A record without a valid time is stamped with the current UTC time.
    const QDateTime time = record.Time.isValid() ? record.Time : QDateTime::currentDateTimeUtc();
    // Trimmed values are stored, and the search keys are built from the same trimmed text.
    const QString series = record.Series.trimmed();
    const QString number = record.Number.trimmed();
    const QString graduate = record.Graduate.trimmed();

    QSqlQuery q(m_db);
    // On any failure after BEGIN, the statement is released and the transaction rolled back, so no
    // half-written record remains and the write lock is freed.
    const auto failed = [&](const QSqlError& e) {
        error = WriteError(e.text(), e.nativeErrorCode());
        q.finish();
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    // The write lock is taken first, so a busy journal is found before anything is written.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = WriteError(q.lastError().text(), q.lastError().nativeErrorCode());
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO prints (time, printer, graduate, series, number, reg_number, "
                             "sheet_file, layout_file, kind,"
                             " trial, outcome, page_count, pdf_file, error, graduate_key, series_number_key)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(StoredTime(time));
    q.addBindValue(Text(record.Printer.trimmed()));
    q.addBindValue(Text(graduate));
    q.addBindValue(Text(series));
    q.addBindValue(Text(number));
    q.addBindValue(Text(record.RegNumber.trimmed()));
    q.addBindValue(Text(record.SheetFile));
    q.addBindValue(Text(record.LayoutFile));
    q.addBindValue(KindWord(record.Kind));
    q.addBindValue(record.Trial ? 1 : 0);
    q.addBindValue(OutcomeWord(record.Outcome));
    q.addBindValue(record.PageCount);
    q.addBindValue(Text(record.PdfFile));
    q.addBindValue(Text(record.Error));
    q.addBindValue(Text(JournalSearchKey(graduate)));
    // Series and number are joined before spaces are dropped. Series "X" and number "12" give the
    // key of "X12", which a filter of "x 12" matches.
    q.addBindValue(Text(SeriesNumberKey(series + number)));
    if (!q.exec()) {
        return failed(q.lastError());
    }
    // Read before COMMIT, while the INSERT's id is still on the query.
    const qint64 newId = q.lastInsertId().toLongLong();
    if (!q.exec(QStringLiteral("COMMIT"))) {
        return failed(q.lastError());
    }
    if (id) {
        *id = newId;
    }
    // Emitted after the commit, so a listing that reads again sees the new row.
    emit recordAdded(newId);
    return true;
}

// Appends a mark rather than changing one, since the triggers forbid updates; the mark with the
// highest id is the one that counts.
bool TPrintJournal::MarkSpoiled(qint64 printId, bool spoiled, const QString& reason, QString& error)
{
    if (!IsReady()) {
        error = m_error.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : m_error;
        return false;
    }
    if (m_access == TAccess::ReadOnly) {
        error = QStringLiteral("Журнал друку відкрито лише для читання.");
        return false;
    }
    // A reason is required only to mark a blank spoiled; taking the mark off may have none.
    if (spoiled && reason.trimmed().isEmpty()) {
        error = QStringLiteral("Вкажіть, чому бланк зіпсовано.");
        return false;
    }
    const std::optional<TJournalRecord> record = Record(printId);
    if (!record) {
        error = QStringLiteral("У журналі друку немає запису №%1.").arg(printId);
        return false;
    }
    // Only the kind is checked, so a trial or refused printer record can still be marked.
    if (record->Kind != TPrintKind::Printer) {
        error = QStringLiteral("Запис №%1 — збережений PDF: бланк на нього не витрачено.").arg(printId);
        return false;
    }
    QSqlQuery q(m_db);
    const auto failed = [&](const QSqlError& e) {
        error = WriteError(e.text(), e.nativeErrorCode());
        q.finish();
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = WriteError(q.lastError().text(), q.lastError().nativeErrorCode());
        return false;
    }
    q.prepare(QStringLiteral(
        "INSERT INTO marks (print_id, time, user_name, spoiled, reason) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(printId);
    // The mark's time and user are taken here, from the clock and the environment, not from the
    // caller.
    q.addBindValue(StoredTime(QDateTime::currentDateTimeUtc()));
    q.addBindValue(Text(UserName()));
    q.addBindValue(spoiled ? 1 : 0);
    q.addBindValue(Text(reason.trimmed()));
    // INSERT and COMMIT share one failure path that rolls back.
    if (!q.exec() || !q.exec(QStringLiteral("COMMIT"))) {
        return failed(q.lastError());
    }
    emit marked(printId);
    return true;
}

QList<TJournalMark> TPrintJournal::Marks(qint64 printId) const
{
    // Every mark of a print in the order written, oldest first. A journal that is not Ready, or a
    // failed query, gives an empty list.
    QList<TJournalMark> marks;
    if (!IsReady()) {
        return marks;
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT id, print_id, time, user_name, spoiled, reason FROM marks WHERE print_id = ? ORDER BY id"));
    q.addBindValue(printId);
    if (!q.exec()) {
        return marks;
    }
    while (q.next()) {
        marks.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), ReadTime(q.value(2)),
                         q.value(3).toString(), q.value(4).toInt() != 0, q.value(5).toString()});
    }
    return marks;
}

std::optional<TJournalRecord> TPrintJournal::Record(qint64 printId) const
{
    // Empty when the journal is not Ready, the query fails or no print has that id. The search
    // keys are not read back.
    if (!IsReady()) {
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT id, time, printer, graduate, series, number, reg_number, sheet_file, layout_file,"
        " kind, trial, outcome, page_count, pdf_file, error FROM prints WHERE id = ?"));
    q.addBindValue(printId);
    if (!q.exec() || !q.next()) {
        return std::nullopt;
    }
    TJournalRecord r;
    r.Id = q.value(0).toLongLong();
    r.Time = ReadTime(q.value(1));
    r.Printer = q.value(2).toString();
    r.Graduate = q.value(3).toString();
    r.Series = q.value(4).toString();
    r.Number = q.value(5).toString();
    r.RegNumber = q.value(6).toString();
    r.SheetFile = q.value(7).toString();
    r.LayoutFile = q.value(8).toString();
    r.Kind = q.value(9).toString() == KindPdf ? TPrintKind::Pdf : TPrintKind::Printer;
    r.Trial = q.value(10).toInt() != 0;
    r.Outcome = OutcomeOf(q.value(11).toString());
    r.PageCount = q.value(12).toInt();
    r.PdfFile = q.value(13).toString();
    r.Error = q.value(14).toString();
    return r;
}

QStringList TPrintJournal::Printers() const
{
    QStringList printers;
    if (!IsReady()) {
        return printers;
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Distinct non-empty printer names in text order; any failure gives an empty list.
    if (q.exec(QStringLiteral("SELECT DISTINCT printer FROM prints WHERE printer <> '' ORDER BY printer"))) {
        while (q.next()) {
            printers << q.value(0).toString();
        }
    }
    return printers;
}

namespace {

// The WHERE clause of a filter, with its values in order.
QString FilterClause(const TJournalFilter& filter, QVariantList& values)
{
    // Each term adds its values in the order of its ? marks, so the caller binds them positionally
    // in that order. No terms gives an empty clause, which takes the whole journal.
    QStringList terms;
    if (filter.From.isValid()) {
        terms << QStringLiteral("p.time >= ?");
        // From is a local date: its local midnight, converted to UTC, is the inclusive start.
        values << StoredTime(QDateTime(filter.From, QTime(0, 0)));
    }
    if (filter.To.isValid()) {
        terms << QStringLiteral("p.time < ?");
        // To is inclusive: rows before the next day's local midnight pass, so From and To on the
        // same day take that whole day.
        values << StoredTime(QDateTime(filter.To.addDays(1), QTime(0, 0)));
    }
    // The typed name goes through the same key function as the stored one, so case and apostrophe
    // variants match. A name that is blank after trimming adds no term.
    const QString name = JournalSearchKey(filter.Graduate.trimmed());
    if (!name.isEmpty()) {
        // instr, not LIKE: no wildcards to escape in what the user typed.
        terms << QStringLiteral("instr(p.graduate_key, ?) > 0");
        values << name;
    }
    // No trim is needed, because SeriesNumberKey drops every space.
    const QString seriesNumber = SeriesNumberKey(filter.SeriesNumber);
    if (!seriesNumber.isEmpty()) {
        terms << QStringLiteral("instr(p.series_number_key, ?) > 0");
        values << seriesNumber;
    }
    if (!filter.Printer.isEmpty()) {
        // The printer must match exactly.
        terms << QStringLiteral("p.printer = ?");
        values << filter.Printer;
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// The ORDER BY expression of a column: a fixed list, never text from outside.
QString SortExpression(TJournalColumn column)
{
    switch (column) {
    case TJournalColumn::Time:
        return QStringLiteral("p.time");
    case TJournalColumn::Printer:
        return QStringLiteral("p.printer");
    case TJournalColumn::Graduate:
        // The graduate sorts by its key, which follows the Ukrainian alphabet rather than code
        // order.
        return QStringLiteral("p.graduate_key");
    case TJournalColumn::Series:
        return QStringLiteral("p.series");
    case TJournalColumn::Number:
        return QStringLiteral("p.number");
    case TJournalColumn::RegNumber:
        return QStringLiteral("p.reg_number");
    case TJournalColumn::Trial:
        // As shown: "пробний" before "справжній".
        return QStringLiteral("-p.trial");
    case TJournalColumn::Outcome:
        // As shown: відхилено, збережено у PDF, зупинено, надіслано.
        return QStringLiteral(
            "CASE p.outcome WHEN 'refused' THEN 0 WHEN 'saved' THEN 1 WHEN 'stopped' THEN 2 "
            "ELSE 3 END");
    case TJournalColumn::Count:
        return QStringLiteral("p.page_count");
    case TJournalColumn::Mark:
        // A print without marks sorts as unspoiled, and in the next column as marked by nobody.
        return QStringLiteral("coalesce(m.spoiled, 0)");
    case TJournalColumn::MarkedBy:
        return QStringLiteral("coalesce(m.user_name, '')");
    case TJournalColumn::Sheet:
        return QStringLiteral("p.sheet_file");
    case TJournalColumn::Layout:
        return QStringLiteral("p.layout_file");
    case TJournalColumn::PdfFile:
        return QStringLiteral("p.pdf_file");
    case TJournalColumn::Error:
        return QStringLiteral("p.error");
    }
    return QStringLiteral("p.time");
}

} // namespace

// Once the journal is Ready, query is replaced by a new one on the journal's connection. It is
// built from fixed SQL pieces, with the filter's values bound in order.
bool TPrintJournal::Select(QSqlQuery& query, const TJournalFilter& filter, TJournalColumn sortColumn,
                           Qt::SortOrder order, QString& error) const
{
    if (!IsReady()) {
        error = m_error.isEmpty() ? QStringLiteral("Журнал друку не відкрито.") : m_error;
        return false;
    }
    QVariantList values;
    const QString direction = order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // An out-of-range sort column is clamped to the nearest valid one before it reaches
    // SortExpression.
    const int column = std::clamp(int(sortColumn), 0, JournalColumnCount - 1);
    QString sql = SelectFrom.arg(LiveRealOfQ) + FilterClause(filter, values) + QStringLiteral(" ORDER BY ") +
                  SortExpression(TJournalColumn(column)) + direction;
    // Time and then id break ties in the same direction, giving every row one fixed place, so rows
    // fetched in later chunks continue the same order.
    if (TJournalColumn(column) != TJournalColumn::Time) {
        sql += QStringLiteral(", p.time") + direction;
    }
    sql += QStringLiteral(", p.id") + direction;
    query = QSqlQuery(m_db);
    query.prepare(sql);
    for (const QVariant& v : values) {
        query.addBindValue(v);
    }
    // A failed query leaves an error naming the file.
    if (!query.exec()) {
        error = QStringLiteral("Не вдалося прочитати журнал друку «%1»: %2.")
                    .arg(Native(m_path), query.lastError().text());
        return false;
    }
    return true;
}

// Counts real prints (sent to a printer, not a trial) and, among them, those whose latest mark is
// spoiled, under the same filter as the listing. A sum over no rows is NULL, so coalesce turns an
// empty result into zero, and a failed query leaves both counts zero.
TJournalTotals TPrintJournal::Totals(const TJournalFilter& filter) const
{
    TJournalTotals totals;
    if (!IsReady()) {
        return totals;
    }
    QVariantList values;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT coalesce(sum(r), 0), coalesce(sum(r AND s), 0) FROM (SELECT"
                             " (p.kind = 'printer' AND p.trial = 0 AND p.outcome = 'sent') AS r,"
                             " coalesce(m.spoiled, 0) AS s FROM prints p LEFT JOIN marks m"
                             " ON m.id = (SELECT max(id) FROM marks WHERE print_id = p.id)") +
              FilterClause(filter, values) + QStringLiteral(")"));
    for (const QVariant& v : values) {
        q.addBindValue(v);
    }
    // For example, three real prints and one trial, with one real print marked spoiled, give 3 and
    // 1.
    if (q.exec() && q.next()) {
        totals.RealPrints = q.value(0).toInt();
        totals.Spoiled = q.value(1).toInt();
    }
    return totals;
}

} // namespace dudavavo

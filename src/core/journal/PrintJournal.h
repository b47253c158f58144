#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;

namespace dudavavo {

// Where a supplement went.
enum class TPrintKind {
    Printer, // a job handed to a printer
    Pdf,     // saved as a PDF file
};

// What came of it.
enum class TPrintOutcome {
    Sent,    // the printing system took the job
    Refused, // the printing system refused it
    Stopped, // stopped by the user before it was sent whole
    Saved,   // the PDF was written (the only outcome of a PDF)
};

// One thing printed: a supplement sent to a printer, or a PDF of one or more.
struct TJournalRecord {
    qint64 Id = 0;   // given by the journal
    QDateTime Time;  // when; an invalid time is taken as now
    QString Printer; // the printer queue; empty for a PDF
    QString Graduate;
    QString Series;
    QString Number;
    QString RegNumber;
    QString SheetFile;
    QString LayoutFile;
    TPrintKind Kind = TPrintKind::Printer;
    bool Trial = false; // printed with the imitation of the blank, on plain paper
    TPrintOutcome Outcome = TPrintOutcome::Sent;
    int PageCount = 1; // for a PDF: the number of supplements in the file
    QString PdfFile;
    QString Error; // what the printing system said when it refused

    // A blank was spent on it: sent to a printer, not a trial.
    bool IsReal() const { return Kind == TPrintKind::Printer && !Trial && Outcome == TPrintOutcome::Sent; }
};

// A mark put on a print: "зіпсований" with the reason, or the mark taken back.
// Marks are records too: the latest one is the print's state, the earlier ones its history.
struct TJournalMark {
    qint64 Id = 0;
    qint64 PrintId = 0;
    QDateTime Time; // UTC
    QString User;
    bool Spoiled = false;
    QString Reason;
};

// Which prints a listing, a count or an export takes. An empty field takes all.
struct TJournalFilter {
    QDate From; // local dates, both days included
    QDate To;
    QString Graduate;     // a piece of the name, in any case
    QString SeriesNumber; // a piece of the series and number written together; spaces do not count
    QString Printer;      // the queue name, exactly

    bool IsEmpty() const
    {
        return !From.isValid() && !To.isValid() && Graduate.trimmed().isEmpty() &&
               SeriesNumber.trimmed().isEmpty() && Printer.isEmpty();
    }
};

// Prints within a filter that spent a blank, and how many of them are marked spoiled now.
struct TJournalTotals {
    int RealPrints = 0;
    int Spoiled = 0;
};

// The columns of a listing and of an export, in the order they are shown.
enum class TJournalColumn {
    Time,
    Printer,
    Graduate,
    Series,
    Number,
    RegNumber,
    Trial,
    Outcome,
    Count,
    Mark,
    MarkedBy,
    Sheet,
    Layout,
    PdfFile,
    Error,
};
inline constexpr int JournalColumnCount = int(TJournalColumn::Error) + 1;

// The fields of a row of Select(), by position.
enum class TJournalField {
    Id,
    Time, // UTC ISO text
    Printer,
    Graduate,
    Series,
    Number,
    RegNumber,
    Trial,   // 0 or 1
    Outcome, // the stored word: sent, refused, stopped, saved
    Count,
    Spoiled, // of the latest mark; NULL when there is none
    Reason,
    MarkUser,
    MarkTime,
    Sheet,
    Layout,
    PdfFile,
    Error,
    Kind,      // printer or pdf
    Duplicate, // 0 or 1, see Select()
};

// The journal of everything printed, for the school's accounting of its blanks:
// which blank went to which graduate, which were spoiled and why. An SQLite file
// in the user's data folder, readable by the user alone. Nothing in it is ever
// changed or deleted: a print is one record, and marking it spoiled (or taking
// the mark back) adds a mark.
//
// A damaged file is renamed aside and a new journal begun (Notice() says so); a
// journal that another program holds locked, or a folder that cannot be written,
// leaves the journal unavailable: printing goes on, Add() fails with the reason.
//
// One journal serves the whole program (printing and the journal window), so its
// models follow every record it writes. Models and queries made on Database() must
// be gone before Close(); a TJournalModel drops its query on aboutToClose() by itself.
class TPrintJournal : public QObject {
    Q_OBJECT
public:
    enum class TAccess {
        Write,
        // The command line's export: nothing is created, repaired or moved; a missing
        // file reads as an empty journal.
        ReadOnly,
    };
    enum class TState {
        Closed,
        Ready,
        Unavailable, // Open() failed: Error() says why
    };

    static constexpr int DefaultBusyTimeoutMs = 3000;

    explicit TPrintJournal(QObject* parent = nullptr);
    ~TPrintJournal() override;
    TPrintJournal(const TPrintJournal&) = delete;
    TPrintJournal& operator=(const TPrintJournal&) = delete;

    // The journal's file in a folder.
    static QString FilePath(const QString& folder);

    // Opens or creates the journal in folder (AppDataDir() for the program). False
    // when it cannot be used: error says why, in Ukrainian, and the file is left as it was.
    bool Open(const QString& folder, QString& error, TAccess access = TAccess::Write);
    void Close();

    TState State() const { return m_state; }
    bool IsReady() const { return m_state == TState::Ready; }
    // Why the journal is unavailable; empty when it is not.
    QString Error() const { return m_error; }
    // Set when a damaged journal was renamed aside at Open(): for the user, once.
    QString Notice() const { return m_notice; }
    QString KeptAside() const { return m_keptAside; }
    QString FilePath() const { return m_path; }

    // How long a write waits for another program's lock before giving up.
    void SetBusyTimeout(int ms);

    // Writes one record in a transaction of its own; id gets its number.
    bool Add(const TJournalRecord& record, QString& error, qint64* id = nullptr);
    // Marks a print sent to a printer spoiled (a reason is needed) or takes the mark back.
    bool MarkSpoiled(qint64 printId, bool spoiled, const QString& reason, QString& error);
    // The marks of a print, oldest first; the last is its state.
    QList<TJournalMark> Marks(qint64 printId) const;
    std::optional<TJournalRecord> Record(qint64 printId) const;
    // Printer queues that appear in the journal, in order.
    QStringList Printers() const;
    TJournalTotals Totals(const TJournalFilter& filter) const;

    // The rows a filter takes, every field of TJournalField, ordered by a column
    // (time breaks ties by the order of writing); an unknown column orders by time.
    // The query is active and scrollable, for a QSqlQueryModel. Duplicate is set on a
    // print that spent a blank, is not marked spoiled, and shares its series and number
    // with another such print: two blanks carry the same certificate, and one of
    // them must be marked spoiled.
    bool Select(QSqlQuery& query, const TJournalFilter& filter, TJournalColumn sortColumn,
                Qt::SortOrder order, QString& error) const;

    // The connection, for queries of the journal's own model and tests.
    QSqlDatabase Database() const { return m_db; }

signals:
    void recordAdded(qint64 id);
    void marked(qint64 printId);
    // Before the connection goes: queries on it must be dropped now.
    void aboutToClose();

private:
    enum class TProblem { None, Empty, Busy, Damaged, Newer, Other };
    TProblem Check(QString& detail);
    bool Connect(const QString& path, bool readOnly);
    void Disconnect();
    bool CreateSchema(QString& detail);
    bool PutAside();
    bool Fail(const QString& error);
    QString WriteError(const QString& sqlError, const QString& code) const;

    QSqlDatabase m_db;
    QString m_connection;
    QString m_path;
    TState m_state = TState::Closed;
    TAccess m_access = TAccess::Write;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    QString m_error;
    QString m_notice;
    QString m_keptAside;
};

// The text the journal searches in and orders by for a name, a series or a
// number: case-folded, one apostrophe, and the Ukrainian letters in the order
// of the alphabet (Ґ after Г, Є after Е, І and Ї after И).
QString JournalSearchKey(const QString& text);

} // namespace dudavavo

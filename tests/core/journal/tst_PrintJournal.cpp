/*
 * Tests the print journal from writing a record to reading it back through TJournalModel,
 * exporting it to CSV and ODS, and reaching it from the program's command line. The helpers at the
 * top build records (Print, Pdf), wrap a temporary folder with an open journal (TJournalRig), and
 * pull ids or column texts out of a model after fetching every row. Most tests build their own
 * rig, so the only state they share is the QStandardPaths test mode and the TZ set in main.
 * Connections added by name are closed inside a block before removeDatabase, because init fails
 * any test that logs a "still in use" warning.
 */
#include "core/import/ExcelApp.h"
#include "core/journal/JournalExport.h"
#include "core/journal/JournalModel.h"
#include "core/journal/PrintJournal.h"
#include "core/output/CommandLine.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// No time spec is given, so the value is local time in the zone main sets. The default of noon
// keeps a record well away from the bounds of its day.
QDateTime Local(int y, int m, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// Builds a printer record that keeps whatever Kind, Outcome, Trial and PageCount a fresh
// TJournalRecord starts with. The paths hold Cyrillic letters and spaces, so reading them back
// checks that such text survives storage.
TJournalRecord Print(const QString& graduate, const QString& series, const QString& number,
                     const QDateTime& time, const QString& printer = QStringLiteral("HP_LaserJet"))
{
    TJournalRecord r;
    r.Time = time;
    r.Printer = printer;
    r.Graduate = graduate;
    r.Series = series;
    r.Number = number;
    r.RegNumber = QStringLiteral("0001");
    r.SheetFile = QStringLiteral("/home/u/Відомості/група 12.xlsx");
    r.LayoutFile = QStringLiteral("/home/u/Макети/наш бланк.blf");
    return r;
}

// Reuses Print with an empty printer name, then turns the record into a saved PDF. The supplement
// count goes into PageCount, which the model's Count column shows.
TJournalRecord Pdf(const QString& graduate, const QDateTime& time, int supplements)
{
    TJournalRecord r = Print(graduate, QStringLiteral("ВА"), QStringLiteral("123450"), time, QString());
    r.Kind = TPrintKind::Pdf;
    r.Outcome = TPrintOutcome::Saved;
    r.PageCount = supplements;
    r.PdfFile = QStringLiteral("/home/u/додатки.pdf");
    return r;
}

// True only when the file opened and every byte was written. An empty array leaves a zero-length
// file, which emptyFileIsANewJournal relies on.
bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Returns only the permission bits, for example 0600, or -1 when stat fails. A missing -wal or
// -shm file therefore fails a comparison with 0600 instead of passing by chance.
int Mode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A journal in a folder of its own, with a short wait for locks.
struct TJournalRig {
    // Declared before journal, so it is destroyed after it: the journal closes before the folder
    // and its files are removed.
    QTemporaryDir dir;
    TPrintJournal journal;

    // A short busy wait keeps the lock tests, which expect a failure in under three seconds, from
    // stalling.
    TJournalRig() { journal.SetBusyTimeout(200); }
    // The journal file's path for this folder, so a test can damage or replace the file before
    // Open.
    QString Path() const { return TPrintJournal::FilePath(dir.path()); }
    bool Open()
    {
        QString error;
        // The error is logged rather than failed on, so the caller's QVERIFY still fails while the
        // log shows the reason.
        const bool ok = journal.Open(dir.path(), error);
        if (!ok) {
            qWarning() << error;
        }
        return ok;
    }
    // Returns 0 when Add refuses the record, because id changes only through Add's out-pointer.
    // Tests therefore check that an id is greater than 0.
    qint64 Add(const TJournalRecord& record)
    {
        QString error;
        qint64 id = 0;
        if (!journal.Add(record, error, &id)) {
            qWarning() << error;
        }
        return id;
    }
};

QList<qint64> Ids(TJournalModel& model)
{
    // The model reads its listing in batches (see listingIsReadAsTheViewScrolls). Without
    // FetchAll, rowCount would cover only the first batch.
    model.FetchAll();
    QList<qint64> ids;
    for (int r = 0; r < model.rowCount(); ++r) {
        ids << model.RecordId(r);
    }
    return ids;
}

QStringList Column(TJournalModel& model, TJournalColumn column)
{
    // Fetches every row first, then returns the display text of one column in the model's current
    // row order.
    model.FetchAll();
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) {
        texts << model.data(model.index(r, int(column))).toString();
    }
    return texts;
}

// The header row an export must start with: one title per column index, from 0 to
// JournalColumnCount - 1.
QStringList Titles()
{
    QStringList titles;
    for (int c = 0; c < JournalColumnCount; ++c) {
        titles << TJournalModel::ColumnTitle(TJournalColumn(c));
    }
    return titles;
}

// RFC 4180 read strictly: CRLF between records, a bare CR or LF only inside quotes.
bool ParseCsv(const QString& text, QList<QStringList>& rows)
{
    // The row being built. It is pushed onto rows only at a CRLF, so a last record without CRLF is
    // left here and makes the final check fail.
    QStringList row;
    QString field;
    // quoted means the parser is inside quotes. wasQuoted means the current field opened with a
    // quote, so once that quote closes only a comma or a CRLF may follow.
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote: the six characters ""Іра""
            // inside a quoted field give "Іра".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            // A quote after unquoted text in a field, or a second opening quote after a closed
            // quoted field, breaks the format.
            if (!field.isEmpty() || wasQuoted) {
                return false;
            }
            quoted = wasQuoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == '\r') {
            // A CR ends a record only when an LF follows it. A lone CR, even as the last
            // character, is refused.
            if (i + 1 >= text.size() || text[i + 1] != '\n') {
                return false;
            }
            ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            wasQuoted = false;
        } else if (c == '\n' || wasQuoted) {
            return false;
        } else {
            field += c;
        }
    }
    // Empty text gives true with no rows. Text ending in an open quote or in a record without CRLF
    // gives false.
    return !quoted && row.isEmpty() && field.isEmpty();
}

QStringList Leftovers(const QString& dir, const QString& keep)
{
    // QDir::Hidden includes dot-files, so a hidden temporary file left by a failed export is still
    // counted.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    // A file named .filler is never counted as a leftover.
    names.removeAll(QStringLiteral(".filler"));
    names.removeAll(keep);
    return names;
}

// A print, what became of it and the marks put on it, for the duplicate rule.
struct TPrintCase {
    QString Series;
    QString Number;
    TPrintKind Kind = TPrintKind::Printer;
    bool Trial = false;
    TPrintOutcome Outcome = TPrintOutcome::Sent;
    // Spoiled flags passed to MarkSpoiled in this order. {true, false} means the print was marked
    // spoiled and the mark was then taken back.
    QList<bool> Marks;
};

// A real print: a printer job that is not a trial, with the outcome Sent.
TPrintCase Real(const QString& series, const QString& number, QList<bool> marks = {})
{
    return {series, number, TPrintKind::Printer, false, TPrintOutcome::Sent, marks};
}

// The journal the filters and the command line read: days around the end of June, in
// Kyiv time, so a local day and its UTC day differ.
void FillSample(TJournalRig& rig)
{
    // On a fresh journal these six records get ids 1 to 6 in this order, and filters_data refers
    // to them by id. In summer Kyiv is three hours ahead of UTC, so record 1, one second before
    // local midnight, and record 2, at that midnight, fall on the same UTC day.
    rig.Add(Print("Коваленко Ірина Петрівна", "ВА", "123450", Local(2025, 5, 31, 23, 59, 59)));
    rig.Add(Print("ШЕВЧЕНКО АНДРІЙ", "ВА", "123451", Local(2025, 6, 1, 0, 0, 0), "Canon_MF"));
    // A trial print is listed but never counted in RealPrints. In "everything", only records 1, 2
    // and 4 give the total of 3.
    TJournalRecord trial = Print("Ґудзь Єлизавета", "ВВ", "000777", Local(2025, 6, 15));
    trial.Trial = true;
    rig.Add(trial);
    const qint64 spoiled =
        rig.Add(Print("Коваль Мар’яна", "ВВ", "000778", Local(2025, 6, 30, 23, 59, 59), "Canon_MF"));
    // At the first second of the next month, this record must fall outside a "to" bound set at the
    // end of the month before.
    TJournalRecord refused = Print("Їжакевич Олег", "ДА", "555555", Local(2025, 7, 1, 0, 0, 0));
    refused.Outcome = TPrintOutcome::Refused;
    refused.Error = QStringLiteral("client-error-document-format-not-supported");
    rig.Add(refused);
    // Same graduate as record 1, so the name filters also find this PDF. Its three pages go into
    // PageCount.
    rig.Add(Pdf("Коваленко Ірина Петрівна", Local(2025, 6, 20, 10), 3));
    QString error;
    // Record 4 stays in RealPrints but counts as spoiled, which is why "everything" expects 3 real
    // prints and 1 spoiled.
    QVERIFY2(rig.journal.MarkSpoiled(spoiled, true, QStringLiteral("зім'ято у принтері"), error),
             qPrintable(error));
}

} // namespace

// These declarations let the types serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(TJournalFilter)
Q_DECLARE_METATYPE(TJournalRecord)
Q_DECLARE_METATYPE(TPrintCase)
Q_DECLARE_METATYPE(QList<TPrintCase>)

class TestPrintJournal : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, away from the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // A query left on a connection that is removed would be a dangling one.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use"))); }

    // Every field of two records must survive closing and reopening the journal. The stored time
    // must match the written time in its UTC form.
    void recordsAreKeptAsWritten()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        TJournalRecord refused =
            Print("Коваленко Ірина Петрівна", "ВА", "123450", Local(2025, 6, 30, 14, 5, 9));
        refused.Outcome = TPrintOutcome::Refused;
        // An error text with a line break must come back whole; it later shows as the Outcome
        // tooltip.
        refused.Error = QStringLiteral("Принтер відповів:\nнемає паперу");
        refused.Trial = true;
        const TJournalRecord pdf = Pdf("Шевченко Андрій", Local(2025, 7, 1, 9), 25);
        const qint64 first = rig.Add(refused);
        const qint64 second = rig.Add(pdf);
        // Ids grow with each Add, which the later tests rely on when they refer to records by id.
        QVERIFY(first > 0 && second > first);
        // Closing and reopening makes the comparisons below read from the file rather than from
        // anything held by the open connection.
        rig.journal.Close();
        QVERIFY(rig.Open());
        for (auto [id, written] : {std::pair{first, refused}, std::pair{second, pdf}}) {
            const std::optional<TJournalRecord> read = rig.journal.Record(id);
            QVERIFY(read);
            QCOMPARE(read->Id, id);
            QCOMPARE(read->Time, written.Time.toUTC());
            QCOMPARE(read->Printer, written.Printer);
            QCOMPARE(read->Graduate, written.Graduate);
            QCOMPARE(read->Series, written.Series);
            QCOMPARE(read->Number, written.Number);
            QCOMPARE(read->RegNumber, written.RegNumber);
            QCOMPARE(read->SheetFile, written.SheetFile);
            QCOMPARE(read->LayoutFile, written.LayoutFile);
            QCOMPARE(read->Kind, written.Kind);
            QCOMPARE(read->Trial, written.Trial);
            QCOMPARE(read->Outcome, written.Outcome);
            QCOMPARE(read->PageCount, written.PageCount);
            QCOMPARE(read->PdfFile, written.PdfFile);
            QCOMPARE(read->Error, written.Error);
        }
        // The model lists the newest record first, so row 0 is the PDF. The Time column shows
        // local time in dd.MM.yyyy HH:mm:ss.
        TJournalModel model(rig.journal);
        QCOMPARE(Column(model, TJournalColumn::Time),
                 (QStringList{"01.07.2025 09:00:00", "30.06.2025 14:05:09"}));
        QCOMPARE(Column(model, TJournalColumn::Outcome),
                 (QStringList{"збережено у PDF", "відхилено системою друку"}));
        QCOMPARE(Column(model, TJournalColumn::Trial), (QStringList{"справжній", "пробний"}));
        // The PDF shows its 25 pages, and the printer record shows 1.
        QCOMPARE(Column(model, TJournalColumn::Count), (QStringList{"25", "1"}));
        // Row 1 is the refused print; its Outcome tooltip carries the full error text.
        QCOMPARE(model.data(model.index(1, int(TJournalColumn::Outcome)), Qt::ToolTipRole).toString(),
                 refused.Error);
        QCOMPARE(model.headerData(int(TJournalColumn::Graduate), Qt::Horizontal).toString(),
                 QString("Випускник"));
    }

    void contradictoryRecordIsRefused_data()
    {
        // Each record has a kind, outcome or page count that does not fit the rest: a PDF that was
        // sent, a printer job that was saved, or a negative count.
        QTest::addColumn<TJournalRecord>("record");
        TJournalRecord pdfSent = Pdf("Бойко Олена", Local(2025, 6, 1), 1);
        pdfSent.Outcome = TPrintOutcome::Sent;
        TJournalRecord printerSaved = Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1));
        printerSaved.Outcome = TPrintOutcome::Saved;
        TJournalRecord negative = Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1));
        negative.PageCount = -1;
        QTest::newRow("a PDF sent to a printer") << pdfSent;
        QTest::newRow("a printer job saved") << printerSaved;
        QTest::newRow("fewer than no pages") << negative;
    }
    void contradictoryRecordIsRefused()
    {
        QFETCH(TJournalRecord, record);
        TJournalRig rig;
        QVERIFY(rig.Open());
        QString error;
        // The error must name the record as contradictory, and nothing may be written.
        QVERIFY(!rig.journal.Add(record, error));
        QVERIFY(error.contains("суперечливий"));
        TJournalModel model(rig.journal);
        QCOMPARE(model.rowCount(), 0);
    }

    void spoiledMarkSurvivesReopening()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        const qint64 id = rig.Add(Print("Коваленко Ірина Петрівна", "ВА", "123450", Local(2025, 6, 30)));
        // The mark's User is expected to be the value of USER when the mark is made. The old value
        // is saved and put back afterwards.
        const QByteArray user = qgetenv("USER");
        qputenv("USER", "secretar");
        QString error;
        // The reason has spaces at both ends; it is expected back trimmed.
        QVERIFY2(rig.journal.MarkSpoiled(id, true, QStringLiteral("  зім'ято у принтері "), error),
                 qPrintable(error));
        qputenv("USER", user);
        rig.journal.Close();
        QVERIFY(rig.Open());

        QList<TJournalMark> marks = rig.journal.Marks(id);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].PrintId, id);
        QVERIFY(marks[0].Spoiled);
        QCOMPARE(marks[0].Reason, QString("зім'ято у принтері"));
        QCOMPARE(marks[0].User, QString("secretar"));
        // The mark's time is taken when the mark is made, in UTC, so it must lie within a minute
        // of now.
        QVERIFY(qAbs(marks[0].Time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        {
            // This model lives only inside the block and is gone before the mark is taken back.
            TJournalModel model(rig.journal);
            QCOMPARE(Column(model, TJournalColumn::Mark), QStringList{"зіпсований: зім'ято у принтері"});
            QVERIFY(model.data(model.index(0, 0), TJournalModel::SpoiledRole).toBool());
            const QString tip =
                model.data(model.index(0, int(TJournalColumn::Mark)), Qt::ToolTipRole).toString();
            QVERIFY2(tip.contains("secretar") && tip.contains("зім'ято у принтері"), qPrintable(tip));
            // MarkedBy begins with the user name followed by a comma.
            QVERIFY(Column(model, TJournalColumn::MarkedBy)[0].startsWith("secretar, "));
        }

        // Taking the mark back is a mark of its own; the history stays.
        QVERIFY2(rig.journal.MarkSpoiled(id, false, QStringLiteral("позначено помилково"), error),
                 qPrintable(error));
        rig.journal.Close();
        QVERIFY(rig.Open());
        marks = rig.journal.Marks(id);
        // Both marks are kept in the order they were made, with the later one having the larger
        // id.
        QCOMPARE(marks.size(), 2);
        QVERIFY(marks[0].Spoiled);
        QVERIFY(!marks[1].Spoiled);
        QVERIFY(marks[1].Id > marks[0].Id);
        TJournalModel model(rig.journal);
        // Only the latest mark counts: the Mark column is empty, SpoiledRole is false and the
        // journal's Totals count no spoiled blank.
        QCOMPARE(Column(model, TJournalColumn::Mark), QStringList{""});
        QVERIFY(!model.data(model.index(0, 0), TJournalModel::SpoiledRole).toBool());
        QCOMPARE(rig.journal.Totals({}).Spoiled, 0);
    }

    void markNeedsAReasonAndAPrintedBlank_data()
    {
        QTest::addColumn<int>("which"); // 0 the print, 1 the PDF, 2 no record
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("says");
        // A reason of blanks only counts as no reason, matching the trimming of reasons.
        QTest::newRow("no reason") << 0 << "  "
                                   << "чому";
        QTest::newRow("a PDF") << 1 << "друкарська помилка"
                               << "PDF";
        QTest::newRow("no such record") << 2 << "друкарська помилка"
                                        << "немає запису";
    }
    void markNeedsAReasonAndAPrintedBlank()
    {
        QFETCH(int, which);
        QFETCH(QString, reason);
        QFETCH(QString, says);
        TJournalRig rig;
        QVERIFY(rig.Open());
        // Holds the printer record's id, the PDF's id and 999, an id no record has; which picks
        // one of them.
        const qint64 ids[] = {rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1))),
                              rig.Add(Pdf("Бойко Олена", Local(2025, 6, 1), 1)), 999};
        QString error;
        QVERIFY(!rig.journal.MarkSpoiled(ids[which], true, reason, error));
        QVERIFY2(error.contains(says), qPrintable(error));
        // A refused mark writes nothing to the marks list.
        QVERIFY(rig.journal.Marks(ids[which]).isEmpty());
    }

    void recordsAreNeverChangedOrDeleted()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        const qint64 id = rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)));
        QString error;
        QVERIFY(rig.journal.MarkSpoiled(id, true, QStringLiteral("зім'ято"), error));
        // The journal's own connection must fail on every change or deletion in both tables. The
        // file therefore refuses them itself, and the methods are not the only guard.
        for (const char* sql : {"UPDATE prints SET graduate = 'Хтось'", "DELETE FROM prints",
                                "UPDATE marks SET spoiled = 0", "DELETE FROM marks"}) {
            QSqlQuery q(rig.journal.Database());
            QVERIFY2(!q.exec(QString::fromLatin1(sql)), sql);
        }
        // The record and its mark read back unchanged after the refused statements.
        QCOMPARE(rig.journal.Record(id)->Graduate, QString("Бойко Олена"));
        QCOMPARE(rig.journal.Marks(id).size(), 1);
    }

    void filters_data()
    {
        QTest::addColumn<TJournalFilter>("filter");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("realPrints");
        QTest::addColumn<int>("spoiled");
        // 1 Коваленко 31.05 23:59:59 HP, 2 ШЕВЧЕНКО 01.06 00:00 Canon, 3 Ґудзь 15.06 trial HP,
        // 4 Коваль 30.06 23:59:59 Canon spoiled, 5 Їжакевич 01.07 00:00 refused HP, 6 Коваленко PDF 20.06.
        const auto f = [](QDate from, QDate to, QString name = {}, QString sn = {}, QString printer = {}) {
            // The fields are filled by position: from date, to date, name, series and number,
            // printer.
            return TJournalFilter{from, to, name, sn, printer};
        };
        // A null QDate leaves that side of the range open.
        const QDate none;
        QTest::newRow("everything") << f(none, none) << QList<qint64>{1, 2, 3, 4, 5, 6} << 3 << 1;
        // The "from" bound takes record 2, written at local midnight, and drops record 1, written
        // one second earlier. Comparing UTC dates could not tell these two apart, because both
        // fall on the same UTC day.
        QTest::newRow("from: its first second")
            << f({2025, 6, 1}, none) << QList<qint64>{2, 3, 4, 5, 6} << 2 << 1;
        // The "to" bound takes record 4 at the last second of its day and drops record 5 at the
        // following midnight.
        QTest::newRow("to: its last second")
            << f(none, {2025, 6, 30}) << QList<qint64>{1, 2, 3, 4, 6} << 3 << 1;
        // When both bounds are the same date, the range is exactly that local day.
        QTest::newRow("one day") << f({2025, 6, 1}, {2025, 6, 1}) << QList<qint64>{2} << 1 << 0;
        QTest::newRow("the day before") << f({2025, 5, 31}, {2025, 5, 31}) << QList<qint64>{1} << 1 << 0;
        // Of records 3, 4 and 6, only record 4 is a real print, and it is the spoiled one, so both
        // totals are 1.
        QTest::newRow("a range") << f({2025, 6, 2}, {2025, 6, 30}) << QList<qint64>{3, 4, 6} << 1 << 1;
        // Name search ignores case for Cyrillic letters as well.
        QTest::newRow("capitals found by small letters")
            << f(none, none, "шевченко") << QList<qint64>{2} << 1 << 0;
        QTest::newRow("a piece of a name in capitals")
            << f(none, none, " КОВАЛ ") << QList<qint64>{1, 4, 6} << 2 << 1;
        // Case folding must cover Ґ and Є, and a search may run across the space between two words
        // of a name.
        QTest::newRow("Ґ and Є") << f(none, none, "ґудзь є") << QList<qint64>{3} << 0 << 0;
        QTest::newRow("Ї") << f(none, none, "ЇЖАК") << QList<qint64>{5} << 0 << 0;
        // The stored name has a typographic apostrophe; a search typed with the plain apostrophe
        // must still find it.
        QTest::newRow("another apostrophe") << f(none, none, "мар'яна") << QList<qint64>{4} << 1 << 1;
        // No stored name contains % or _, so finding nothing shows these are matched as plain
        // characters rather than as SQL LIKE wildcards.
        QTest::newRow("a percent sign is no wildcard") << f(none, none, "%") << QList<qint64>{} << 0 << 0;
        QTest::newRow("an underscore is no wildcard") << f(none, none, "_") << QList<qint64>{} << 0 << 0;
        // Series and number are searched as one text with a space between them: "ва 12345" matches
        // records 1, 2 and 6, whose series and number start that way.
        QTest::newRow("series and number with a space")
            << f(none, none, {}, "ва 12345") << QList<qint64>{1, 2, 6} << 2 << 0;
        QTest::newRow("a piece of a number") << f(none, none, {}, "0777") << QList<qint64>{3} << 0 << 0;
        QTest::newRow("series in small letters") << f(none, none, {}, "вв") << QList<qint64>{3, 4} << 1 << 1;
        // The printer is matched by its whole name, so a part of it finds nothing.
        QTest::newRow("printer") << f(none, none, {}, {}, "Canon_MF") << QList<qint64>{2, 4} << 2 << 1;
        QTest::newRow("printer, whole name only")
            << f(none, none, {}, {}, "Canon") << QList<qint64>{} << 0 << 0;
        // Filters combine with AND: each added condition can only narrow the set, as the next row,
        // which adds a printer, shows.
        QTest::newRow("name and date") << f({2025, 6, 1}, none, "ковал") << QList<qint64>{4, 6} << 1 << 1;
        QTest::newRow("name, date and printer")
            << f({2025, 6, 1}, none, "ковал", {}, "HP_LaserJet") << QList<qint64>{} << 0 << 0;
        QTest::newRow("name, number and date")
            << f(none, {2025, 6, 30}, "коваленко", "123450") << QList<qint64>{1, 6} << 1 << 0;
    }
    void filters()
    {
        QFETCH(TJournalFilter, filter);
        QFETCH(QList<qint64>, ids);
        QFETCH(int, realPrints);
        QFETCH(int, spoiled);
        TJournalRig rig;
        QVERIFY(rig.Open());
        FillSample(rig);
        TJournalModel model(rig.journal);
        model.SetFilter(filter);
        // An empty LastError shows that the filtered query ran.
        QVERIFY2(model.LastError().isEmpty(), qPrintable(model.LastError()));
        QList<qint64> found = Ids(model);
        // The model lists newest first, so ids are sorted before they are compared.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, ids);
        // Totals are computed over the filtered set, not over the whole journal.
        QCOMPARE(model.Totals().RealPrints, realPrints);
        QCOMPARE(model.Totals().Spoiled, spoiled);
    }

    void sortsByAnyColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("graduates");
        // Ukrainian alphabet order, with Ґ after Г, Є after Д and І, Ї, Й in turn. The name
        // written in small letters still sorts last, so sorting ignores case.
        const QStringList alphabet = {"Гнатюк",   "Ґудзь",    "Демченко",  "Єрмак",   "Жук",
                                      "Іваненко", "Їжакевич", "Йосипенко", "Юрченко", "яковенко"};
        QStringList backwards = alphabet;
        std::reverse(backwards.begin(), backwards.end());
        QTest::newRow("graduate, in the order of the alphabet")
            << int(TJournalColumn::Graduate) << Qt::AscendingOrder << alphabet;
        QTest::newRow("graduate, backwards")
            << int(TJournalColumn::Graduate) << Qt::DescendingOrder << backwards;
        // Written in this order, a day apart each.
        const QStringList written = {"Їжакевич", "Гнатюк",   "Юрченко",  "Єрмак", "Ґудзь",
                                     "Іваненко", "Демченко", "яковенко", "Жук",   "Йосипенко"};
        // Newest first, the model's order when no sort has been asked for.
        QStringList newest = written;
        std::reverse(newest.begin(), newest.end());
        QTest::newRow("time") << int(TJournalColumn::Time) << Qt::AscendingOrder << written;
        // Numbers were written as 100 upwards in time order, so sorting by number in descending
        // order matches newest first.
        QTest::newRow("number, backwards") << int(TJournalColumn::Number) << Qt::DescendingOrder << newest;
        // A column index out of range, above or below, leaves the default order.
        QTest::newRow("not a column: the order stays") << JournalColumnCount << Qt::AscendingOrder << newest;
        QTest::newRow("a negative column: the order stays") << -1 << Qt::AscendingOrder << newest;
    }
    void sortsByAnyColumn()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, graduates);
        TJournalRig rig;
        QVERIFY(rig.Open());
        const QStringList written = {"Їжакевич", "Гнатюк",   "Юрченко",  "Єрмак", "Ґудзь",
                                     "Іваненко", "Демченко", "яковенко", "Жук",   "Йосипенко"};
        for (int i = 0; i < written.size(); ++i) {
            // One day apart and with numbers rising, so sorting by time and sorting by number give
            // the same order.
            rig.Add(Print(written[i], "ВА", QStringLiteral("%1").arg(100 + i), Local(2025, 6, 1 + i)));
        }
        TJournalModel model(rig.journal);
        model.sort(column, order);
        QCOMPARE(Column(model, TJournalColumn::Graduate), graduates);
    }

    void listingIsReadAsTheViewScrolls()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        QSqlQuery(rig.journal.Database()).exec("PRAGMA synchronous = OFF"); // 600 commits, not 600 syncs
        for (int i = 0; i < 600; ++i) {
            rig.Add(Print(QStringLiteral("Випускник %1").arg(i), "ВА", QString::number(i),
                          Local(2025, 6, 1).addSecs(60 * i)));
        }
        TJournalModel model(rig.journal);
        // Only a first batch is read, so the count is above 0 and below 600 until more is fetched.
        QVERIFY(model.rowCount() > 0 && model.rowCount() < 600);
        QVERIFY(model.canFetchMore());
        // Newest first: row 0 is the last record written.
        QCOMPARE(model.data(model.index(0, int(TJournalColumn::Graduate))).toString(),
                 QString("Випускник 599"));
        model.FetchAll();
        QCOMPARE(model.rowCount(), 600);
        // After FetchAll every row is listed, and all 600 records count as real prints.
        QCOMPARE(model.Totals().RealPrints, 600);
    }

    void modelFollowsTheJournal()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        TJournalModel model(rig.journal);
        QCOMPARE(model.rowCount(), 0);
        const qint64 id = rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)));
        // The model picks up the new record without a Refresh, and it shows the spoiled mark made
        // next in the same way.
        QCOMPARE(model.rowCount(), 1);
        QString error;
        QVERIFY(rig.journal.MarkSpoiled(id, true, QStringLiteral("зім'ято"), error));
        QVERIFY(model.data(model.index(0, 0), TJournalModel::SpoiledRole).toBool());
        // The connection goes; the model lets go of its listing first.
        rig.journal.Close();
        // After Close the model shows no rows; after the journal is reopened, Refresh is needed to
        // list them again.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(rig.Open());
        model.Refresh();
        QCOMPARE(model.rowCount(), 1);
    }

    void severalJournalsAtOnce()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        // A second journal on the same folder: its model sees the first journal's record after a
        // Refresh, and its mark is readable through the first journal.
        auto other = std::make_unique<TPrintJournal>();
        QString error;
        QVERIFY2(other->Open(rig.dir.path(), error), qPrintable(error));
        auto otherModel = std::make_unique<TJournalModel>(*other);
        const qint64 id = rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)));
        otherModel->Refresh();
        QCOMPARE(otherModel->rowCount(), 1);
        QVERIFY2(other->MarkSpoiled(id, true, QStringLiteral("зім'ято"), error), qPrintable(error));
        QCOMPARE(rig.journal.Marks(id).size(), 1);
        // Gone in the wrong order: the model is left with nothing, and says so.
        other.reset();
        // Refresh on a model whose journal has been destroyed must give zero rows, and the "still
        // in use" warning check is still armed.
        otherModel->Refresh();
        QCOMPARE(otherModel->rowCount(), 0);
    }

    void duplicates_data()
    {
        QTest::addColumn<QList<TPrintCase>>("prints");
        QTest::addColumn<QList<bool>>("duplicate");
        const TPrintCase a = Real("ВА", "000001");
        // Each case has the same series and number as a but is not a real print: a trial, a
        // refused job, a stopped job or a PDF.
        const TPrintCase trial{"ВА", "000001", TPrintKind::Printer, true, TPrintOutcome::Sent, {}};
        const TPrintCase refused{"ВА", "000001", TPrintKind::Printer, false, TPrintOutcome::Refused, {}};
        const TPrintCase stopped{"ВА", "000001", TPrintKind::Printer, false, TPrintOutcome::Stopped, {}};
        const TPrintCase pdf{"ВА", "000001", TPrintKind::Pdf, false, TPrintOutcome::Saved, {}};
        QTest::newRow("one number printed twice") << QList<TPrintCase>{a, a} << QList<bool>{true, true};
        QTest::newRow("beside a trial") << QList<TPrintCase>{a, trial} << QList<bool>{false, false};
        QTest::newRow("beside a refused job") << QList<TPrintCase>{a, refused} << QList<bool>{false, false};
        QTest::newRow("beside a stopped job") << QList<TPrintCase>{a, stopped} << QList<bool>{false, false};
        QTest::newRow("beside a PDF") << QList<TPrintCase>{a, pdf} << QList<bool>{false, false};
        QTest::newRow("one of them spoiled")
            << QList<TPrintCase>{Real("ВА", "000001", {true}), a} << QList<bool>{false, false};
        QTest::newRow("the spoiled mark taken back")
            << QList<TPrintCase>{Real("ВА", "000001", {true, false}), a} << QList<bool>{true, true};
        QTest::newRow("three, the middle one spoiled")
            << QList<TPrintCase>{a, Real("ВА", "000001", {true}), a} << QList<bool>{true, false, true};
        QTest::newRow("same number, other series")
            << QList<TPrintCase>{a, Real("ВВ", "000001")} << QList<bool>{false, false};
        QTest::newRow("neither series nor number")
            << QList<TPrintCase>{Real("", ""), Real("", "")} << QList<bool>{false, false};
    }
    void duplicates()
    {
        QFETCH(QList<TPrintCase>, prints);
        QFETCH(QList<bool>, duplicate);
        TJournalRig rig;
        QVERIFY(rig.Open());
        QList<qint64> ids;
        for (int i = 0; i < prints.size(); ++i) {
            const TPrintCase& s = prints[i];
            TJournalRecord r =
                Print(QStringLiteral("Випускник %1").arg(i), s.Series, s.Number, Local(2025, 6, 1 + i));
            r.Kind = s.Kind;
            r.Trial = s.Trial;
            r.Outcome = s.Outcome;
            ids << rig.Add(r);
            for (bool spoiled : s.Marks) {
                QString error;
                QVERIFY2(rig.journal.MarkSpoiled(ids.last(), spoiled, QStringLiteral("причина"), error),
                         qPrintable(error));
            }
        }
        TJournalModel model(rig.journal);
        // Sorting by ascending time puts the rows in written order, so row r matches prints[r].
        model.sort(int(TJournalColumn::Time), Qt::AscendingOrder);
        QCOMPARE(model.rowCount(), prints.size());
        QList<bool> found;
        for (int r = 0; r < model.rowCount(); ++r) {
            found << model.data(model.index(r, 0), TJournalModel::DuplicateRole).toBool();
            // The Number column has a tooltip exactly when the row is flagged as a duplicate.
            QCOMPARE(!model.data(model.index(r, int(TJournalColumn::Number)), Qt::ToolTipRole).isNull(),
                     found.last());
        }
        QCOMPARE(found, duplicate);
    }

    void exports_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<TJournalFilter>("filter");
        QTest::addColumn<QStringList>("graduates");
        // A comma and quotes in the name test CSV quoting. A name with two spaces in a row checks
        // that the export keeps spacing as written.
        const QString odd = QStringLiteral("Коваленко, Ірина \"Іра\"");
        const TJournalFilter all;
        TJournalFilter fromJune20;
        fromJune20.From = QDate(2025, 6, 20);
        TJournalFilter nobody;
        nobody.Graduate = QStringLiteral("Нікого");
        // The upper-case ".ODS" suffix is expected to be accepted like ".ods".
        for (const QString file : {"журнал.csv", "журнал.ODS"}) {
            QTest::addRow("%s, all", qPrintable(file))
                << file << all << QStringList{odd, "Шевченко Андрій", "Бойко  Олена"};
            QTest::addRow("%s, filtered", qPrintable(file))
                << file << fromJune20 << QStringList{"Шевченко Андрій", "Бойко  Олена"};
            QTest::addRow("%s, nothing", qPrintable(file)) << file << nobody << QStringList{};
        }
    }
    void exports()
    {
        QFETCH(QString, file);
        QFETCH(TJournalFilter, filter);
        QFETCH(QStringList, graduates);
        TJournalRig rig;
        QVERIFY(rig.Open());
        TJournalRecord refused =
            Print("Коваленко, Ірина \"Іра\"", "ВА", "123450", Local(2025, 6, 1, 9, 30, 15));
        refused.Outcome = TPrintOutcome::Refused;
        // The line break and tab in the error must come back unchanged in both formats.
        refused.Error = QStringLiteral("Принтер відповів:\n\tнемає паперу");
        rig.Add(refused);
        rig.Add(Pdf("Шевченко Андрій", Local(2025, 6, 20, 10, 0, 5), 25));
        rig.Add(Print("Бойко  Олена", "ВА", "123451", Local(2025, 7, 2, 8)));

        const QString path = rig.dir.filePath(file);
        QString error;
        int rows = -1;
        // rows receives the number of data rows written, without the header.
        QVERIFY2(ExportJournal(rig.journal, filter, path, error, &rows), qPrintable(error));
        QCOMPARE(rows, graduates.size());
        const int graduate = int(TJournalColumn::Graduate);
        const int time = int(TJournalColumn::Time);
        const int count = int(TJournalColumn::Count);
        const int message = int(TJournalColumn::Error);
        if (file.endsWith(".csv")) {
            const QByteArray bytes = ReadAll(path);
            // The CSV starts with the three-byte UTF-8 BOM, which the mid(3) below skips, and ends
            // with CRLF.
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            QVERIFY(bytes.endsWith("\r\n"));
            QList<QStringList> table;
            // ParseCsv is strict, so the line break in the error text passes only if the field is
            // quoted.
            QVERIFY2(ParseCsv(QString::fromUtf8(bytes.mid(3)), table), bytes.constData());
            QCOMPARE(table.size(), graduates.size() + 1);
            QCOMPARE(table[0], Titles());
            // The expected names run oldest first, so the export lists records in time order,
            // unlike the model's default of newest first.
            for (int r = 1; r < table.size(); ++r) {
                QCOMPARE(table[r].size(), JournalColumnCount);
                QCOMPARE(table[r][graduate], graduates[r - 1]);
            }
            if (graduates.size() == 3) {
                // The name with a comma and quotes is written quoted, with each quote doubled.
                QVERIFY(bytes.contains("\"Коваленко, Ірина \"\"Іра\"\"\""));
                QCOMPARE(table[1][message], refused.Error);
                QCOMPARE(table[1][time], QString("01.06.2025 09:30:15"));
                QCOMPARE(table[2][count], QString("25"));
            }
        } else {
            // ReadCell takes column, then row, both counted from 1. Row 1 holds the header and
            // data starts at row 2.
            TExcelApp app;
            QVERIFY(app.StartExcel());
            QVERIFY2(app.OpenWorkbook(path), qPrintable(app.LastError()));
            for (int c = 0; c < JournalColumnCount; ++c) {
                QCOMPARE(app.ReadCell(c + 1, 1).Text, Titles()[c]);
            }
            for (int r = 0; r < graduates.size(); ++r) {
                QCOMPARE(app.ReadCell(graduate + 1, r + 2).Text, graduates[r]);
                const TCellValue when = app.ReadCell(time + 1, r + 2);
                // Times are stored as date cells, not as text.
                QCOMPARE(when.CellKind, TCellValue::Kind::Date);
            }
            // The row after the last data row must be empty, so no extra rows are written.
            QVERIFY(app.ReadCell(graduate + 1, graduates.size() + 2).IsEmpty());
            if (graduates.size() == 3) {
                // The ISO text has no zone, so it reads as the local wall time that was written.
                QCOMPARE(app.ReadCell(time + 1, 2).DateTime.toString(Qt::ISODate),
                         QString("2025-06-01T09:30:15"));
                QCOMPARE(app.ReadCell(message + 1, 2).Text, refused.Error);
                const TCellValue supplements = app.ReadCell(count + 1, 3);
                QCOMPARE(supplements.CellKind, TCellValue::Kind::Number);
                QCOMPARE(supplements.Number, 25.0);
            }
        }
    }

    void odsBeginsWithItsType()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)));
        const QString path = rig.dir.filePath("журнал.ods");
        QString error;
        QVERIFY2(ExportJournal(rig.journal, {}, path, error), qPrintable(error));
        // OpenDocument: the first entry "mimetype", stored, no extra field, so the type sits at byte 38.
        const QByteArray bytes = ReadAll(path);
        const QByteArray type = "application/vnd.oasis.opendocument.spreadsheet";
        // Reads a little-endian 16-bit value. The offsets follow the ZIP local file header:
        // compression method at byte 8, name length at 26, extra field length at 28 and the name
        // from 30.
        const auto le16 = [&](int at) { return quint8(bytes[at]) | quint8(bytes[at + 1]) << 8; };
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        QCOMPARE(le16(8), 0);  // stored
        QCOMPARE(le16(26), 8); // name length
        QCOMPARE(le16(28), 0); // extra field length
        QCOMPARE(bytes.mid(30, 8), QByteArray("mimetype"));
        // The 8-byte name ends at byte 38, so the type text must start there.
        QCOMPARE(bytes.mid(38, type.size()), type);
    }

    void odsOpensInLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) {
            QSKIP("LibreOffice (soffice) is not installed");
        }
        TJournalRig rig;
        QVERIFY(rig.Open());
        rig.Add(Print("Коваленко, Ірина \"Іра\"", "ВА", "123450", Local(2025, 6, 1, 9, 30, 15)));
        rig.Add(Pdf("Шевченко Андрій", Local(2025, 6, 20, 10, 0, 5), 25));
        const QString path = rig.dir.filePath("journal.ods");
        QString error;
        QVERIFY2(ExportJournal(rig.journal, {}, path, error), qPrintable(error));
        // A fresh profile folder keeps the conversion away from any existing user profile.
        QTemporaryDir profile;
        QProcess p;
        p.setWorkingDirectory(rig.dir.path());
        p.start(
            soffice,
            {QStringLiteral("-env:UserInstallation=%1").arg(QUrl::fromLocalFile(profile.path()).toString()),
             "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
             rig.dir.filePath("out"), path});
        // The conversion may take up to three minutes.
        QVERIFY(p.waitForFinished(180000));
        // The converted file keeps the input's base name with a .csv suffix, inside the out
        // folder.
        const QString csv = QString::fromUtf8(ReadAll(rig.dir.filePath("out/journal.csv")));
        QVERIFY2(!csv.isEmpty(), p.readAllStandardError().constData());
        QVERIFY2(csv.contains("Дата і час") && csv.contains("Шевченко Андрій") &&
                     csv.contains("\"Коваленко, Ірина \"\"Іра\"\"\"") && csv.contains("20.06.2025 10:00:05"),
                 qPrintable(csv));
    }

    // A name that reads as a formula stays text in a spreadsheet: the CSV cell gets an
    // apostrophe, the ODS cell is a string anyway.
    void csvCellsNeverRunAsFormulas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");
        // A cell starting with =, +, - or @ gets an apostrophe in front. An apostrophe inside a
        // name is left as it is.
        QTest::newRow("equals") << "=HYPERLINK(\"http://x\";\"y\")" << "'=HYPERLINK(\"http://x\";\"y\")";
        QTest::newRow("plus") << "+1+1" << "'+1+1";
        QTest::newRow("minus") << "-2+3" << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("a name") << "О'Коннор Іван" << "О'Коннор Іван";
    }
    void csvCellsNeverRunAsFormulas()
    {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        TJournalRig rig;
        QVERIFY(rig.Open());
        // A record with only a printer and a graduate set is still accepted.
        TJournalRecord record;
        record.Printer = QStringLiteral("blanks");
        record.Graduate = name;
        QVERIFY(rig.Add(record) > 0);
        const QString path = rig.dir.filePath("j.csv");
        QString error;
        QVERIFY2(ExportJournal(rig.journal, TJournalFilter(), path, error), qPrintable(error));
        QList<QStringList> table;
        QVERIFY(ParseCsv(QString::fromUtf8(ReadAll(path).mid(3)), table));
        QCOMPARE(table.size(), 2);
        QCOMPARE(table[1][int(TJournalColumn::Graduate)], cell);
    }

    void exportOntoFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "журнал.csv";
        QTest::newRow("ods") << "журнал.ods";
    }
    void exportOntoFullDiskKeepsTheOldFile()
    {
        QFETCH(QString, name);
        TFullDisk disk;
        if (!disk.Ready()) {
            QSKIP(qPrintable(disk.Reason()));
        }
        TJournalRig rig;
        QVERIFY(rig.Open());
        // 300 records with long names make the export larger than the space left on the full disk.
        for (int i = 0; i < 300; ++i) {
            rig.Add(Print(QStringLiteral("Випускник із довгим іменем %1").arg(i), "ВА", QString::number(i),
                          Local(2025, 6, 1)));
        }
        const QString path = disk.FilePath(name);
        const QByteArray old = QByteArray("the journal exported last time\n").repeated(20);
        QVERIFY(WriteAll(path, old));
        disk.Fill();
        QString error;
        // The export must fail, with an error naming the path in «» with native separators and
        // saying there is not enough space.
        QVERIFY(!ExportJournal(rig.journal, {}, path, error));
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path))) &&
                     error.contains("недостатньо місця"),
                 qPrintable(error));
        // The old file keeps its contents, and no other file is left beside it.
        QCOMPARE(ReadAll(path), old);
        QCOMPARE(Leftovers(disk.Path(), name), QStringList());
    }

    void exportRefusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        QTest::newRow("another suffix") << "журнал.txt"
                                        << ".csv або .ods";
        QTest::newRow("no such folder") << "немає/журнал.csv"
                                        << "немає доступу";
    }
    void exportRefusesWhatItCannotWrite()
    {
        QFETCH(QString, name);
        QFETCH(QString, says);
        TJournalRig rig;
        QVERIFY(rig.Open());
        const QString path = rig.dir.filePath(name);
        QString error;
        // The error names the path and the reason, and no file is created.
        QVERIFY(!ExportJournal(rig.journal, {}, path, error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(says), qPrintable(error));
        QVERIFY(!QFileInfo::exists(path));
    }

    void damagedJournalIsKeptAside_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("not a database") << 0;
        QTest::newRow("a truncated journal") << 1;
        QTest::newRow("another program's database") << 2;
    }
    void damagedJournalIsKeptAside()
    {
        QFETCH(int, damage);
        TJournalRig rig;
        if (damage == 0) {
            // Damage of kind 0: a text file sitting where the journal should be.
            QVERIFY(WriteAll(rig.Path(), QByteArray("these are not the droids\n").repeated(100)));
        } else if (damage == 1) {
            QVERIFY(rig.Open());
            QSqlQuery(rig.journal.Database()).exec("PRAGMA synchronous = OFF");
            // 400 records make the file big enough that cutting it in half cuts into its data.
            for (int i = 0; i < 400; ++i) {
                rig.Add(Print(QStringLiteral("Випускник %1").arg(i), "ВА", QString::number(i),
                              Local(2025, 6, 1)));
            }
            rig.journal.Close();
            QFile f(rig.Path());
            QVERIFY(f.size() > 40000);
            QVERIFY(f.resize(f.size() / 2));
        } else {
            {
                // Damage of kind 2: a valid SQLite file holding another table. The connection is
                // closed in its own block so that removeDatabase finds nothing in use.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
                db.setDatabaseName(rig.Path());
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec("CREATE TABLE recipes (name TEXT)"));
                db.close();
            }
            QSqlDatabase::removeDatabase("foreign");
        }
        // The damaged bytes are kept so they can be compared with the file set aside.
        const QByteArray damaged = ReadAll(rig.Path());
        // An earlier damaged journal is kept too: the new one takes a time stamp.
        QVERIFY(WriteAll(rig.Path() + ".damaged", "older"));

        QString error;
        // Open still succeeds, with a new empty journal, after moving the damaged file to a name
        // starting with the journal path plus ".damaged-".
        QVERIFY2(rig.journal.Open(rig.dir.path(), error), qPrintable(error));
        QVERIFY(rig.journal.IsReady());
        const QString aside = rig.journal.KeptAside();
        QVERIFY2(aside.startsWith(rig.Path() + ".damaged-"), qPrintable(aside));
        QCOMPARE(ReadAll(aside), damaged);
        // The older ".damaged" file is not overwritten.
        QCOMPARE(ReadAll(rig.Path() + ".damaged"), QByteArray("older"));
        // The Notice says the journal was damaged and gives the native path of the file set aside.
        QVERIFY(rig.journal.Notice().contains("пошкоджено"));
        QVERIFY(rig.journal.Notice().contains(QDir::toNativeSeparators(aside)));
        QVERIFY(rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1))) > 0);
        rig.journal.Close();
        QVERIFY(rig.Open());
        // The Notice appears only on the Open that found the damage, and the new journal holds
        // just the one record.
        QVERIFY(rig.journal.Notice().isEmpty());
        QCOMPARE(TJournalModel(rig.journal).rowCount(), 1);
    }

    void emptyFileIsANewJournal()
    {
        TJournalRig rig;
        // A zero-byte file counts as a new journal, not as damage: there is no Notice and nothing
        // is set aside.
        QVERIFY(WriteAll(rig.Path(), QByteArray()));
        QVERIFY(rig.Open());
        QVERIFY(rig.journal.Notice().isEmpty());
        QVERIFY(!QFileInfo::exists(rig.Path() + ".damaged"));
        QVERIFY(rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1))) > 0);
    }

    void lockedJournal()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)));
        {
            // A second connection takes an exclusive lock, so the journal's writes have to wait
            // for the busy timeout.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
            other.setDatabaseName(rig.Path());
            QVERIFY(other.open());
            QSqlQuery hold(other);
            QVERIFY2(hold.exec("BEGIN EXCLUSIVE"), qPrintable(hold.lastError().text()));

            QElapsedTimer timer;
            timer.start();
            QString error;
            // Add fails within three seconds, with an error saying the journal is busy and naming
            // its path.
            QVERIFY(!rig.journal.Add(Print("Шевченко Андрій", "ВА", "2", Local(2025, 6, 2)), error));
            QVERIFY(timer.elapsed() < 3000);
            QVERIFY2(error.contains("зайнятий іншою програмою") && error.contains(rig.Path()),
                     qPrintable(error));
            // Id 1 is the record added above; marking it fails for the same busy reason.
            QVERIFY(!rig.journal.MarkSpoiled(1, true, QStringLiteral("зім'ято"), error));
            QVERIFY2(error.contains("зайнятий"), qPrintable(error));
            // Still readable, and the lock is not taken for damage.
            QCOMPARE(TJournalModel(rig.journal).rowCount(), 1);

            // Once the lock is released, the same Add succeeds.
            QVERIFY(hold.exec("ROLLBACK"));
            QVERIFY2(rig.journal.Add(Print("Шевченко Андрій", "ВА", "2", Local(2025, 6, 2)), error),
                     qPrintable(error));
            // other is closed, and its handle goes out of scope before removeDatabase.
            other.close();
        }
        QSqlDatabase::removeDatabase("locker");
        QCOMPARE(TJournalModel(rig.journal).rowCount(), 2);
    }

    void journalHeldByAnotherProgramIsLeftAlone()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)));
        rig.journal.Close();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
            other.setDatabaseName(rig.Path());
            QVERIFY(other.open());
            QSqlQuery hold(other);
            // SQLite's exclusive locking mode keeps the lock after COMMIT, so the journal cannot
            // even be opened.
            QVERIFY(hold.exec("PRAGMA locking_mode = EXCLUSIVE"));
            QVERIFY2(hold.exec("BEGIN EXCLUSIVE") && hold.exec("COMMIT"),
                     qPrintable(hold.lastError().text()));

            TPrintJournal journal;
            journal.SetBusyTimeout(200);
            QString error;
            QElapsedTimer timer;
            timer.start();
            // Open fails quickly and leaves the journal Unavailable. The error says the journal is
            // busy and that printing can go on.
            QVERIFY(!journal.Open(rig.dir.path(), error));
            QVERIFY(timer.elapsed() < 3000);
            QCOMPARE(journal.State(), TPrintJournal::TState::Unavailable);
            QVERIFY2(error.contains("зайнятий іншою програмою") && error.contains("Друкувати можна"),
                     qPrintable(error));
            QCOMPARE(journal.Error(), error);
            QString addError;
            QVERIFY(!journal.Add(Print("Шевченко Андрій", "ВА", "2", Local(2025, 6, 2)), addError));
            // While Unavailable, Add returns the same error that Open gave.
            QCOMPARE(addError, error);
            hold.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase("holder");
        // A busy journal is never taken for a damaged one: nothing is set aside, and it opens
        // normally once released.
        QVERIFY(QDir(rig.dir.path()).entryList({"*.damaged*"}, QDir::Files).isEmpty());
        QVERIFY(rig.Open());
        QCOMPARE(TJournalModel(rig.journal).rowCount(), 1);
    }

    void unusableFolder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        // Kind 0 leaves folder empty, so no data folder is given at all.
        QTest::newRow("no data folder") << 0 << "папку даних";
        QTest::newRow("a file where the folder should be") << 1 << "немає доступу до папки";
        QTest::newRow("a folder that cannot be written") << 2 << "немає доступу до папки";
    }
    void unusableFolder()
    {
        QFETCH(int, kind);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QString folder;
        if (kind == 1) {
            folder = dir.filePath("file");
            QVERIFY(WriteAll(folder, "a file"));
        } else if (kind == 2) {
            // Permission bits do not stop root, so the read-only folder case cannot fail as root.
            if (::geteuid() == 0) {
                QSKIP("root writes into any folder");
            }
            folder = dir.filePath("locked");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        TPrintJournal journal;
        QString error;
        QVERIFY(!journal.Open(folder, error));
        QCOMPARE(journal.State(), TPrintJournal::TState::Unavailable);
        QVERIFY2(error.contains(says), qPrintable(error));
        QString addError;
        QVERIFY(!journal.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)), addError));
        QCOMPARE(addError, error);
        // Write permission is given back so that QTemporaryDir can remove the folder.
        if (kind == 2) {
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    void readableByTheUserAlone()
    {
        TJournalRig rig;
        QVERIFY(rig.Open());
        rig.Add(Print("Бойко Олена", "ВА", "1", Local(2025, 6, 1)));
        // The journal and its -wal and -shm files exist while it is open, and all three must be
        // readable by the owner alone.
        QCOMPARE(Mode(rig.Path()), 0600);
        QCOMPARE(Mode(rig.Path() + "-wal"), 0600);
        QCOMPARE(Mode(rig.Path() + "-shm"), 0600);
        rig.journal.Close();
        // Rights loosened by someone are taken back at the next start.
        QVERIFY(QFile::setPermissions(rig.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // The loosened rights are confirmed before reopening, so the 0600 below comes from Open.
        QCOMPARE(Mode(rig.Path()), 0644);
        QVERIFY(rig.Open());
        QCOMPARE(Mode(rig.Path()), 0600);
    }

    void commandLineDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // Accepted forms: ISO with leading zeros, and dots with or without them, both with a
        // four-digit year. Every other form, impossible days included, is refused.
        QTest::newRow("ISO") << "2025-06-01" << QDate(2025, 6, 1);
        QTest::newRow("dotted") << "01.06.2025" << QDate(2025, 6, 1);
        QTest::newRow("dotted, short") << "1.6.2025" << QDate(2025, 6, 1);
        QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("ISO without zeros") << "2025-6-1" << QDate();
        QTest::newRow("no such day") << "31.06.2025" << QDate();
        QTest::newRow("no leap day") << "2025-02-29" << QDate();
        QTest::newRow("month first") << "06/01/2025" << QDate();
        QTest::newRow("two-digit year") << "01.06.25" << QDate();
        QTest::newRow("trailing text") << "2025-06-01x" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void commandLineDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // A set date is passed in so the test can tell that a failed parse leaves it unchanged.
        QDate parsed(1999, 1, 1);
        QCOMPARE(ParseCommandLineDate(text, parsed), date.isValid());
        QCOMPARE(parsed, date.isValid() ? date : QDate(1999, 1, 1));
    }

    void commandLineExport_data()
    {
        QTest::addColumn<QStringList>("args"); // OUT stands for a file in a fresh folder
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rows");
        // Exit code 0 means written, 2 means arguments refused and 1 means the file could not be
        // written. The rows value counts FillSample records in range; -1 is never compared.
        QTest::newRow("all, csv") << QStringList{"--journal-export", "OUT/журнал.csv"} << 0 << 6;
        // The June range takes records 2, 3, 4 and 6, and mixes the ISO and dotted date forms.
        QTest::newRow("June, both forms of date")
            << QStringList{"--journal-export", "OUT/червень.csv", "--from", "2025-06-01", "--to",
                           "30.06.2025"}
            << 0 << 4;
        QTest::newRow("ods from a day")
            << QStringList{"--journal-export", "OUT/j.ods", "--from", "1.6.2025"} << 0 << 5;
        QTest::newRow("to a day") << QStringList{"--journal-export", "OUT/j.csv", "--to", "2025-05-31"} << 0
                                  << 1;
        QTest::newRow("no file") << QStringList{"--journal-export"} << 2 << -1;
        QTest::newRow("another suffix") << QStringList{"--journal-export", "OUT/j.txt"} << 2 << -1;
        QTest::newRow("a wrong date")
            << QStringList{"--journal-export", "OUT/j.csv", "--from", "31.06.2025"} << 2 << -1;
        QTest::newRow("dates the wrong way round")
            << QStringList{"--journal-export", "OUT/j.csv", "--from", "2025-07-01", "--to", "2025-06-01"} << 2
            << -1;
        QTest::newRow("with --check")
            << QStringList{"--journal-export", "OUT/j.csv", "--check", "x.xls"} << 2 << -1;
        QTest::newRow("with a sheet") << QStringList{"--journal-export", "OUT/j.csv", "x.xls"} << 2 << -1;
        // --from without --journal-export is refused, even next to another command.
        QTest::newRow("dates alone") << QStringList{"--from", "2025-06-01", "--export-pdf", "OUT/x.pdf",
                                                    "x.xls"}
                                     << 2 << -1;
        QTest::newRow("a folder that is not there")
            << QStringList{"--journal-export", "OUT/немає/j.csv"} << 1 << -1;
    }
    void commandLineExport()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(int, rows);
        QTemporaryDir home;
        QTemporaryDir out;
        {
            TJournalRig rig;
            QString error;
            QVERIFY(QDir().mkpath(home.filePath("Rividire")));
            QVERIFY2(rig.journal.Open(home.filePath("Rividire"), error), qPrintable(error));
            FillSample(rig);
        }
        // Each OUT/ prefix is replaced with the output folder.
        args.replaceInStrings(QRegularExpression("^OUT/"), out.path() + "/");
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), args, home.path());
        QVERIFY2(run.code == code, qPrintable(run.out + run.err));
        if (code != 0) {
            QVERIFY(!run.err.isEmpty());
            // A failed run writes something to stderr and leaves no file in the output folder.
            QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
            return;
        }
        QVERIFY2(run.out.contains(QStringLiteral("%1 print(s) written").arg(rows)), qPrintable(run.out));
        // After the replacement, args[1] is the export path.
        const QString file = args[1];
        if (file.endsWith(".csv")) {
            QList<QStringList> table;
            QVERIFY(ParseCsv(QString::fromUtf8(ReadAll(file).mid(3)), table));
            QCOMPARE(table.size(), rows + 1);
        } else {
            TExcelApp app;
            app.StartExcel();
            QVERIFY2(app.OpenWorkbook(file), qPrintable(app.LastError()));
            // The header takes row 1, so the last data row is rows + 1 and the row after it must
            // be empty.
            QVERIFY(!app.ReadCell(1, rows + 1).IsEmpty());
            QVERIFY(app.ReadCell(1, rows + 2).IsEmpty());
        }
        // Reading the journal from the command line never sets it aside as damaged.
        QVERIFY(QDir(home.filePath("Rividire")).entryList({"*.damaged*"}, QDir::Files).isEmpty());
    }

    // A PDF made by the command line is recorded like one saved from the window; a journal
    // that cannot take it is a warning, and the PDF stays.
    void commandLinePdfIsRecorded_data()
    {
        QTest::addColumn<bool>("usable");
        QTest::newRow("journal") << true;
        QTest::newRow("a folder in the journal's place") << false;
    }
    void commandLinePdfIsRecorded()
    {
        QFETCH(bool, usable);
        QTemporaryDir home;
        const QString folder = home.filePath("Rividire");
        QVERIFY(QDir().mkpath(folder));
        if (!usable) {
            // A folder at the journal's file path makes the journal unusable.
            QVERIFY(QDir().mkpath(TPrintJournal::FilePath(folder)));
        }
        const QString pdf = home.filePath("група.pdf");
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", pdf, ExampleSheet()}, home.path());
        // The run still exits with 0 and writes the PDF. It only warns about the print journal,
        // and the folder is left where it was.
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        QVERIFY(QFileInfo(pdf).size() > 0);
        if (!usable) {
            QVERIFY2(run.err.contains(QStringLiteral("журнал друку")), qPrintable(run.err));
            QVERIFY(QFileInfo(TPrintJournal::FilePath(folder)).isDir());
            return;
        }
        TPrintJournal journal;
        QString error;
        QVERIFY2(journal.Open(folder, error), qPrintable(error));
        // Exactly one record, id 1, is written: a saved PDF with the given path, the sheet's
        // absolute path and 12 pages.
        const std::optional<TJournalRecord> record = journal.Record(1);
        QVERIFY(record);
        QVERIFY(!journal.Record(2));
        QCOMPARE(record->Kind, TPrintKind::Pdf);
        QCOMPARE(record->Outcome, TPrintOutcome::Saved);
        QCOMPARE(record->PdfFile, pdf);
        QCOMPARE(record->SheetFile, QFileInfo(ExampleSheet()).absoluteFilePath());
        QCOMPARE(record->PageCount, 12);
    }

    void commandLineLeavesTheJournalAsItIs_data()
    {
        // A null array means no journal file is written before the run.
        QTest::addColumn<QByteArray>("journal"); // null: none
        QTest::addColumn<int>("code");
        QTest::newRow("nothing printed yet") << QByteArray() << 0;
        QTest::newRow("a damaged journal") << QByteArray("garbage, not a database\n").repeated(50) << 1;
    }
    void commandLineLeavesTheJournalAsItIs()
    {
        QFETCH(QByteArray, journal);
        QFETCH(int, code);
        QTemporaryDir home;
        const QString folder = home.filePath("Rividire");
        QVERIFY(QDir().mkpath(folder));
        const QString path = TPrintJournal::FilePath(folder);
        if (!journal.isNull()) {
            QVERIFY(WriteAll(path, journal));
        }
        const QString csv = home.filePath("j.csv");
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--journal-export", csv}, home.path());
        QVERIFY2(run.code == code, qPrintable(run.out + run.err));
        QStringList files = QDir(folder).entryList(QDir::Files);
        // With no journal, the export creates none and writes a CSV holding only the header row.
        if (journal.isNull()) {
            QCOMPARE(files, QStringList());
            QList<QStringList> table;
            QVERIFY(ParseCsv(QString::fromUtf8(ReadAll(csv).mid(3)), table));
            QCOMPARE(table, QList<QStringList>{Titles()});
        } else {
            // A damaged journal makes the export fail with an error naming the damage and the
            // path. Unlike Open, the run leaves the file unchanged under its own name, with
            // nothing set aside and no CSV written.
            QVERIFY2(run.err.contains("пошкоджено") && run.err.contains(path), qPrintable(run.err));
            QCOMPARE(files, QStringList{"journal.sqlite"});
            QCOMPARE(ReadAll(path), journal);
            QVERIFY(!QFileInfo::exists(csv));
        }
    }
};

int main(int argc, char** argv)
{
    // Kyiv time: a local day begins on the UTC day before, so bounds are tested where they differ.
    qputenv("TZ", "Europe/Kyiv");
    // TZ is set before the application exists, so nothing reads the time zone before it is
    // changed.
    QCoreApplication app(argc, argv);
    TestPrintJournal test;
    // Sets the source path that QFINDTESTDATA uses to look for test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PrintJournal.moc"

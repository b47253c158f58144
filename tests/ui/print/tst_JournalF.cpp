// The print journal as the window keeps it: real prints through a private CUPS
// scheduler and PDF exports each add the records they should, the journal window
// filters, marks and exports them, and a journal that cannot be used never stops
// a print.
#include "core/base/AppFolders.h"
#include "core/data/Session.h"
#include "core/journal/JournalModel.h"
#include "core/journal/PrintJournal.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestCupsd.h"
#include "support/TestSupport.h"
#include "ui/base/Actions.h"
#include "ui/print/JournalF.h"
#include "ui/print/PrintController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

const char Blanks[] = "blanks";     // takes any size
const char Office[] = "office";     // A4 only
const char Refusing[] = "refusing"; // rejects jobs

// Every record of the journal in the data folder, oldest first, read by a journal of its own.
QList<TJournalRecord> Records(QList<QList<TJournalMark>>* marks = nullptr)
{
    TPrintJournal journal;
    QString error;
    if (!journal.Open(AppDataDir(), error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    QList<TJournalRecord> records;
    for (qint64 id = 1;; ++id) {
        const std::optional<TJournalRecord> record = journal.Record(id);
        if (!record) {
            break;
        }
        records << *record;
        if (marks) {
            *marks << journal.Marks(id);
        }
    }
    return records;
}

} // namespace

class TestJournalF : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TTestCupsd> m_cups;
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TPrintRig> m_rig;

    TScriptedPrompt& Prompts() { return **m_prompt; }
    TPrintRig& Rig() { return *m_rig; }

    void NeedCups()
    {
        if (!m_cups->Ready()) {
            QSKIP(qPrintable(m_cups->Reason()));
        }
    }

    // A fresh data folder, so each case starts with an empty journal.
    void NewRig()
    {
        m_rig.reset();
        m_folders.reset();
        m_folders = std::make_unique<TDataFolderGuard>();
        m_rig = std::make_unique<TPrintRig>();
        TPrintRig& r = *m_rig;
        r.shell.Frame.show();
        QString error;
        QVERIFY2(LoadSheet(r.session, ExampleSheet(), &error), qPrintable(error));
        r.actions.UnlockPrinting();
        TSharedData& shared = r.session.SharedData;
        shared.School1 = QStringLiteral("Державному ліцеї");
        shared.School2 = QStringLiteral("ресторанного сервісу");
        shared.BeginDate = QDate(2022, 9, 1);
        shared.EndDate = QDate(2025, 6, 30);
        shared.ComissiaDate = QDate(2025, 6, 25); // in order, so nothing is asked before printing
        shared.IssueDate = QDate(2025, 7, 3);
        r.session.AutoNext = false;
        r.session.SetSelected(1);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(CommaLocale());
        m_cups = std::make_unique<TTestCupsd>();
        if (m_cups->Ready()) {
            QVERIFY2(m_cups->AddQueue(Blanks, TTestCupsd::TPaper::CustomSizes), qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->AddQueue(Office, TTestCupsd::TPaper::A4Only), qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->AddQueue(Refusing, TTestCupsd::TPaper::CustomSizes), qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->Reject(Refusing), qPrintable(m_cups->LastError()));
        }
        m_prompt = std::make_unique<TPromptGuard>();
    }

    void cleanupTestCase()
    {
        m_rig.reset();
        m_folders.reset();
        m_cups.reset();
    }

    void init()
    {
        Prompts().Messages.clear();
        Prompts().Questions.clear();
        Prompts().Answers.clear();
        Prompts().TextAnswers.clear();
        Prompts().Unanswered = 0;
        NewRig();
        if (m_cups->Ready()) {
            QVERIFY2(m_cups->SetDefault(Blanks), qPrintable(m_cups->LastError()));
        }
    }

    void cleanup()
    {
        m_rig.reset();
        QVERIFY2(Prompts().Unanswered == 0, qPrintable(Prompts().Questions.join(QLatin1Char('|'))));
    }

    // Each print onto a printer adds exactly its record, with its outcome; a print
    // the user stopped at a question adds none.
    void printsAreRecorded_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("trial");
        QTest::addColumn<bool>("answerPaper"); // the paper question is asked and answered
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("outcome");
        QTest::newRow("sent") << Blanks << false << false << 1 << int(TPrintOutcome::Sent);
        QTest::newRow("trial") << Blanks << true << false << 1 << int(TPrintOutcome::Sent);
        QTest::newRow("refused") << Refusing << false << false << 1 << int(TPrintOutcome::Refused);
        QTest::newRow("paper declined") << Office << false << true << 0 << 0;
    }
    void printsAreRecorded()
    {
        NeedCups();
        QFETCH(QString, printer);
        QFETCH(bool, trial);
        QFETCH(bool, answerPaper);
        QFETCH(int, records);
        QFETCH(int, outcome);
        QVERIFY2(m_cups->SetDefault(printer), qPrintable(m_cups->LastError()));
        TPrintRig& r = Rig();
        r.session.WithBlank = trial;
        if (answerPaper) {
            Prompts().Answers.push_back(TPrompt::Answer::No);
        }
        const TPupil pupil = r.session.Pupils[1];
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        r.actions.acPrint->trigger();
        const QList<TJournalRecord> written = Records();
        QCOMPARE(written.size(), records);
        if (records == 0) {
            return;
        }
        const TJournalRecord& record = written.first();
        QCOMPARE(int(record.Outcome), outcome);
        QCOMPARE(record.Kind, TPrintKind::Printer);
        QCOMPARE(record.Printer, printer);
        QCOMPARE(record.Trial, trial);
        QCOMPARE(record.Graduate, pupil.FIO.trimmed());
        QCOMPARE(record.Series, pupil.Seria.trimmed());
        QCOMPARE(record.Number, pupil.Number.trimmed());
        QCOMPARE(record.RegNumber, pupil.RegNum.trimmed());
        QCOMPARE(record.SheetFile, ExampleSheet());
        QVERIFY(record.Time >= before && record.Time <= QDateTime::currentDateTimeUtc().addSecs(1));
        QCOMPARE(record.IsReal(), outcome == int(TPrintOutcome::Sent) && !trial);
        if (outcome == int(TPrintOutcome::Refused)) {
            QVERIFY(!record.Error.isEmpty());
            QCOMPARE(Prompts().Messages.size(), size_t(1)); // the refusal itself, as before
        } else {
            QVERIFY(Prompts().Messages.empty());
            QVERIFY(m_cups->WaitIdle(printer));
        }
    }

    // A PDF is one record per file with the number of supplements in it; printing to a
    // file from the print dialog is a PDF too, and spends no blank.
    void pdfExportsAreRecorded()
    {
        TPrintRig& r = Rig();
        QTemporaryDir dir;
        const QString one = dir.filePath("один.pdf");
        const QString all = dir.filePath("усі.pdf");
        const QString dialog = dir.filePath("діалог.pdf");
        Prompts().FileNames = {one, all};
        r.actions.acExportPdf->trigger();
        r.actions.acExportAllPdf->trigger();
        Prompts().PrintTargets = {dialog};
        r.actions.acSelectPrinter->trigger();
        QVERIFY2(Prompts().Messages.empty(), Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));
        const QList<TJournalRecord> written = Records();
        QCOMPARE(written.size(), 3);
        QCOMPARE(written[0].PdfFile, one);
        QCOMPARE(written[0].PageCount, 1);
        QCOMPARE(written[0].Graduate, r.session.Pupils[1].FIO.trimmed());
        QCOMPARE(written[1].PdfFile, all);
        QCOMPARE(written[1].PageCount, int(r.session.Pupils.size()));
        QCOMPARE(written[2].PdfFile, dialog);
        for (const TJournalRecord& record : written) {
            QCOMPARE(record.Kind, TPrintKind::Pdf);
            QCOMPARE(record.Outcome, TPrintOutcome::Saved);
            QVERIFY(!record.IsReal());
            QVERIFY(QFileInfo::exists(record.PdfFile));
        }
    }

    // The window: the listing, a filter typed, a repeated number highlighted, a blank
    // marked spoiled (the mark outlives the program), the rows shown exported.
    void journalWindow()
    {
        NeedCups();
        TPrintRig& r = Rig();
        r.session.SetSelected(0);
        r.actions.acPrint->trigger();
        r.session.SetSelected(1);
        r.actions.acPrint->trigger();
        r.actions.acPrint->trigger(); // the same blank number again: one of the two must be marked
        r.session.WithBlank = true;
        r.session.SetSelected(2);
        r.actions.acPrint->trigger(); // a trial spends no blank
        QVERIFY(m_cups->WaitIdle(Blanks));
        QVERIFY(Prompts().Messages.empty());

        r.actions.acPrintJournal->trigger();
        TJournalF* f = r.print->JournalF;
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->tvJournal->model()->rowCount(), 4);
        QVERIFY(f->lblTotals->text().contains(QStringLiteral("Витрачено бланків: 3")));
        // Newest first; the two prints of the second graduate are the repeated number.
        QAbstractItemModel* shown = f->tvJournal->model();
        const QString second = r.session.Pupils[1].FIO.trimmed();
        for (int row = 0; row < 4; ++row) {
            const QString graduate = shown->index(row, int(TJournalColumn::Graduate)).data().toString();
            const bool repeated = shown->index(row, 0).data(Qt::BackgroundRole).isValid();
            QCOMPARE(repeated, graduate == second);
        }

        // Typing a part of the name, in another case, filters once the typing pauses.
        f->edGraduate->setText(second.left(5).toUpper());
        QTRY_COMPARE(shown->rowCount(), 2);
        QVERIFY(f->lblTotals->text().contains(QStringLiteral("Витрачено бланків: 2")));

        // The newer of the two is spoiled.
        f->tvJournal->setCurrentIndex(shown->index(0, 0));
        QVERIFY(f->btnMarkSpoiled->isEnabled());
        QVERIFY(!f->btnUnmark->isEnabled());
        const qint64 spoiledId = f->Model->RecordId(0);
        Prompts().TextAnswers.push_back(QStringLiteral("зім'ято в принтері"));
        f->btnMarkSpoiled->click();
        QCOMPARE(Prompts().TextLabels.size(), 1);
        QVERIFY(Prompts().TextLabels.first().contains(second));
        QVERIFY(Prompts().Messages.empty());
        QCOMPARE(shown->rowCount(), 2);
        // Marked, so the number is no longer twice on good blanks.
        for (int row = 0; row < 2; ++row) {
            QVERIFY(!shown->index(row, 0).data(Qt::BackgroundRole).isValid());
        }
        QVERIFY(shown->index(0, int(TJournalColumn::Mark)).data().toString().contains(QStringLiteral("зіпсований")));
        QVERIFY(f->btnUnmark->isEnabled());

        // A cancelled reason marks nothing.
        f->tvJournal->setCurrentIndex(shown->index(1, 0));
        Prompts().TextAnswers.push_back(std::nullopt);
        f->btnMarkSpoiled->click();
        QCOMPARE(Prompts().TextAnswers.size(), size_t(0));
        QVERIFY(!shown->index(1, 0).data(TJournalModel::SpoiledRole).toBool());

        // The rows shown, to a spreadsheet file.
        QTemporaryDir dir;
        const QString csv = dir.filePath("журнал.csv");
        Prompts().FileNames = {csv};
        f->btnExportShown->click();
        QCOMPARE(Prompts().MessageTexts().size(), 1);
        QVERIFY(Prompts().MessageTexts().first().contains(QStringLiteral("Збережено записів: 2")));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes.count("\r\n"), 3);
        QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("зім'ято в принтері")));

        QDir().mkpath(OutputDir());
        f->edGraduate->clear();
        QTRY_COMPARE(shown->rowCount(), 4);
        QVERIFY(f->grab().save(OutputDir() + QStringLiteral("/journal-window.png")));

        // After a restart the mark is there, with who and when.
        m_rig.reset();
        QList<QList<TJournalMark>> marks;
        const QList<TJournalRecord> records = Records(&marks);
        QCOMPARE(records.size(), 4);
        const int index = int(spoiledId) - 1; // numbered from one, in the order of writing
        QCOMPARE(records[index].Id, spoiledId);
        QCOMPARE(marks[index].size(), 1);
        QVERIFY(marks[index].first().Spoiled);
        QCOMPARE(marks[index].first().Reason, QStringLiteral("зім'ято в принтері"));
        QVERIFY(marks[index].first().Time.isValid());
    }

    // A damaged journal is put aside with a word to the user and a new one begun; the
    // print is recorded in the new one.
    void damagedJournalIsKeptAside()
    {
        TPrintRig& r = Rig();
        const QString path = TPrintJournal::FilePath(AppDataDir());
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        QTemporaryDir dir;
        Prompts().FileNames = {dir.filePath("a.pdf")};
        r.actions.acExportPdf->trigger();
        QCOMPARE(Prompts().Messages.size(), size_t(1));
        QVERIFY(Prompts().Messages[0].icon == TPrompt::Icon::Warning);
        const QStringList aside = QDir(AppDataDir()).entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QDir(AppDataDir()).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(4096, 'x'));
        QCOMPARE(Records().size(), 1);
    }

    // A journal that cannot be written is said once; every print and export still happens.
    void unusableJournalIsToldOnce()
    {
        TPrintRig& r = Rig();
        // A folder where the journal's file should be: nothing can open it, nothing may remove it.
        QVERIFY(QDir().mkpath(TPrintJournal::FilePath(AppDataDir())));
        QTemporaryDir dir;
        Prompts().FileNames = {dir.filePath("a.pdf"), dir.filePath("b.pdf")};
        r.actions.acExportPdf->trigger();
        r.actions.acExportPdf->trigger();
        QVERIFY(QFileInfo::exists(dir.filePath("a.pdf")));
        QVERIFY(QFileInfo::exists(dir.filePath("b.pdf")));
        QCOMPARE(Prompts().Messages.size(), size_t(1));
        QVERIFY(Prompts().Messages[0].text.contains(QStringLiteral("журнал друку"), Qt::CaseInsensitive));
        QVERIFY(Prompts().Messages[0].text.contains(QStringLiteral("це не файл")));
        QVERIFY(QFileInfo(TPrintJournal::FilePath(AppDataDir())).isDir());
        // The journal window says why it cannot open.
        r.actions.acPrintJournal->trigger();
        QCOMPARE(Prompts().Messages.size(), size_t(2));
        QVERIFY(!r.print->JournalF);
    }
};

QTEST_MAIN(TestJournalF)
#include "tst_JournalF.moc"

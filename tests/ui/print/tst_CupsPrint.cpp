// Printing through a real CUPS scheduler: a private cupsd with file queues, so
// what would reach the paper lands in a file and is measured.
#include "core/data/Session.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestCupsd.h"
#include "support/TestSupport.h"
#include "ui/base/Actions.h"
#include "ui/base/WaitPanel.h"
#include "ui/preview/PreviewController.h"
#include "ui/print/PrintController.h"
#include "ui/print/CalibrationDialog.h"
#include "core/render/Calibration.h"
#include "core/base/AppFolders.h"

#include <cmath>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Each queue name is both the printer name the application sees and the key used for its output
// file, completed-job count and entry in the session's correction map.
const char Blanks[] = "blanks";     // takes any size
const char Blanks2[] = "blanks2";   // another printer that takes any size
const char Office[] = "office";     // A4 only
const char A5[] = "a5";             // A4 and A5
const char Refusing[] = "refusing"; // rejects jobs
const char Paused[] = "paused";     // holds jobs

using TRig = TPrintRig;

} // namespace

// Every test case here shares one scheduler and one prompt script for the whole run. Each test
// gets a new print rig built in init() and destroyed in cleanup().
class TestCupsPrint : public QObject {
    Q_OBJECT
private:
    // The scheduler is created once in initTestCase() and stopped in cleanupTestCase(). When it is
    // not Ready(), every test is skipped in init() with its Reason().
    std::unique_ptr<TTestCupsd> m_cups;
    // The scripted prompt records every message and question the application shows and supplies
    // the queued answers. init() clears it so that no answer or message carries over from one test
    // to the next.
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    // The rig is rebuilt by init() and reset by cleanup(), so each test starts from the example
    // sheet with graduate 2 selected.
    std::unique_ptr<TRig> m_rig;
    // Incremented before each use, so every queue that printerAddedAfterStartIsUsed creates in the
    // same scheduler gets a name that has not been used before.
    int m_late = 0;

    TScriptedPrompt& Prompts() { return **m_prompt; }

    // Prints the selected graduate with the plain print command.
    void Print() { m_rig->actions.acPrint->trigger(); }

private slots:
    // The order matters here. Test mode redirects the standard paths before any settings are
    // touched, and the queues exist before any test asks the scheduler for printers.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(CommaLocale());
        // Before any printer object: the printing system is asked for the first time here.
        m_cups = std::make_unique<TTestCupsd>();
        if (m_cups->Ready()) {
            QVERIFY2(m_cups->AddQueue(Blanks, TTestCupsd::TPaper::CustomSizes),
                     qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->AddQueue(Blanks2, TTestCupsd::TPaper::CustomSizes),
                     qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->AddQueue(Office, TTestCupsd::TPaper::A4Only), qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->AddQueue(A5, TTestCupsd::TPaper::A5), qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->AddQueue(Refusing, TTestCupsd::TPaper::CustomSizes),
                     qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->AddQueue(Paused, TTestCupsd::TPaper::CustomSizes),
                     qPrintable(m_cups->LastError()));
            // The refusing queue is set to reject jobs and the paused queue to hold them. The data
            // rows of refusedJobIsReportedAndTheSelectionStays rely on this.
            QVERIFY2(m_cups->Reject(Refusing), qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->Pause(Paused), qPrintable(m_cups->LastError()));
            QVERIFY2(m_cups->SetDefault(Blanks), qPrintable(m_cups->LastError()));
        }
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    // The rig is released before the scheduler is stopped, so no printer object outlives the
    // scheduler it talks to.
    void cleanupTestCase()
    {
        m_rig.reset();
        m_cups.reset(); // stops the scheduler
    }

    void init()
    {
        // Skipping here, rather than in initTestCase(), lets each test report the reason the
        // scheduler could not start.
        if (!m_cups->Ready()) {
            QSKIP(qPrintable(m_cups->Reason()));
        }
        // Tests change the default queue, so it is restored to the blanks queue before each test.
        QVERIFY2(m_cups->SetDefault(Blanks), qPrintable(m_cups->LastError()));
        Prompts().Messages.clear();
        Prompts().Questions.clear();
        Prompts().Answers.clear();
        // cleanup() compares this count with zero, so any question the script had no answer for
        // fails the test that asked it.
        Prompts().Unanswered = 0;
        m_rig = std::make_unique<TRig>();
        TRig& r = *m_rig;
        r.session.LoadSettings(m_folders->Path(), false); // as the window's start reads them
        r.shell.Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.shell.Frame));
        QString error;
        QVERIFY2(LoadSheet(r.session, ExampleSheet(), &error), qPrintable(error));
        // Without this step acPrint stays disabled and the next check fails.
        r.actions.UnlockPrinting(); // as the import does
        QVERIFY(r.actions.acPrint->isEnabled());
        r.session.SharedData.School1 = QStringLiteral("Державному ліцеї");
        r.session.SharedData.School2 = QStringLiteral("ресторанного сервісу");
        // With AutoNext on, a successful print moves the selection forward by one. A failed or
        // declined print leaves it where it was; the tests check 2 becoming 3 or staying 2.
        r.session.AutoNext = true;
        r.session.SetSelected(2);
    }

    // Runs after each test, including data rows. An unanswered question counts as a failure even
    // when the test's own checks passed.
    void cleanup()
    {
        m_rig.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void printedItemsLandOnTheirMillimetres()
    {
        const QString out = m_cups->OutputFile(Blanks);
        // Removing the previous output ensures the page measured is the one this print produced.
        QFile::remove(out);
        m_rig->session.SetSelected(0);
        Print();
        QVERIFY2(Prompts().Messages.empty(),
                 Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));
        QVERIFY(Prompts().Questions.isEmpty());
        // The output file is only complete once the queue is idle, so the page is read only after
        // this wait.
        QVERIFY(m_cups->WaitIdle(Blanks));
        QSizeF page;
        QCOMPARE(PdfPageCount(out, &page), 1);
        // The page size is checked in millimetres with a 0.5 mm tolerance: a width of 210.3 mm
        // passes and one of 210.6 mm fails.
        QVERIFY2(qAbs(page.width() / PtPerMm - 210) < 0.5 && qAbs(page.height() / PtPerMm - 148) < 0.5,
                 qPrintable(QString("%1 x %2 pt").arg(page.width()).arg(page.height())));
        const QList<TPdfWord> words = PdfWords(out);
        QString why;
        QVERIFY2(PdfWordAt(FindPdfWord(words, "ВА"), 31, 22, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "123450"), 48, 22, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "0001"), 161, 137, why), qPrintable(why));
        // Graduate 0 was printed, and AutoNext moved the selection to 1.
        QCOMPARE(m_rig->session.Selected(), 1); // printed: the next graduate
        QVERIFY(!m_rig->preview->DrawState.PrintMode);
    }

    // A printer's correction moves every item it prints by exactly that much, and no other printer's.
    void correctionMovesEveryItemOnItsPrinterOnly()
    {
        // Each call reselects graduate 0, so every print carries the same words and the outputs
        // can be compared word for word. The output file is removed first, so a stale file from an
        // earlier print is never compared.
        const auto printFirst = [&](const char* queue) {
            QVERIFY2(m_cups->SetDefault(queue), qPrintable(m_cups->LastError()));
            const QString out = m_cups->OutputFile(queue);
            QFile::remove(out);
            m_rig->session.SetSelected(0);
            Print();
            QVERIFY2(Prompts().Messages.empty(),
                     Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));
            QVERIFY(m_cups->WaitIdle(queue));
        };
        printFirst(Blanks);
        const QList<TPdfWord> plain = PdfWords(m_cups->OutputFile(Blanks));
        // Requiring more than 50 words keeps the comparisons below from passing on a near-empty
        // page.
        QVERIFY(plain.size() > 50);

        // Corrections are keyed by queue name. This one is set only for the blanks queue; blanks2
        // has none.
        m_rig->session.PrinterCorrections[Blanks] = TPrintCorrection{1.5, -0.8, 1.004, 1.004};
        printFirst(Blanks);
        QString why;
        QVERIFY2(MovedBy(plain, PdfWords(m_cups->OutputFile(Blanks)), 1.5, -0.8, 1.004, 1.004, why),
                 qPrintable(why));
        // Not a no-op: the plain print is not "moved" by that much.
        QVERIFY(!MovedBy(plain, plain, 1.5, -0.8, 1.004, 1.004, why));

        // The second queue must match the plain print under the identity transform (0, 0, 1, 1),
        // which shows the blanks queue's correction did not leak to it.
        printFirst(Blanks2);
        QVERIFY2(MovedBy(plain, PdfWords(m_cups->OutputFile(Blanks2)), 0, 0, 1, 1, why), qPrintable(why));
        // The preview is never corrected.
        QVERIFY(m_rig->preview->DrawState.Correction.IsNone());
    }

    // The calibration page goes to the printer without its correction: the printer itself is measured.
    void calibrationPageIsPrintedUncorrected()
    {
        QVERIFY2(m_cups->SetDefault(Blanks), qPrintable(m_cups->LastError()));
        // The correction is set on purpose. A page printed with it would put each scale's zero
        // about 1.5 mm off, far outside the 0.2 mm allowed below.
        m_rig->session.PrinterCorrections[Blanks] = TPrintCorrection{1.5, -0.8, 1.004, 1.004};
        const QString out = m_cups->OutputFile(Blanks);
        QFile::remove(out);
        TCalibrationDialog& dialog = *m_rig->print->CalibrationDialog;
        dialog.SetPrinter(Blanks);
        QTest::mouseClick(dialog.btnPrintPage, Qt::LeftButton);
        QVERIFY2(Prompts().Messages.empty(),
                 Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));
        QVERIFY(m_cups->WaitIdle(Blanks));
        const QList<TPdfWord> words = PdfWords(out);
        // The calibration page names its printer in guillemets.
        QVERIFY(FindPdfWord(words, QStringLiteral("«blanks»")));
        for (const TCalibrationScale& s : CalibrationScales(210, 148)) {
            // The "0" of this scale: the one nearest where it is meant to be.
            double along = 1e9;
            for (const TPdfWord& w : words) {
                // Word box centres are converted from points to millimetres. AlongX picks which
                // axis runs along the scale and which runs across it.
                const double a = s.AlongX ? (w.XMin + w.XMax) / 2 / PtPerMm : (w.YMin + w.YMax) / 2 / PtPerMm;
                const double across = s.AlongX ? (w.YMin + w.YMax) / 2 / PtPerMm : (w.XMin + w.XMax) / 2 / PtPerMm;
                // Only a "0" within 12 mm of the scale's line counts. Among those, the one nearest
                // the nominal position wins.
                if (w.Text == QStringLiteral("0") && std::abs(across - s.AcrossMm) < 12 &&
                    std::abs(a - s.NominalMm) < std::abs(along - s.NominalMm)) {
                    along = a;
                }
            }
            QVERIFY2(std::abs(along - s.NominalMm) < 0.2,
                     qPrintable(QString("scale %1: «0» at %2 mm").arg(s.Name).arg(along)));
        }
    }

    // The readings a user takes become the printer's correction, kept across a restart;
    // a large one is confirmed first, bad readings are said plainly.
    void calibrationDialog_data()
    {
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<QList<TPrompt::Answer>>("answers");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("said"); // a message, or the question
        // Both "21,5" and "19.2" appear in the same row, so either decimal separator must be
        // accepted under the comma locale.
        QTest::newRow("a small correction") << QStringList{"21,5", "19.2", "171,5", "107,2"}
                                             << QList<TPrompt::Answer>{} << true << QString();
        // These readings give a correction large enough to ask first. The row passes when the
        // question contains the given word; No instead leaves no correction kept.
        QTest::newRow("large, confirmed") << QStringList{"25", "20", "175", "108"}
                                          << QList<TPrompt::Answer>{TPrompt::Answer::Yes} << true << "велика";
        QTest::newRow("large, declined") << QStringList{"25", "20", "175", "108"}
                                         << QList<TPrompt::Answer>{TPrompt::Answer::No} << false << "велика";
        QTest::newRow("not a number") << QStringList{"21,5", "двадцять", "171,5", "107,2"}
                                      << QList<TPrompt::Answer>{} << false << "не число";
        // The third reading is empty, and the message must name the scale that was left out.
        QTest::newRow("a reading left out") << QStringList{"21,5", "19,2", "", "107,2"} << QList<TPrompt::Answer>{}
                                            << false << "Введіть відлік шкали C";
        QTest::newRow("off its scale") << QStringList{"21,5", "19,2", "38", "107,2"} << QList<TPrompt::Answer>{}
                                       << false << "поза шкалою";
    }
    // The four readings are typed into the dialog, Compute is clicked, and Save is clicked only if
    // Compute enabled it. The test then checks what was kept, what was said, that the correction
    // persisted in settings, and that Reset removed it.
    void calibrationDialog()
    {
        QFETCH(QStringList, readings);
        QFETCH(QList<TPrompt::Answer>, answers);
        QFETCH(bool, kept);
        QFETCH(QString, said);
        TCalibrationDialog& dialog = *m_rig->print->CalibrationDialog;
        dialog.SetPrinter(Blanks);
        // Clearing the map first means a kept correction can only come from this row.
        m_rig->session.PrinterCorrections.clear();
        // The loop is driven by the dialog's field count and reads readings by the same index, so
        // each row must supply one reading per field.
        for (size_t i = 0; i < dialog.edReadings.size(); ++i) {
            dialog.edReadings[i]->setText(readings[qsizetype(i)]);
        }
        Prompts().Answers = {answers.begin(), answers.end()};
        QTest::mouseClick(dialog.btnCompute, Qt::LeftButton);
        // An enabled Save button is the sign that Compute produced a correction.
        const bool computed = dialog.btnSave->isEnabled();
        if (computed) {
            QVERIFY(dialog.lblResult->text().startsWith(QStringLiteral("Поправка: X ")));
            QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
        }
        QCOMPARE(m_rig->session.PrinterCorrections.contains(Blanks), kept);
        if (!said.isEmpty()) {
            // The first question is checked if one was asked, otherwise the first message.
            const QString text = Prompts().Questions.isEmpty() ? Prompts().Messages.at(0).text
                                                               : Prompts().Questions.at(0);
            QVERIFY2(text.contains(said), qPrintable(text));
        }
        if (!kept) {
            return;
        }
        const TPrintCorrection c = m_rig->session.PrinterCorrections.value(Blanks);
        QVERIFY(!c.IsNone());
        QVERIFY(dialog.lblCurrent->text().contains(DescribeCorrection(c)));
        // Only the small row leaves said empty; its readings must give exactly this correction.
        if (said.isEmpty()) {
            // Read 1.5 mm right and 0.8 mm up at the near scales, the same at the far ones: moved back.
            QCOMPARE(c, (TPrintCorrection{-1.5, 0.8, 1, 1}));
            QVERIFY(dialog.grab().save(OutputDir() + "/calibration-dialog.png"));
        }
        // Kept in the settings at once: a new start finds it.
        TSession next;
        next.LoadSettings(AppDataDir(), false);
        QCOMPARE(next.PrinterCorrections.value(Blanks), c);
        // Reset takes it away again, there too.
        QTest::mouseClick(dialog.btnReset, Qt::LeftButton);
        QVERIFY(!m_rig->session.PrinterCorrections.contains(Blanks));
        TSession after;
        after.LoadSettings(AppDataDir(), false);
        QVERIFY(!after.PrinterCorrections.contains(Blanks));
    }

    void refusedJobIsReportedAndTheSelectionStays_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("says");
        QTest::newRow("queue rejecting jobs") << QString(Refusing) << QStringLiteral("не прийняла завдання");
        QTest::newRow("paused queue") << QString(Paused) << QStringLiteral("призупинено");
    }
    void refusedJobIsReportedAndTheSelectionStays()
    {
        // Both rows expect the same outcome: a single error message, no job completed, and the
        // selection unchanged.
        QFETCH(QString, queue);
        QFETCH(QString, says);
        QVERIFY(m_cups->SetDefault(queue));
        const int before = m_cups->CompletedJobs(queue);
        Print();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        const auto& shown = Prompts().Messages[0];
        QCOMPARE(shown.icon, TPrompt::Icon::Error);
        // The message must contain the queue name in guillemets, the row's own reason, and the
        // request to repeat the print.
        QVERIFY2(shown.text.contains(QStringLiteral("«%1»").arg(queue)) && shown.text.contains(says) &&
                     shown.text.contains(QStringLiteral("повторіть друк")),
                 qPrintable(shown.text));
        // The print failed, so AutoNext did not advance the selection from 2.
        QCOMPARE(m_rig->session.Selected(), 2);
        QVERIFY(!m_rig->wait.isVisible());
        QVERIFY(!m_rig->preview->DrawState.PrintMode);
        // The stop button is left not hidden even though the wait panel is closed.
        QVERIFY(!m_rig->wait.btnStop->isHidden());
        QCOMPARE(m_cups->CompletedJobs(queue), before);
        // A refused or held job may leave no output file or an empty one; either passes.
        QVERIFY(!QFile::exists(m_cups->OutputFile(queue)) ||
                QFileInfo(m_cups->OutputFile(queue)).size() == 0);
    }

    // The queue is created only after the rig is running, so printing must look up the current
    // default rather than one found earlier.
    void printerAddedAfterStartIsUsed()
    {
        // The window runs; a printer is set up and made the default only now.
        const QString late = QStringLiteral("late%1").arg(++m_late);
        QVERIFY2(m_cups->AddQueue(late, TTestCupsd::TPaper::CustomSizes), qPrintable(m_cups->LastError()));
        QVERIFY(m_cups->SetDefault(late));
        // The removed blanks output must still be absent after the print, showing the job did not
        // go to the old default.
        QFile::remove(m_cups->OutputFile(Blanks));
        Print();
        QVERIFY2(Prompts().Messages.empty(),
                 Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));
        QVERIFY(m_cups->WaitIdle(late));
        QCOMPARE(m_cups->CompletedJobs(late), 1);
        // "0003" must appear in the new queue's output, which shows graduate 2 was the one printed
        // there.
        QVERIFY(FindPdfWord(PdfWords(m_cups->OutputFile(late)), "0003"));
        QVERIFY(!QFile::exists(m_cups->OutputFile(Blanks)));
        QCOMPARE(m_rig->session.Selected(), 3);
    }

    // The page is 210 × 148 mm landscape. Only the A4-only queue lacks that size, so only its rows
    // expect the paper question.
    void paperTheQueueCannotTake_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("yes");
        QTest::newRow("A4 only, answered No: nothing printed") << QString(Office) << true << false;
        QTest::newRow("A4 only, answered Yes: printed") << QString(Office) << true << true;
        QTest::newRow("A5 among its sizes: no question") << QString(A5) << false << false;
        QTest::newRow("custom sizes: no question") << QString(Blanks) << false << false;
    }
    void paperTheQueueCannotTake()
    {
        QFETCH(QString, queue);
        QFETCH(bool, asked);
        QFETCH(bool, yes);
        QVERIFY(m_cups->SetDefault(queue));
        const int before = m_cups->CompletedJobs(queue);
        if (asked) {
            // An answer is queued only when a question is expected. Otherwise an unexpected
            // question finds no answer and cleanup() fails.
            Prompts().Answers = {yes ? TPrompt::Answer::Yes : TPrompt::Answer::No};
        }
        Print();
        QVERIFY(Prompts().Messages.empty());
        QCOMPARE(Prompts().Questions.size(), asked ? 1 : 0);
        if (asked) {
            const QString& q = Prompts().Questions[0];
            QVERIFY2(q.startsWith(QStringLiteral("Принтер «%1» не може взяти папір 210 × 148 мм (альбомна "
                                                 "орієнтація):")
                                      .arg(queue)) &&
                         q.endsWith(QStringLiteral("Друкувати все одно?")),
                     qPrintable(q));
        }
        // A job is sent when no question was asked or when the answer was Yes. Only then does the
        // completed count rise by one and the selection move from 2 to 3.
        const bool printed = !asked || yes;
        QVERIFY(m_cups->WaitIdle(queue));
        QCOMPARE(m_cups->CompletedJobs(queue), before + (printed ? 1 : 0));
        QCOMPARE(m_rig->session.Selected(), printed ? 3 : 2);
        QVERIFY(!m_rig->wait.isVisible());
    }
};

// The test needs QApplication, since it shows the window and clicks widgets.
QTEST_MAIN(TestCupsPrint)
#include "tst_CupsPrint.moc"

#include "core/base/IniFile.h"
#include "core/data/Session.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestSupport.h"
#include "ui/base/Actions.h"
#include "ui/base/WaitPanel.h"
#include "ui/preview/PreviewController.h"
#include "ui/print/PrintController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Whether any word with this text lies at the position (texts may repeat on a page).
bool AnyAt(const QList<TPdfWord>& words, const QString& text, double xMm, double bottomMm, QString& why)
{
    why = "word not found";
    for (const TPdfWord& w : words) {
        if (w.Text == text && w.Page == 1 && PdfWordAt(&w, xMm, bottomMm, why)) {
            return true;
        }
    }
    return false;
}

using TRig = TPrintRig;

} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TRig> m_rig;
    QTemporaryDir m_dir;

    TRig& Rig() { return *m_rig; }
    TScriptedPrompt& Prompts() { return **m_prompt; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(CommaLocale());
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void init()
    {
        Prompts().Messages.clear();
        Prompts().Questions.clear();
        m_rig = std::make_unique<TRig>();
        TRig& r = Rig();
        r.session.LoadSettings(m_folders->Path(), false); // as the window's start reads them
        r.shell.Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.shell.Frame));
        QVERIFY(!r.actions.acPrint->isEnabled());
        QString error;
        QVERIFY2(LoadSheet(r.session, ExampleSheet(), &error), qPrintable(error));
        r.actions.UnlockPrinting(); // as the import does
        QVERIFY(r.actions.acPrint->isEnabled() && r.actions.acSelectPrinter->isEnabled());
        r.session.SharedData.School1 = QStringLiteral("Державному ліцеї");
        r.session.SharedData.School2 = QStringLiteral("ресторанного сервісу");
    }

    void cleanup()
    {
        m_rig.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void printedItemsLandOnTheirMillimetres_data()
    {
        QTest::addColumn<bool>("margins");
        QTest::newRow("printer with a printable-area margin") << true;
        QTest::newRow("printer without margins") << false;
    }
    void printedItemsLandOnTheirMillimetres()
    {
        QFETCH(bool, margins);
        TRig& r = Rig();
        const QString pdf = m_dir.filePath(margins ? "margins.pdf" : "full.pdf");
        r.print->Printer->setPageMargins(margins ? QMarginsF(7, 9, 5, 5) : QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter);
        TSharedData& shared = r.session.SharedData;
        shared.Profession1 = QStringLiteral("Кухар;");
        shared.Golova = QStringLiteral("Петренко");
        shared.Qualification = {QStringLiteral("кухар"), QStringLiteral("кондитер")};
        shared.BeginDate = QDate(2022, 9, 1);
        shared.EndDate = QDate(2025, 6, 30);
        shared.ComissiaDate = QDate(2025, 6, 25); // in order, so nothing is asked before printing
        shared.IssueDate = QDate(2025, 7, 3);
        Prompts().PrintTargets = {pdf};
        r.session.SetSelected(0);
        r.actions.acSelectPrinter->trigger();
        QVERIFY2(Prompts().Messages.empty(),
                 Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));
        QSizeF page;
        QCOMPARE(PdfPageCount(pdf, &page), 1);
        QVERIFY2(qAbs(page.width() / PtPerMm - 210) < 0.5 && qAbs(page.height() / PtPerMm - 148) < 0.5,
                 qPrintable(QString("%1 x %2 pt").arg(page.width()).arg(page.height())));
        const QList<TPdfWord> words = PdfWords(pdf);
        QString why;
        QVERIFY2(PdfWordAt(FindPdfWord(words, "ВА"), 31, 22, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "123450"), 48, 22, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "0001"), 161, 137, why), qPrintable(why));
        // One item of every group, each at its layout position.
        QVERIFY2(PdfWordAt(FindPdfWord(words, "вересня"), 47, 45, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "Кухар;"), 32, 69, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "кухар"), 160, 79, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "кондитер"), 120, 79 + 14.0 / 3, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "Петренко"), 179, 103, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "липня"), 137, 130, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "Українська"), 8, 99, why), qPrintable(why));
        QVERIFY2(AnyAt(words, "десять", 72, 99, why), qPrintable(why));
        QVERIFY2(PdfWordAt(FindPdfWord(words, "лась"), 16, 45, why), qPrintable(why));
        const TPdfWord* school = FindPdfWord(words, "Державному");
        QVERIFY(school);
        QVERIFY(qAbs(school->YMax / PtPerMm - 57) < 0.2);
        const TPdfWord* surname = FindPdfWord(words, "Коваленко");
        QVERIFY(surname);
        QVERIFY(qAbs((surname->XMin + surname->XMax) / 2 / PtPerMm - 53) < 0.2);
        QVERIFY(qAbs(surname->YMax / PtPerMm - 31) < 0.2);
        QVERIFY(!r.preview->DrawState.PrintMode);
        QVERIFY(!r.wait.isVisible());
        QCOMPARE(r.print->Printer->docName(), QStringLiteral("Dudavavo"));
    }

    // A graduate whose supplement would print wrong: the problems are named first.
    void problemsAreAskedBeforePrinting_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes prints") << true;
        QTest::newRow("No prints nothing") << false;
    }
    void problemsAreAskedBeforePrinting()
    {
        QFETCH(bool, yes);
        TRig& r = Rig();
        r.session.Pupils[0].Marks[1] = QStringLiteral("відмінно");
        r.session.SetSelected(0);
        const QString pdf = m_dir.filePath(QStringLiteral("problems%1.pdf").arg(yes));
        Prompts().PrintTargets = {pdf};
        Prompts().Answers = {yes ? TPrompt::Answer::Yes : TPrompt::Answer::No};
        r.actions.acSelectPrinter->trigger();
        QCOMPARE(Prompts().Questions.size(), 1);
        const QString& q = Prompts().Questions[0];
        QVERIFY2(q.contains(QStringLiteral("«Коваленко Ірина Петрівна»")) && q.contains(QStringLiteral("«відмінно»")) &&
                     q.endsWith(QStringLiteral("Друкувати все одно?")),
                 qPrintable(q));
        QCOMPARE(QFile::exists(pdf), yes);
        QCOMPARE(r.session.Selected(), yes ? 1 : 0); // only a print moves on
    }

    void pdfOfAllSaysHowManyWouldPrintWrong_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("go on") << true;
        QTest::newRow("stop") << false;
    }
    void pdfOfAllSaysHowManyWouldPrintWrong()
    {
        QFETCH(bool, yes);
        TRig& r = Rig();
        r.session.Pupils[3].Number.clear();
        r.session.Pupils[5].Gender = QStringLiteral("x");
        const QString pdf = m_dir.filePath(QStringLiteral("all%1.pdf").arg(yes));
        Prompts().Answers = {yes ? TPrompt::Answer::Yes : TPrompt::Answer::No};
        Prompts().FileNames = {pdf};
        r.actions.acExportAllPdf->trigger();
        QCOMPARE(Prompts().Questions.size(), 1);
        QVERIFY2(Prompts().Questions[0].startsWith(QStringLiteral("У 2 з 12 випускників")),
                 qPrintable(Prompts().Questions[0]));
        QCOMPARE(QFile::exists(pdf), yes);
        QCOMPARE(Prompts().FileNames.empty(), yes); // stopping asks for no file name
        Prompts().FileNames.clear();
        if (yes) {
            QCOMPARE(PdfPageCount(pdf), 12);
        }
    }

    // A PDF for a printer known to misplace: every item moved by the correction given.
    void commandLineCorrection_data()
    {
        QTest::addColumn<QString>("correction");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<double>>("moved"); // dx, dy, sx, sy
        QTest::newRow("offset and scale") << "1.5,-0.8,1.004,1.004" << 0 << QList<double>{1.5, -0.8, 1.004, 1.004};
        QTest::newRow("offset only") << "-2,0.5" << 0 << QList<double>{-2, 0.5, 1, 1};
        QTest::newRow("comma decimals") << "1,5,-0,8" << 2 << QList<double>{};
        QTest::newRow("three values") << "1,2,1.01" << 2 << QList<double>{};
        QTest::newRow("not a number") << "a,b" << 2 << QList<double>{};
        QTest::newRow("offset of 3 cm") << "30,0" << 2 << QList<double>{};
        QTest::newRow("scale 10 % off") << "0,0,1.1,1" << 2 << QList<double>{};
    }
    void commandLineCorrection()
    {
        QFETCH(QString, correction);
        QFETCH(int, code);
        QFETCH(QList<double>, moved);
        const QString plain = m_dir.filePath(QStringLiteral("plain.pdf"));
        const QString pdf = m_dir.filePath(QStringLiteral("corrected.pdf"));
        QFile::remove(pdf);
        TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", plain, ExampleSheet()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", pdf, "--correction", correction, ExampleSheet()});
        QVERIFY2(run.code == code, qPrintable(run.err));
        if (code != 0) {
            QVERIFY(run.err.contains("--correction"));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QString why;
        QVERIFY2(MovedBy(PdfWords(plain), PdfWords(pdf), moved[0], moved[1], moved[2], moved[3], why), qPrintable(why));
    }

    void schoolNameQuestion_data()
    {
        QTest::addColumn<QString>("school1");
        QTest::addColumn<QString>("school2");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("yes");
        QTest::newRow("blank lines, Yes prints") << ""
                                                 << "   " << true << true;
        QTest::newRow("blank lines, No prints nothing") << ""
                                                        << "   " << true << false;
        QTest::newRow("second line only: no question") << ""
                                                       << "Ліцей" << false << false;
    }
    void schoolNameQuestion()
    {
        QFETCH(QString, school1);
        QFETCH(QString, school2);
        QFETCH(bool, asked);
        QFETCH(bool, yes);
        TRig& r = Rig();
        r.session.SharedData.School1 = school1;
        r.session.SharedData.School2 = school2;
        r.session.AutoNext = true;
        r.session.SetSelected(2);
        const QString pdf = m_dir.filePath(QStringLiteral("q%1%2.pdf").arg(asked).arg(yes));
        const bool printed = !asked || yes;
        if (printed) {
            Prompts().PrintTargets = {pdf};
        } else {
            Prompts().PrintTargets = {pdf}; // the dialog comes first; the question ends the job after it
        }
        if (asked) {
            Prompts().Answers = {yes ? TPrompt::Answer::Yes : TPrompt::Answer::No};
        }
        r.actions.acSelectPrinter->trigger();
        QCOMPARE(Prompts().Questions.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(Prompts().Questions[0],
                     QStringLiteral("Відсутня назва навчального закладу!\n\nВсе одно роздрукувати?"));
        }
        QCOMPARE(QFile::exists(pdf), printed);
        QCOMPARE(r.session.Selected(), printed ? 3 : 2);
    }

    void autoAdvance()
    {
        TRig& r = Rig();
        const QString pdf = m_dir.filePath("advance.pdf");
        r.session.AutoNext = false;
        r.session.SetSelected(1);
        Prompts().PrintTargets = {pdf, pdf, pdf};
        r.actions.acSelectPrinter->trigger();
        QCOMPARE(r.session.Selected(), 1);
        r.session.AutoNext = true;
        r.actions.acSelectPrinter->trigger();
        QCOMPARE(r.session.Selected(), 2);
        r.session.SetSelected(11);
        r.actions.acSelectPrinter->trigger();
        QCOMPARE(r.session.Selected(), 11); // the last stays selected
        // The current printer keeps the choice: the plain print command writes there too.
        QFile::remove(pdf);
        r.actions.acPrint->trigger();
        QVERIFY(QFile::exists(pdf));
    }

    void emptyListPrintsTheSharedDataOnly()
    {
        TRig& r = Rig();
        r.session.ClearPupils();
        r.session.AutoNext = true;
        const QString pdf = m_dir.filePath("shared-only.pdf");
        Prompts().PrintTargets = {pdf};
        r.actions.acSelectPrinter->trigger();
        const QList<TPdfWord> words = PdfWords(pdf);
        QVERIFY(FindPdfWord(words, "Державному"));
        QVERIFY(!FindPdfWord(words, "Коваленко"));
        QVERIFY(!FindPdfWord(words, "0001"));
        QCOMPARE(r.session.Selected(), -1);
    }

    void cancelledDialogPrintsNothing()
    {
        TRig& r = Rig();
        bool waited = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { waited = waited || r.wait.isVisible(); });
        probe.start(0);
        Prompts().PrintTargets = {QString()};
        r.actions.acSelectPrinter->trigger();
        QCoreApplication::processEvents();
        QVERIFY(!waited);
        QVERIFY(!r.wait.isVisible());
        QCOMPARE(r.session.Selected(), 0);
    }

    void failingPrinterLeavesTheWindowClean()
    {
        TRig& r = Rig();
        Prompts().PrintTargets = {m_dir.filePath("no/such/folder/x.pdf")};
        r.actions.acSelectPrinter->trigger();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].icon, TPrompt::Icon::Error);
        QVERIFY(!r.wait.isVisible());
        QVERIFY(!r.preview->DrawState.PrintMode);
        QVERIFY(!r.wait.btnStop->isHidden());
        QCOMPARE(r.session.Selected(), 0);
    }

    void noPrinterSaysSo()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) {
            QSKIP("this machine has a printer installed");
        }
        Rig().actions.acPrint->trigger();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QVERIFY(Prompts().Messages[0].text.contains(QStringLiteral("«Друк із вибором принтера...»")));
    }

    void exportAllAndStop()
    {
        TRig& r = Rig();
        const QString pdf = m_dir.filePath("group.pdf");
        Prompts().FileNames = {pdf};
        r.actions.acExportAllPdf->trigger();
        QCOMPARE(PdfPageCount(pdf), 12);
        QVERIFY(FindPdfWord(PdfWords(pdf), "Гончаренко", 12)); // the last graduate on the last page

        // A stop pressed while it writes leaves no file behind.
        const QString stopped = m_dir.filePath("stopped.pdf");
        Prompts().FileNames = {stopped};
        QPushButton* stop = r.wait.btnStop;
        QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
        r.actions.acExportAllPdf->trigger();
        QVERIFY(!QFile::exists(stopped));
        QVERIFY(Prompts().Messages.empty());
        QVERIFY(!r.wait.StopRequested);
        QCOMPARE(QDir(m_dir.path()).entryList({".dudavavo-*"}, QDir::Files | QDir::Hidden).size(), 0);

        // A name with initials still gets its extension.
        Prompts().FileNames = {m_dir.filePath(QStringLiteral("Іваненко І.І"))};
        r.actions.acExportPdf->trigger();
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Іваненко І.І.pdf"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Іваненко І.І"))));
        QVERIFY(Prompts().Messages.empty());

        Prompts().FileNames = {m_dir.filePath("missing/dir/x.pdf")};
        r.actions.acExportPdf->trigger();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QVERIFY(Prompts().Messages[0].text.startsWith(QStringLiteral("Не вдалося зберегти PDF")));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString out = QDir::tempPath() + "/dudavavo-cli-out.pdf";
        QTest::newRow("wrong usage") << QStringList{"--export-pdf"} << 2 << "--export-pdf needs";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "unknown option";
        QTest::newRow("no sheet") << QStringList{"--export-pdf", out} << 2 << "no evaluation sheet";
        QTest::newRow("missing sheet") << QStringList{"--export-pdf", out, "/nowhere/sheet.xls"} << 1
                                       << "/nowhere/sheet.xls: файл не знайдено";
        QTest::newRow("damaged sheet")
            << QStringList{"--export-pdf", out, FixturePath("bomb.xlsx")} << 1 << "bomb.xlsx";
        QTest::newRow("unwritable output")
            << QStringList{"--export-pdf", "/nowhere/out.pdf", FixturePath("group.xls")} << 1 << "/nowhere";
        QTest::newRow("missing layout")
            << QStringList{"--export-pdf", out, "--layout", "/nowhere/a.blf", FixturePath("group.xls")} << 1
            << "/nowhere/a.blf";
        const QString empty = QDir::tempPath() + "/dudavavo-cli-empty.blf";
        QFile(empty).open(QIODevice::WriteOnly);
        QTest::newRow("empty layout")
            << QStringList{"--export-pdf", out, "--layout", empty, FixturePath("group.xls")} << 1
            << QStringLiteral("не є файлом макета");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Dudavavo 3.1.0.0";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--export-pdf OUT.pdf";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFile::remove(QDir::tempPath() + "/dudavavo-cli-out.pdf");
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), args);
        QCOMPARE(run.code, code);
        QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
        if (code != 0) {
            QVERIFY(!QFile::exists(QDir::tempPath() + "/dudavavo-cli-out.pdf"));
        }
    }

    // Supplements without the school's data would be wrong: a settings file that
    // cannot be read stops the export, and a damaged one is also noted for the window.
    void commandLineWithBadSettings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged") << "damaged" << QStringLiteral("пошкоджено");
        QTest::newRow("unreadable") << "folder" << QStringLiteral("не вдалося прочитати");
    }
    void commandLineWithBadSettings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir home;
        const QString folder = home.filePath("Rividire");
        QVERIFY(QDir().mkpath(folder));
        const QString settings = folder + "/common.dat";
        if (kind == "damaged") {
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("rubbish");
        } else {
            QVERIFY(QDir().mkdir(settings));
        }
        const QString pdf = m_dir.filePath("settings.pdf");
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE),
                                    {"--export-pdf", pdf, FixturePath("group.xls")}, home.path());
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message) && run.err.contains("common.dat"), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
        if (kind == "damaged") {
            QVERIFY(QFile::exists(settings + ".damaged"));
            QVERIFY(QFile::exists(settings + ".aside")); // the window tells it at its next start
        } else {
            QVERIFY(QFileInfo(settings).isDir());
        }
    }

    void commandLineExport()
    {
        const QString layout = m_dir.filePath("moved.blf");
        IniFile blf;
        blf.WriteInteger("SeriaLine", "X", 40);
        QVERIFY(blf.Save(layout));
        const QString shared = m_dir.filePath("shared.ini");
        IniFile ini;
        ini.WriteString("CommonData", "School1", "Державному ^ліцеї^");
        ini.WriteString("CommonData", "IssueDate", "2025-07-03");
        QVERIFY(ini.Save(shared));
        const QString pdf = m_dir.filePath("cli.pdf");
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE),
                                    {"--export-pdf", pdf, "--layout", layout, "--shared-data", shared,
                                     "--with-blank", FixturePath("group.ods")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(PdfPageCount(pdf), 3);
        const QList<TPdfWord> words = PdfWords(pdf);
        QString why;
        QVERIFY2(PdfWordAt(FindPdfWord(words, "ВА"), 41, 22, why),
                 qPrintable(why));                // the layout moved the series
        QVERIFY(FindPdfWord(words, "\"ліцеї\"")); // carets are quotes
        QVERIFY(FindPdfWord(words, "липня"));     // the ISO issue date
        QVERIFY(FindPdfWord(words, "ДОДАТОК"));   // the blank under the data

        // Page images of one supplement, with and without the blank, for people to look at.
        const QString plain = m_dir.filePath("plain.pdf");
        QCOMPARE(RunProgram(QStringLiteral(DUDAVAVO_EXE),
                            {"--export-pdf", plain, "--shared-data", shared, ExampleSheet()})
                     .code,
                 0);
        QProcess::execute("pdftoppm",
                          {"-r", "100", "-png", "-f", "1", "-l", "1", pdf, OutputDir() + "/cli-with-blank"});
        QProcess::execute("pdftoppm",
                          {"-r", "100", "-png", "-f", "1", "-l", "1", plain, OutputDir() + "/cli-plain"});
    }
};

QTEST_MAIN(TestPrint)
#include "tst_Print.moc"

#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/WaitPanel.h"
#include "ui/data/ImportController.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/PreviewController.h"
#include "ui/shell/MainF.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

QString Fixture(const QString& name)
{
    // Adjacent string literals join at compile time, so the fixtures folder given to the build and
    // the slash form one literal, and the file name is appended at run time.
    return QStringLiteral(DUDAVAVO_FIXTURES "/") + name;
}

// The command line on a workbook: its exit code and what it wrote to standard error.
QPair<int, QString> ExportPdf(const QString& sheet)
{
    // The temporary folder is deleted when the function returns, taking the written PDF and the
    // data folder with it; only the exit code and the standard error text come back.
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With DISPLAY removed, the child has no X display to connect to. XDG_DATA_HOME points into
    // the temporary folder, so the run keeps its data apart from the user's.
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DUDAVAVO_EXE), {QStringLiteral("--export-pdf"), dir.filePath("out.pdf"), sheet});
    // Waits at most 60000 ms for the process to end before its exit code and standard error are
    // read.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The rows' texts in list order, so they can be compared as one QStringList against the expected
// names.
QStringList ListItems(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->item(i)->text();
    }
    return items;
}

// The pupils' FIO values in session order; two imports of the same sheet give equal lists.
QStringList Names(const TSession& session)
{
    QStringList names;
    for (const TPupil& p : session.Pupils) {
        names << p.FIO;
    }
    return names;
}

// The import without the window: a session, a stand-in for the window (shown,
// so the wait panel really appears) and the controller.
struct TRig {
    // Members are built in declaration order, so the session and the shell already exist when the
    // controller is created with references to both and the shell's frame.
    TSession session;
    TStandInShell shell;
    TImportController* import = new TImportController(session, *shell.Actions, shell, &shell.Frame);
    // Only where a case looks at the guide lines; wired as the window wires it.
    TPreviewController* preview = nullptr;

    TWaitPanel& Wait() { return *shell.WaitPanel; }
    void AddPreview()
    {
        // Built on request, after the controller, from the same session, actions and shell, and
        // placed on the shell's overlay host.
        preview = new TPreviewController(session, *shell.Actions, shell, shell.OverlayHost());
    }
};

} // namespace

class TestImport : public QObject {
    Q_OBJECT
private:
    // The prompt and folder guards are created once in initTestCase and kept for every case; only
    // the rig is replaced per case.
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TRig> m_rig;

    TRig& Rig() { return *m_rig; }
    // Two dereferences: the first goes from unique_ptr to the guard, the second from the guard to
    // the scripted prompt it holds.
    TScriptedPrompt& Prompts() { return **m_prompt; }

private slots:
    void initTestCase()
    {
        // Qt's test mode points QStandardPaths at test-only locations, so the run keeps out of the
        // user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(PointLocale());
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void init()
    {
        // Records from the previous case are cleared before the new rig is built, so each case
        // sees only the prompts it caused.
        Prompts().Messages.clear();
        Prompts().Opened.clear();
        m_rig = std::make_unique<TRig>();
        // The frame is shown and exposed before any import, because the wait panel can only become
        // visible inside a visible window.
        m_rig->shell.Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_rig->shell.Frame));
    }

    void cleanup()
    {
        // The rig is destroyed before the check, so prompts raised while it is torn down are also
        // counted.
        m_rig.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    // One workbook in three file formats; every row must import to identical values.
    void importsTheActiveSheet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "group.xls";
        QTest::newRow("xlsx") << "group.xlsx";
        QTest::newRow("ods") << "group.ods";
    }
    void importsTheActiveSheet()
    {
        QFETCH(QString, file);
        TRig& r = Rig();
        r.AddPreview();
        // An active guide line is set first, so the case can see the import clear it: ActiveLine
        // is null afterwards.
        r.preview->GuideLines->SetActiveLine(&r.session.BlankLayout.Line(TLineId::SeriaLine));
        r.import->ImportSheet(Fixture(file));
        // On failure, the first message's text is printed; the ternary avoids indexing an empty
        // list when the check passes.
        QVERIFY2(Prompts().Messages.empty(),
                 Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));

        // The third subject header is empty and keeps its place as an empty string, so marks stay
        // aligned with their columns.
        QCOMPARE(r.session.Subjects,
                 QStringList({"Українська мова", "Математика", "", "Охорона*праці", "Фізична культура"}));
        // The row with an empty name ends the list, though a later row holds data.
        QCOMPARE(Names(r.session), QStringList({"Коваленко Ірина Петрівна", "Шевченко_Мельник Андрій Іванович",
                                                "Бойко Олена"}));
        QCOMPARE(int(r.session.Pupils.size()), 3);
        const TPupil& a = r.session.Pupils[0];
        QCOMPARE(a.RegNum, QStringLiteral("00123"));
        QCOMPARE(a.Gender, QStringLiteral("ж"));
        QCOMPARE(a.Seria, QStringLiteral("ВА"));
        QCOMPARE(a.Number, QStringLiteral("123456"));
        // The number 10 and the text "10" read alike; an empty subject keeps its marks.
        QCOMPARE(a.Marks, QStringList({"10", "10", "7", "зв", "зарах."}));
        // SubjCount counts the non-empty marks: five for the first pupil, four for each of the
        // others, who have one empty mark each.
        QCOMPARE(a.SubjCount, 5);
        const TPupil& b = r.session.Pupils[1];
        QCOMPARE(b.RegNum, QStringLiteral("124"));
        QCOMPARE(b.Gender, QStringLiteral("Ч"));
        QCOMPARE(b.Number, QStringLiteral("654321"));
        // The leading blank of " 7" is kept, so cell text reaches the session untrimmed.
        QCOMPARE(b.Marks, QStringList({"9", " 7", "", "на", "12"}));
        QCOMPARE(b.SubjCount, 4);
        const TPupil& c = r.session.Pupils[2];
        QCOMPARE(c.Gender, QStringLiteral("Ж")); // only the first character of "Жінка"
        // The document number keeps its leading zeros as text.
        QCOMPARE(c.Number, QStringLiteral("000777"));
        QCOMPARE(c.Marks, QStringList({"4.5", "11", "3", "", "зв."}));
        QCOMPARE(c.SubjCount, 4);

        // After a good import the first pupil is selected, printing is unlocked and enabled, the
        // shell is on Print, and the title shows the workbook's base name.
        QCOMPARE(r.session.Selected(), 0);
        QCOMPARE(r.preview->GuideLines->ActiveLine(), nullptr);
        QCOMPARE(r.session.ImportedSheetFile, Fixture(file));
        QVERIFY(r.session.PrintUnlocked);
        QVERIFY(r.shell.Actions->acPrint->isEnabled());
        QCOMPARE(r.shell.Page, TShell::TPage::Print);
        QCOMPARE(MainCaption(r.session.BlankLayout.BlankFileName, r.session.ImportedSheetFile),
                 QStringLiteral("Dudavavo 3.1 - \"group\" - Налаштування макету: \"За замовчуванням\""));
        QVERIFY(r.shell.HelpText.startsWith(QStringLiteral("Попередній перегляд")));
        // The wait panel is hidden again with its stop flag clear, no extra-rows menu appeared for
        // five subjects, and no override cursor is left.
        QVERIFY(!r.Wait().isVisible());
        QVERIFY(!r.Wait().StopRequested);
        QCOMPARE(r.shell.ExtraRowsMenuShown, 0);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // What the window itself shows of an import: the list, the title, the help, the extra-rows menu.
    void windowFollowsTheImport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<QList<bool>>("marked"); // the graduates whose supplement would print wrong
        const QStringList group = {"Коваленко Ірина Петрівна", "Шевченко_Мельник Андрій Іванович", "Бойко Олена"};
        // " 7" and "4.5" are not marks; Бойко has no mark in one subject.
        const QList<bool> groupMarked = {false, true, true};
        QTest::newRow("xls") << "group.xls" << group << "group" << false << groupMarked;
        QTest::newRow("xlsx") << "group.xlsx" << group << "group" << false << groupMarked;
        QTest::newRow("ods") << "group.ods" << group << "group" << false << groupMarked;
        // A 33-mark workbook: both graduates are marked and the extra-rows menu is open after the
        // import.
        QTest::newRow("33 marks") << "marks33.xlsx"
                                  << QStringList({"Тестовий Учень Один", "Тестова Учениця Два"}) << "marks33"
                                  << true << QList<bool>{true, true};
    }
    void windowFollowsTheImport()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(QString, sheet);
        QFETCH(bool, menu);
        QFETCH(QList<bool>, marked);
        m_rig.reset(); // one window at a time
        TMainF m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.Import->ImportSheet(Fixture(file));
        QVERIFY(Prompts().Messages.empty());
        QCOMPARE(ListItems(m.lbPupils), names);
        QCOMPARE(m.lbPupils->currentRow(), 0);
        QCOMPARE(m.ActivePage(), TShell::TPage::Print);
        QCOMPARE(m.ActivePageWidget(), m.tshPrint);
        QCOMPARE(m.windowTitle(),
                 QStringLiteral("Dudavavo 3.1 - \"%1\" - Налаштування макету: \"За замовчуванням\"").arg(sheet));
        // The first graduate's problems stand where the help does; without any, the help.
        QTRY_COMPARE(m.Report.Pupils.size(), size_t(names.size()));
        QVERIFY2(m.lblHelp1->text().startsWith(marked[0] ? QStringLiteral("Увага!")
                                                         : QStringLiteral("Попередній перегляд")),
                 qPrintable(m.lblHelp1->text()));
        for (int i = 0; i < names.size(); ++i) {
            // A marked row has both an icon and a tooltip; an unmarked row has neither.
            QCOMPARE(!m.lbPupils->item(i)->icon().isNull(), marked[i]);
            QCOMPARE(!m.lbPupils->item(i)->toolTip().isEmpty(), marked[i]);
        }
        // Only for the ods row: picking the third pupil puts that pupil's missing-mark text in the
        // help label and saves a screenshot. The selection then goes back to row 0 so the checks
        // below start from the first pupil.
        if (file == QLatin1String("group.ods")) {
            m.lbPupils->setCurrentRow(2);
            QVERIFY(m.lblHelp1->text().contains(QStringLiteral("Немає оцінки з предмета «Охорона праці»")));
            QVERIFY(m.grab().save(OutputDir() + "/preflight-marked-list.png"));
            m.lbPupils->setCurrentRow(0);
        }
        QVERIFY(!m.WaitPanel->isVisible());
        // The popup is closed after the check so it is not left open over the import that follows.
        QCOMPARE(m.MainPopupMenu->isVisible(), menu);
        m.MainPopupMenu->hide();
        QVERIFY(!QGuiApplication::overrideCursor());

        // A pick in the list selects in the session; the next import selects the first again.
        m.lbPupils->setCurrentRow(1);
        QCOMPARE(m.Session.Selected(), 1);
        // Row 1 was picked just before, so a current row of 0 after this import shows the reset.
        m.Import->ImportSheet(Fixture("group.xls"));
        QCOMPARE(m.lbPupils->count(), 3);
        QCOMPARE(m.lbPupils->currentRow(), 0);
    }

    void secondImportReplacesTheList()
    {
        TRig& r = Rig();
        // A 33-subject import, then a five-subject one; selecting pupil 1 in between shows that
        // the second import resets the selection to 0.
        r.import->ImportSheet(Fixture("marks33.xlsx"));
        r.session.SetSelected(1);
        r.import->ImportSheet(Fixture("group.xls"));
        QCOMPARE(int(r.session.Pupils.size()), 3);
        QCOMPARE(r.session.Selected(), 0);
        QCOMPARE(r.session.Subjects.size(), 5);
        for (const TPupil& p : r.session.Pupils) {
            QCOMPARE(p.Marks.size(), 5); // no stale marks of the 33 subjects
        }
    }

    void moreThan32MarksOpenTheExtraRowsMenu_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("menu");
        // The rows fall on each side of the limit: 32 marks show no menu, 33 show it exactly once;
        // each fixture has two pupils.
        QTest::newRow("33 marks") << "marks33.xlsx" << true;
        QTest::newRow("32 marks") << "marks32.xls" << false;
    }
    void moreThan32MarksOpenTheExtraRowsMenu()
    {
        QFETCH(QString, file);
        QFETCH(bool, menu);
        TRig& r = Rig();
        r.import->ImportSheet(Fixture(file));
        QCOMPARE(r.shell.ExtraRowsMenuShown, menu ? 1 : 0);
        QCOMPARE(int(r.session.Pupils.size()), 2);
    }

    void rowWithoutStarEndsAtTheLastUsedColumn()
    {
        TRig& r = Rig();
        // This sheet gives exactly two subjects and two marks for its first pupil.
        r.import->ImportSheet(Fixture("no-star.ods"));
        QCOMPARE(r.session.Subjects, QStringList({"Історія", "Фізика"}));
        QCOMPARE(r.session.Pupils.at(0).Marks, QStringList({"8", "9"}));
    }

    void stopDuringTheImportKeepsWhatWasRead()
    {
        TRig& r = Rig();
        // The user presses the wait panel's button once the second graduate is listed.
        connect(&r.session, &TSession::pupilAdded, this, [&r] {
            // The size check clicks once, when the second pupil arrives, and only while the panel
            // is visible.
            if (r.session.Pupils.size() == 2 && r.Wait().isVisible()) {
                QTest::mouseClick(r.Wait().btnStop, Qt::LeftButton);
            }
        });
        r.import->ImportSheet(Fixture("group.ods"));
        // The two pupils read before the stop stay in the session, the stop flag is cleared
        // afterwards, and the shell still moves to Print.
        QCOMPARE(int(r.session.Pupils.size()), 2);
        QVERIFY(!r.Wait().StopRequested);
        QCOMPARE(r.shell.Page, TShell::TPage::Print);
    }

    void stopBeforeReadingLeavesTheListAlone()
    {
        TRig& r = Rig();
        r.import->ImportSheet(Fixture("group.xls"));
        r.shell.SetActivePage(TShell::TPage::Data);
        r.Wait().StopRequested = true; // pressed earlier, read by nobody
        // Because the flag is already set, the import stops before reading anything. Pupils,
        // subjects, page and imported file name all stay from the first import, and the flag is
        // cleared.
        r.import->ImportSheet(Fixture("marks32.xls"));
        QCOMPARE(int(r.session.Pupils.size()), 3);
        QCOMPARE(r.session.Subjects.size(), 5);
        QCOMPARE(r.shell.Page, TShell::TPage::Data);
        QVERIFY(!r.Wait().StopRequested);
        QCOMPARE(r.session.ImportedSheetFile, Fixture("group.xls"));
    }

    void unreadableWorkbookSaysWhyAndKeepsTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        // Three failures: no file at all (a null array writes nothing), plain text under a
        // workbook extension, and eight fixed bytes followed by 700 'z' bytes.
        QTest::newRow("missing") << "missing.xls" << QByteArray();
        QTest::newRow("not a workbook") << "notes.xlsx" << QByteArray("просто текст");
        QTest::newRow("damaged") << "cut.xls"
                                 << QByteArray::fromHex("D0CF11E0A1B11AE1").append(QByteArray(700, 'z'));
    }
    void unreadableWorkbookSaysWhyAndKeepsTheList()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        TRig& r = Rig();
        r.import->ImportSheet(Fixture("group.xlsx"));
        // Moving to the Maket page and saving the title first lets the case show that a failed
        // import changes neither.
        r.shell.SetActivePage(TShell::TPage::Maket);
        const QString title = MainCaption(r.session.BlankLayout.BlankFileName, r.session.ImportedSheetFile);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The missing row carries a null QByteArray, so no file is written; the file closes when f
        // leaves the block, before the import reads it.
        if (!data.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        r.import->ImportSheet(path);
        QCOMPARE(int(Prompts().Messages.size()), 1);
        const TScriptedPrompt::Shown& shown = Prompts().Messages[0];
        QCOMPARE(shown.icon, TPrompt::Icon::Error);
        // The message shows the path with native separators, so the check converts the path the
        // same way.
        QVERIFY2(shown.text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.text));
        QVERIFY(shown.text.startsWith(QStringLiteral("Не вдалося імпортувати оціночну відомість")));
        QCOMPARE(int(r.session.Pupils.size()), 3);
        QCOMPARE(r.session.Selected(), 0);
        QCOMPARE(r.shell.Page, TShell::TPage::Maket);
        QCOMPARE(r.session.ImportedSheetFile, Fixture("group.xlsx"));
        QCOMPARE(MainCaption(r.session.BlankLayout.BlankFileName, r.session.ImportedSheetFile), title);
        QVERIFY(!r.Wait().isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Names, genders and text marks given by formulas import alike from every format.
    void formulaSheetsImportAlike_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "formulas.xls";
        QTest::newRow("xlsx") << "formulas.xlsx";
        QTest::newRow("ods") << "formulas.ods";
    }
    void formulaSheetsImportAlike()
    {
        QFETCH(QString, file);
        TRig& r = Rig();
        r.import->ImportSheet(Fixture(file));
        QVERIFY(Prompts().Messages.empty());
        QCOMPARE(Names(r.session), QStringList({"Петренко Марія Іванівна", "Гончар Богдан Олегович",
                                                "Лисенко Оксана Петрівна", "Мороз Тарас Андрійович"}));
        QStringList genders;
        for (const TPupil& p : r.session.Pupils) {
            genders << p.Gender;
        }
        QCOMPARE(genders, QStringList({"ж", "ч", "ж", "ч"}));
        QCOMPARE(r.session.Pupils.front().Marks, QStringList({"10", "зв", "12"}));
        QCOMPARE(r.session.Pupils.back().Marks, QStringList({"зарах.", "8", "9"}));
    }

    // A sheet past the limits is refused by the import and by the command line alike.
    void sheetsPastTheLimitsAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // Each row pairs an oversized fixture with a phrase that must appear both in the dialog
        // text and on the command line's standard error.
        QTest::newRow("graduates") << "many-graduates.ods"
                                   << "понад 10000 випускників";
        QTest::newRow("subjects") << "many-subjects.ods"
                                  << "понад 300 предметів";
        QTest::newRow("nesting") << "deep-shared-string.xlsx"
                                 << "вкладено глибше";
        QTest::newRow("cell text") << "many-spaces.ods"
                                   << "завеликий текст клітинки";
    }
    void sheetsPastTheLimitsAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TRig& r = Rig();
        // A good import comes first, so the refused sheet can be seen to leave the earlier list
        // and file name in place.
        r.import->ImportSheet(Fixture("group.xls"));
        r.import->ImportSheet(Fixture(file));
        QCOMPARE(int(Prompts().Messages.size()), 1);
        const QString text = Prompts().Messages[0].text;
        QVERIFY2(text.contains(reason) && text.contains(QDir::toNativeSeparators(Fixture(file))),
                 qPrintable(text));
        QCOMPARE(int(r.session.Pupils.size()), 3); // the previous list stays
        QCOMPARE(r.session.ImportedSheetFile, Fixture("group.xls"));

        // The same fixture through the command line must exit with code 1 and give the same
        // reason.
        const auto [code, err] = ExportPdf(Fixture(file));
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(reason), qPrintable(err));
    }

    void importCommandAsksForTheFile()
    {
        TRig& r = Rig();
        QAction* command = r.shell.Actions->acImportFromExcel;
        QVERIFY(command->isEnabled());
        // An empty file name answers the file dialog as a cancel: nothing is imported and the page
        // stays Data. The next entry answers the second trigger.
        Prompts().FileNames = {QString()}; // cancelled
        command->trigger();
        QVERIFY(r.session.Pupils.empty());
        QCOMPARE(r.shell.Page, TShell::TPage::Data);
        Prompts().FileNames = {Fixture("group.xls")};
        command->trigger();
        QCOMPARE(int(r.session.Pupils.size()), 3);
        QCOMPARE(r.shell.Page, TShell::TPage::Print);
    }

    void exampleSheetShipsBesideTheProgram()
    {
        TRig& r = Rig();
        // ExampleSheet gives the workbook that sits beside the program; it must import with no
        // message.
        r.import->ImportSheet(ExampleSheet());
        QVERIFY(Prompts().Messages.empty());
        QCOMPARE(int(r.session.Pupils.size()), 12);
        QVERIFY(r.session.Subjects.contains(QStringLiteral("Фізика*і астрономія")));
        int female = 0;
        QSet<QString> marks;
        for (const TPupil& p : r.session.Pupils) {
            // Gender is compared in lower case, so both cases count. A count strictly between 0
            // and 12 means both genders occur.
            female += p.Gender.toLower() == QStringLiteral("ж");
            for (const QString& mark : p.Marks) {
                marks.insert(mark);
            }
        }
        QVERIFY(female > 0 && female < 12);
        // Every mark the dictionary knows appears in the example.
        QVERIFY(!r.session.MarkWords.isEmpty());
        for (const QString& entry : r.session.MarkWords) {
            // Each MarkWords entry is split at its first '='; the part before it must occur as a
            // mark of some pupil.
            QVERIFY2(marks.contains(entry.section('=', 0, 0)), qPrintable(entry));
        }
    }

    void templateOpensWithTheDesktop()
    {
        TRig& r = Rig();
        QAction* command = r.shell.Actions->acOpenTemplate;
        // The program looks beside its executable: here the test's.
        QVERIFY(command->isEnabled());
        // No template sits beside the test executable yet, so triggering gives one message and
        // opens no URL.
        command->trigger();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].text, QStringLiteral("Файл шаблону не знайдений!"));
        QVERIFY(Prompts().Opened.isEmpty());

        // The template is copied from one level above the application folder to the place the
        // command looks, so the second trigger finds it.
        const QString templatePath = ExeDir() + TImportController::TemplateFileName;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/../" + TImportController::TemplateFileName,
                            templatePath));
        Prompts().Messages.clear();
        command->trigger();
        QCOMPARE(Prompts().Opened, QList<QUrl>({QUrl::fromLocalFile(templatePath)}));
        QVERIFY(Prompts().Messages.empty());

        // With OpenSucceeds false the scripted open fails. It is set back and the copy removed
        // before the checks, because a failing QCOMPARE returns at once and would leave both for
        // later cases.
        Prompts().OpenSucceeds = false;
        command->trigger();
        Prompts().OpenSucceeds = true;
        QFile::remove(templatePath);
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].text, QStringLiteral("Не вдалося відкрити шаблон!"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test;
// the moc include supplies the meta-object for the class declared in this .cpp.
QTEST_MAIN(TestImport)
#include "tst_Import.moc"

/*
 * Tests how the main window takes in files from outside: files dropped on the preview, file names
 * given to the program, and files handed over by a later start through a local socket. Each test
 * gets a fresh, shown window with automatic update checks turned off. A scripted prompt records
 * every message, and it must have no unanswered prompts left at cleanup. Layouts and text files
 * are written into one temporary folder that all tests share. Results are read back from the
 * window's session (imported sheet path, layout file name), from its pupils list and from its
 * title.
 */
#include "ui/shell/MainF.h"
#include "ui/shell/DropHandler.h"
#include "core/output/CommandLine.h"
#include "ui/base/Actions.h"
#include "ui/base/SingleInstance.h"
#include "ui/base/WaitPanel.h"
#include "ui/data/ImportController.h"
#include "ui/preview/PreviewController.h"
#include "ui/update/UpdateController.h"
#include "ui/preview/PreviewPanel.h"
#include "core/base/IniFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLocalSocket>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <future>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// The exact error text that the scripted prompt must record as the only message when the first
// dropped file is refused.
const QString Refusal = QStringLiteral("Це не файл Excel та не файл налаштуваннь макету бланка");

QString Fixture(const QString& name)
{
    // Joins the build-defined fixtures folder with the name, so the macro must expand to a string
    // literal.
    return QStringLiteral(DUDAVAVO_FIXTURES "/") + name;
}

} // namespace

class TestDroppedFiles : public QObject {
    Q_OBJECT
private:
    // Prompts() reaches the scripted prompt through this guard with a double dereference, so the
    // guard has to exist before init resets the script; both guards live from initTestCase to the
    // end of the run.
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    // Recreated in init and destroyed in cleanup, so no test sees another test's session or title.
    std::unique_ptr<TMainF> m_main;
    // Shared by all tests; files written by earlier tests stay, and the writers simply overwrite
    // the same names.
    QTemporaryDir m_dir;

    TMainF& Main() { return *m_main; }
    TScriptedPrompt& Prompts() { return **m_prompt; }

    // The update check is switched off and its timer stopped right after show, so no update work
    // runs during a test; droppedLayoutOpensLikeTheOpenCommand builds a second window the same
    // way.
    std::unique_ptr<TMainF> NewWindow()
    {
        auto w = std::make_unique<TMainF>();
        w->show();
        w->cbAutoCheckUpdate->setChecked(false);
        w->Updates->UpdateTimer->stop();
        return w;
    }

    // Drags the files over the preview and drops them there, as a file manager does;
    // the events travel up to the window as Qt delivers them.
    bool Drop(TMainF& w, const QStringList& paths)
    {
        // The events only point at this mime data, so both events are sent before it goes out of
        // scope.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths) {
            urls << QUrl::fromLocalFile(p);
        }
        data.setUrls(urls);
        // The preview panel's centre is the target, as a user would drop onto the page.
        QWidget* target = w.Preview->PanelPreview;
        const QPoint pos = target->rect().center();
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused drag-enter, as in notWhileBusy, returns false without sending a drop, so
        // callers can tell a refused drag from a processed drop.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The drop is handled once the drag has returned.
        for (int i = 0; i < 3; ++i) {
            // Three passes of the event loop run the work the drop handler queued before the test
            // reads the session.
            QCoreApplication::processEvents();
        }
        // dropped() expects true even for refused files, so acceptance means the window took the
        // drop, not that anything was imported.
        return drop.isAccepted();
    }

    // Returns an empty path if opening fails or the write is short; the file is closed when QFile
    // goes out of scope.
    QString WriteFile(const QString& name, const QByteArray& data)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            return QString();
        }
        return f.fileName();
    }

    // Two values, SeriaLine X = 44 and Fio1Line Y = "70.5", are later read back to prove that this
    // file's layout was loaded, with 70.5 compared as a number.
    QString WriteLayout(const QString& name)
    {
        IniFile ini;
        ini.WriteInteger("SeriaLine", "X", 44);
        ini.WriteString("Fio1Line", "Y", "70.5");
        const QString path = m_dir.filePath(name);
        return ini.Save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The default locale is set before any window is built, so every window created afterwards
        // starts with it.
        QLocale::setDefault(PointLocale());
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
        QVERIFY(m_dir.isValid());
        // A folder whose name ends in .xls, for the "folder" row: dropping it must import nothing
        // and show no message.
        QVERIFY(QDir(m_dir.path()).mkdir("folder.xls"));
    }

    void init()
    {
        // A fresh script per test keeps one test's recorded messages and queued answers from
        // leaking into the next.
        Prompts() = TScriptedPrompt();
        m_main = NewWindow();
        // The drag events need a shown widget with real geometry to hit.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // Destroying the window before the check means prompts raised during teardown are counted
        // too.
        m_main.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void typeDescriptions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("excel");
        QTest::addColumn<bool>("openDocument");
        // The xls, xlsx and .xlt rows must be recognised as Excel; ods is not Excel but an
        // OpenDocument spreadsheet; the Python script is neither.
        QTest::newRow("xls") << Fixture("group.xls") << true << false;
        QTest::newRow("xlsx") << Fixture("group.xlsx") << true << false;
        QTest::newRow("xlt template")
            << QDir(QStringLiteral(DUDAVAVO_SOURCE "/resources")).filePath("Шаблон вiдомостi.xlt") << true
            << false;
        QTest::newRow("ods") << Fixture("group.ods") << false << true;
        QTest::newRow("make_fixtures.py") << Fixture("make_fixtures.py") << false << false;
    }

    void typeDescriptions()
    {
        QFETCH(QString, path);
        QFETCH(bool, excel);
        QFETCH(bool, openDocument);
        QVERIFY(QFile::exists(path));
        // Excel is detected by a substring of the type name, so this row depends on the type
        // descriptions installed on the machine.
        QCOMPARE(GetShellTypeName(path).contains("Microsoft Excel"), excel);
        QCOMPARE(IsOpenDocumentSpreadsheet(path), openDocument);
        if (!excel) {
            QVERIFY(!GetShellTypeName(path).isEmpty()); // the desktop's own description
        }
    }

    void dropped_data()
    {
        QTest::addColumn<QStringList>("files"); // under the temporary folder unless absolute
        QTest::addColumn<QString>("imported");  // the workbook imported, or ""
        QTest::addColumn<QString>("message");   // the one message shown, or ""
        const QString xls = Fixture("group.xls");
        QTest::newRow("xls") << QStringList{xls} << xls << "";
        QTest::newRow("xlsx") << QStringList{Fixture("group.xlsx")} << Fixture("group.xlsx") << "";
        QTest::newRow("ods") << QStringList{Fixture("group.ods")} << Fixture("group.ods") << "";
        // Only the first file counts: a workbook first is imported, and the layout and text file
        // after it are neither opened nor reported.
        QTest::newRow("three files, the first a workbook")
            << QStringList{xls, "layout.blf", "note.txt"} << xls << "";
        // A text file first gives the refusal, even though a workbook follows it.
        QTest::newRow("three files, the first refused")
            << QStringList{"note.txt", xls, "layout.blf"} << "" << Refusal;
        // A folder and a file that no longer exists are both passed over silently: no import and
        // no message.
        QTest::newRow("folder") << QStringList{"folder.xls"} << ""
                                << "";
        QTest::newRow("gone before the drop") << QStringList{"missing.xls"} << ""
                                              << "";
        // A file holding a layout is still refused when its name ends in .BLF, ends in .blf.txt,
        // or is just "blf"; the name must end in lowercase ".blf".
        QTest::newRow("capital BLF") << QStringList{"layout.BLF"} << "" << Refusal;
        QTest::newRow("x.blf.txt") << QStringList{"x.blf.txt"} << "" << Refusal;
        QTest::newRow("text") << QStringList{"note.txt"} << "" << Refusal;
        QTest::newRow("no extension") << QStringList{"blf"} << "" << Refusal;
    }

    void dropped()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, imported);
        QFETCH(QString, message);
        // Every row writes all candidate files so that any row can name them; relative names are
        // then made absolute under the temporary folder.
        WriteLayout("layout.blf");
        WriteLayout("layout.BLF");
        WriteLayout("x.blf.txt");
        WriteLayout("blf");
        WriteFile("note.txt", "Not a workbook\n");
        for (QString& f : files) {
            if (QFileInfo(f).isRelative()) {
                f = m_dir.filePath(f);
            }
        }
        TMainF& m = Main();
        const QString title = m.windowTitle();
        QVERIFY(Drop(m, files));

        // Exactly one message, the refusal, or none at all.
        QCOMPARE(Prompts().MessageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(Prompts().Messages.front().icon, TPrompt::Icon::Error);
        }
        QCOMPARE(m.Session.ImportedSheetFile, imported);
        // A non-empty pupils list stands for a successful import.
        QCOMPARE(m.lbPupils->count() > 0, !imported.isEmpty());
        // Nothing here opened a layout.
        QVERIFY(m.Session.BlankLayout.BlankFileName.isEmpty());
        if (imported.isEmpty()) {
            // When nothing was imported, the title must not change either.
            QCOMPARE(m.windowTitle(), title);
        }
    }

    // "dudavavo FILE" (and "Open with"): files alone open in the window, any option runs the command line.
    void filesAloneOpenTheWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("nothing") << QStringList{} << false;
        QTest::newRow("a sheet") << QStringList{"group.xlsx"} << false;
        QTest::newRow("a layout with a blank in its name") << QStringList{"мій макет.blf"} << false;
        QTest::newRow("export") << QStringList{"--export-pdf", "a.pdf", "group.xlsx"} << true;
        QTest::newRow("check") << QStringList{"--check", "group.xlsx"} << true;
        QTest::newRow("help") << QStringList{"-h"} << true;
    }
    void filesAloneOpenTheWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, commandLine);
        // Any option, even -h alone, means a command-line run; no arguments, or only file names
        // (including one with a space), open the window.
        QCOMPARE(IsCommandLineRun(args), commandLine);
    }

    // A file given to the program is handled exactly as the same file dropped, relative
    // names taken from the working folder, after the settings' own layout was read.
    void givenFilesAreHandledAsDropped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("workbook") << "group.xlsx" << true;
        QTest::newRow("layout") << "школа.blf" << false;
    }
    void givenFilesAreHandledAsDropped()
    {
        QFETCH(QString, file);
        QFETCH(bool, sheet);
        // The copy fails when an earlier row already placed the file, so it is enough that the
        // file exists.
        QVERIFY(QFile::copy(Fixture("group.xlsx"), m_dir.filePath("group.xlsx")) || QFile::exists(m_dir.filePath("group.xlsx")));
        const QString layout = WriteLayout("школа.blf");
        QVERIFY(!layout.isEmpty());
        const QString before = QDir::currentPath();
        // The working folder is changed so that the relative name resolves under the temporary
        // folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        TMainF& m = Main();
        m.OpenGivenFiles({file});
        // It is restored before the event loop runs, so the later import finds the file only if
        // OpenGivenFiles resolved the relative name when it was called.
        QDir::setCurrent(before);
        QVERIFY(m.Session.ImportedSheetFile.isEmpty()); // not before the window is back in its loop
        // Waits for either outcome; the row decides which one is checked.
        QTRY_VERIFY(!m.Session.ImportedSheetFile.isEmpty() || !m.Session.BlankLayout.BlankFileName.isEmpty());
        QVERIFY(Prompts().MessageTexts().isEmpty());
        if (sheet) {
            QCOMPARE(m.Session.ImportedSheetFile, m_dir.filePath("group.xlsx"));
            // The group.xlsx fixture holds three pupils.
            QCOMPARE(m.lbPupils->count(), 3);
        } else {
            QCOMPARE(m.Session.BlankLayout.BlankFileName, layout);
            // X = 44 proves that the given file's layout replaced the settings' own.
            QCOMPARE(m.Session.BlankLayout.Line(TLineId::SeriaLine).X(), 44);
        }
    }

    // A later start hands its files to the running window and ends; the window takes
    // them in turn, not while a dialog is open.
    void laterStartHandsFilesToTheRunningWindow()
    {
        const QString layout = WriteLayout("передано.blf");
        // The process id keeps the socket name apart from other test runs on the same machine.
        const QString name = QStringLiteral("dudavavo-test-%1").arg(QCoreApplication::applicationPid());
        TSingleInstance running(name);
        QVERIFY(running.Listen());
        TMainF& m = Main();
        // The slot raises the window and passes the files on; it captures m by reference, which
        // stays valid because the window is destroyed only in cleanup, after running.
        connect(&running, &TSingleInstance::filesReceived, &m, [&m](const QStringList& files) {
            m.ShowOnTop();
            m.OpenGivenFiles(files);
        });

        // A modal dialog over the window; files received while it is open must wait until it
        // closes.
        QDialog dialog(&m);
        dialog.setModal(true);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        // The second start blocks while it waits for the answer, as the second process does.
        auto handedOver = std::async(std::launch::async, [&] {
            // SendToRunning blocks on its own thread, so the main thread must keep running events
            // to answer it.
            return TSingleInstance(name).SendToRunning({layout, Fixture("group.xlsx")});
        });
        // wait_for with zero time only polls, so QTRY_VERIFY keeps processing events while the
        // server side answers.
        QTRY_VERIFY(handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(handedOver.get());
        // 600 ms gives the window every chance to open the files too early.
        QTest::qWait(600);
        QVERIFY(m.Session.BlankLayout.BlankFileName != layout); // not under the dialog
        QVERIFY(m.Session.ImportedSheetFile.isEmpty());
        dialog.close();
        // After the dialog closes, both handed files are taken: the workbook is imported and the
        // layout opened.
        QTRY_COMPARE(m.Session.ImportedSheetFile, Fixture("group.xlsx"));
        QCOMPARE(m.Session.BlankLayout.BlankFileName, layout);
        QCOMPARE(m.lbPupils->count(), 3);
        QVERIFY(Prompts().MessageTexts().isEmpty());
    }

    void handOverWithoutARunningWindow()
    {
        const QString name = QStringLiteral("dudavavo-test-none-%1").arg(QCoreApplication::applicationPid());
        // With nothing listening under the name, SendToRunning reports failure instead of
        // blocking.
        QVERIFY(!TSingleInstance(name).SendToRunning({Fixture("group.xlsx")}, 500));
#ifdef Q_OS_LINUX
        // What a crashed window leaves at the name is taken over, not a reason to fail.
        QFile stale(QDir::temp().filePath(name));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        TSingleInstance next(name);
        QVERIFY(next.Listen());
        QVERIFY(next.IsListening());
#endif
    }

    // Requests that are not a later start's are dropped without opening anything.
    void foreignRequestsAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("another protocol") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        // Relative paths are refused, even when the rest of the request looks like a real one.
        QTest::newRow("relative paths") << QByteArray("dudavavo-open 1\ngroup.xlsx\n../x.blf\n\n");
        // More than 100000 bytes after the header.
        QTest::newRow("too long") << (QByteArray("dudavavo-open 1\n/") + QByteArray(100000, 'a'));
    }
    void foreignRequestsAreIgnored()
    {
        QFETCH(QByteArray, request);
        const QString name = QStringLiteral("dudavavo-test-foreign-%1").arg(QCoreApplication::applicationPid());
        TSingleInstance running(name);
        QVERIFY(running.Listen());
        int received = 0;
        connect(&running, &TSingleInstance::filesReceived, this, [&received] { ++received; });
        QLocalSocket socket;
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected(1000));
        socket.write(request);
        // Waits until everything is written, then 200 ms more so the server has read and judged
        // the request.
        QTRY_VERIFY(socket.bytesToWrite() == 0);
        QTest::qWait(200);
        QCOMPARE(received, 0);
        // And the window still takes a real request afterwards.
        auto handedOver = std::async(std::launch::async, [&] {
            return TSingleInstance(name).SendToRunning({Fixture("group.xlsx")});
        });
        QTRY_VERIFY(handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(handedOver.get());
        // Exactly one signal, from the genuine request.
        QTRY_COMPARE(received, 1);
    }

    void droppedLayoutOpensLikeTheOpenCommand()
    {
        const QString layout = WriteLayout("школа.blf");
        TMainF& dropped = Main();
        QVERIFY(Drop(dropped, {layout}));
        QVERIFY(Prompts().MessageTexts().isEmpty());

        // A second window, sized like the first, opens the same layout through the open command so
        // that everything visible can be compared.
        auto opened = NewWindow();
        QVERIFY(QTest::qWaitForWindowExposed(opened.get()));
        opened->resize(dropped.size());
        // The scripted file dialog answers with the layout's path.
        Prompts().FileNames = {layout};
        opened->Actions->acOpenBlank->trigger();
        QCoreApplication::processEvents();

        QCOMPARE(dropped.Session.BlankLayout.BlankFileName, layout);
        // Both titles end with the layout name, without its extension, in quotes.
        QCOMPARE(dropped.windowTitle(), opened->windowTitle());
        QVERIFY(dropped.windowTitle().endsWith("\"школа\""));
        QCOMPARE(dropped.Session.BlankLayout.Line(TLineId::SeriaLine).X(), 44);
        // The "70.5" written as a string is read back as the number 70.5.
        QCOMPARE(dropped.Session.BlankLayout.Line(TLineId::Fio1Line).Y(), 70.5);
        QCOMPARE(dropped.Actions->acRestoreDefaultBlank->isEnabled(), opened->Actions->acRestoreDefaultBlank->isEnabled());
        // Restoring the default layout becomes possible once a layout file is open.
        QVERIFY(dropped.Actions->acRestoreDefaultBlank->isEnabled());
        // The preview shows the opened layout the same way.
        QTRY_COMPARE(dropped.Preview->PanelPreview->size(), opened->Preview->PanelPreview->size());
        QCOMPARE(dropped.Preview->PanelPreview->grab().toImage(), opened->Preview->PanelPreview->grab().toImage());
    }

    void notWhileBusy()
    {
        // An import or a print shows the wait panel: a drop then is not taken.
        TMainF& m = Main();
        m.WaitPanel->ShowWait(true, "Зачекайте...");
        // While the wait panel shows, the drag-enter is refused, so Drop returns false and nothing
        // is imported.
        QVERIFY(!Drop(m, {Fixture("group.xls")}));
        m.WaitPanel->ShowWait(false);
        QVERIFY(m.Session.ImportedSheetFile.isEmpty());
        // Once the panel is hidden, the same drop imports the workbook.
        QVERIFY(Drop(m, {Fixture("group.xls")}));
        QCOMPARE(m.Session.ImportedSheetFile, Fixture("group.xls"));
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestDroppedFiles)
#include "tst_DroppedFiles.moc"

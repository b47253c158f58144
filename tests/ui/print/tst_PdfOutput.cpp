// PDF files and downloads where writing fails or must not happen: a full disk,
// a read-only file, the evaluation sheet itself; and the permissions of a new PDF.
#include "core/data/Session.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include "ui/base/Actions.h"
#include "ui/print/PrintController.h"
#include "ui/update/HttpClient.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush();
}

// Files other than the filler, hidden ones included: nothing may be left behind.
QStringList Leftovers(const QString& dir, const QString& keep)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral(".filler"));
    names.removeAll(keep);
    return names;
}

const QByteArray OldPdf = QByteArray("%PDF-1.4\n% the supplements saved last time\n").repeated(50);

using TRig = TPrintRig;

} // namespace

class TestPdfOutput : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;

    TScriptedPrompt& Prompts() { return **m_prompt; }

    // A rig with the example sheet (or another) imported.
    std::unique_ptr<TRig> Window(const QString& sheet = ExampleSheet())
    {
        auto rig = std::make_unique<TRig>();
        rig->session.LoadSettings(m_folders->Path(), false); // as the window's start reads them
        rig->shell.Frame.show();
        QString error;
        if (LoadSheet(rig->session, sheet, &error)) {
            rig->actions.UnlockPrinting(); // as the import does
        } else {
            qWarning("%s: %s", qPrintable(sheet), qPrintable(error)); // the commands stay disabled
        }
        return rig;
    }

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
        Prompts().FileNames.clear();
        Prompts().Unanswered = 0;
    }

    void cleanup() { QCOMPARE(Prompts().Unanswered, 0); }

    void exportOntoFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("command line") << false;
        QTest::newRow("window") << true;
    }
    void exportOntoFullDiskKeepsTheOldFile()
    {
        QFETCH(bool, window);
        TFullDisk disk;
        if (!disk.Ready()) {
            QSKIP(qPrintable(disk.Reason()));
        }
        const QString pdf = disk.FilePath(QStringLiteral("додатки.pdf"));
        QVERIFY(WriteAll(pdf, OldPdf));
        disk.Fill();
        QString said;
        if (window) {
            auto rig = Window();
            Prompts().FileNames = {pdf};
            rig->actions.acExportAllPdf->trigger();
            QCOMPARE(int(Prompts().Messages.size()), 1);
            QCOMPARE(Prompts().Messages[0].icon, TPrompt::Icon::Error);
            said = Prompts().Messages[0].text;
        } else {
            const TRun run =
                RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", pdf, FixturePath("group.ods")});
            QCOMPARE(run.code, 1);
            QVERIFY2(!run.out.contains(QStringLiteral("written")), qPrintable(run.out));
            said = run.err;
        }
        QVERIFY2(said.contains(QStringLiteral("«%1»").arg(QDir::toNativeSeparators(pdf))) &&
                     said.contains(QStringLiteral("недостатньо місця")),
                 qPrintable(said));
        QCOMPARE(ReadAll(pdf), OldPdf);
        QCOMPARE(Leftovers(disk.Path(), QStringLiteral("додатки.pdf")), QStringList());
    }

    void refusedTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("says");
        QTest::newRow("read-only file") << "readonly.pdf"
                                        << "лише для читання";
        QTest::newRow("the sheet itself") << "group.ods"
                                          << "файл відомості";
        QTest::newRow("the sheet by a link") << "link.pdf"
                                             << "файл відомості";
        QTest::newRow("the sheet by another path") << "sub/../group.ods"
                                                   << "файл відомості";
    }
    void refusedTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString sheet = dir.filePath("group.ods");
        QVERIFY(QFile::copy(FixturePath("group.ods"), sheet));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(QFile::link(sheet, dir.filePath("link.pdf")));
        const QString readOnly = dir.filePath("readonly.pdf");
        QVERIFY(WriteAll(readOnly, OldPdf));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray sheetBytes = ReadAll(sheet);

        const QString out = dir.filePath(target);
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", out, sheet});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(says) && !run.out.contains("written"), qPrintable(run.err));
        QCOMPARE(ReadAll(sheet), sheetBytes);
        QCOMPARE(ReadAll(readOnly), OldPdf);
        QCOMPARE(QFileInfo(readOnly).permissions() & QFile::WriteOwner, QFile::Permissions());
        QVERIFY(QFileInfo(dir.filePath("link.pdf")).isSymLink());
    }

    void windowRefusesTheSheetItself()
    {
        QTemporaryDir dir;
        const QString sheet = dir.filePath("відомість.xls");
        QVERIFY(QFile::copy(ExampleSheet(), sheet));
        const QByteArray before = ReadAll(sheet);
        auto rig = Window(sheet);
        QCOMPARE(rig->session.ImportedSheetFile, sheet);
        // The dialog gives every name its ".pdf", so the sheet can only be met under another name.
        const QString link = dir.filePath("відомість.pdf");
        QVERIFY(QFile::link(sheet, link));
        Prompts().FileNames = {link};
        rig->actions.acExportPdf->trigger();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QVERIFY2(Prompts().Messages[0].text.contains(QStringLiteral("файл відомості")),
                 qPrintable(Prompts().Messages[0].text));
        QCOMPARE(ReadAll(sheet), before);
    }

    void newPdfPermissionsFollowTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 022") << 0022 << 0644;
        QTest::newRow("umask 027") << 0027 << 0640;
    }
    void newPdfPermissionsFollowTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("new.pdf");
        const mode_t previous = umask(mode_t(mask));
        const TRun run =
            RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", pdf, FixturePath("group.ods")});
        umask(previous);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(pdf).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    void downloadOntoFullDiskKeepsTheOldFile()
    {
        TFullDisk disk;
        if (!disk.Ready()) {
            QSKIP(qPrintable(disk.Reason()));
        }
        TTestHttpServer server;
        server.Routes["/setup.deb"] = {200, QByteArray(64 * 1024, 'u')};
        QVERIFY2(server.Listen(), qPrintable(server.Error));
        const QString file = disk.FilePath("setup.deb");
        const QByteArray old("the package downloaded last time");
        QVERIFY(WriteAll(file, old));
        disk.Fill();
        THttpClient client;
        QString error;
        QVERIFY(!DownloadFile(client, server.BaseUrl() + "setup.deb", file, -1, &error));
        QCOMPARE(ReadAll(file), old);
        QVERIFY2(error.contains(QStringLiteral("недостатньо місця")) && error.contains(file),
                 qPrintable(error + " / " + file));
        QCOMPARE(Leftovers(disk.Path(), QStringLiteral("setup.deb")), QStringList());
        // With room again the same download succeeds.
        disk.Free();
        QVERIFY(DownloadFile(client, server.BaseUrl() + "setup.deb", file));
        QCOMPARE(ReadAll(file), QByteArray(64 * 1024, 'u'));
    }
};

QTEST_MAIN(TestPdfOutput)
#include "tst_PdfOutput.moc"

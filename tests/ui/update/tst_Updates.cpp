#include "ui/update/AboutBox.h"
#include "ui/shell/MainF.h"
#include "ui/base/Actions.h"
#include "ui/base/WaitPanel.h"
#include "ui/data/ImportController.h"
#include "ui/preview/PreviewController.h"
#include "ui/update/UpdateController.h"
#include "support/StandInShell.h"
#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "support/ScriptedPrompt.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include "ui/update/HttpClient.h"
#include "core/update/UpdateInfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// The texts below are the exact messages and questions the controller shows, and the tests compare
// against them literally.
const QString Latest = QStringLiteral("Ви використовуєте саму останню версію програми");
const QString NoCheck = QStringLiteral("Oops! Не можливо перевірити наявність нової версії. ((");
const QString Recommended =
    QStringLiteral("Є доступні оновлення програми! Рекомендується оновити версію!\n\nСкачати?");
const QString CriticalQuestion =
    QStringLiteral("Є доступні ВАЖЛИВІ оновлення програми!\nДля коректного заповнення додатків ВКРАЙ "
                   "НЕОБХІДНО оновити версію!\n\nСкачати?");
const QString Stopped = QStringLiteral("Завантаження зупинено");
const QString DownloadFailed = QStringLiteral("Не вдалося скачати нову версію програми");
const QString SetupName = QStringLiteral("dudavavo-setup-3.2.0.0.exe");

// Builds a descriptor as an INI text with CRLF line ends under the [Rividire] section. An empty
// importance or setup argument omits that line entirely. The default setup name matches SetupName,
// so the installer route in ServeInstaller is the one the descriptor names.
QByteArray Descriptor(const QByteArray& version, const QByteArray& importance = "",
                      const QByteArray& setup = "dudavavo-setup-3.2.0.0.exe")
{
    QByteArray text = "[Rividire]\r\nLastVersion=" + version + "\r\n";
    if (!importance.isEmpty()) {
        text += "Importance=" + importance + "\r\n";
    }
    if (!setup.isEmpty()) {
        text += "SetupFileName=" + setup + "\r\n";
    }
    return text;
}

// The fixed seed makes the bytes the same on every run, so a downloaded file can be compared byte
// for byte with what the server sent.
QByteArray Installer(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char& c : data) {
        c = char(gen.bounded(256));
    }
    return data;
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// What the window showed at one progress event of a transfer.
struct TProgressSeen {
    // Whether the controller considered the installer transfer under way at this event.
    bool Downloading;
    bool WaitShown;
    // The progress bar's maximum and value at the event, used to check that progress rises up to
    // the full size.
    int BarMax;
    int BarValue;
    QString Details;
};

} // namespace

class TestUpdates : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    // The update controller on a session and a stand-in for the window.
    struct TUpdateRig {
        // Declaration order matters: each later initializer reads a member declared above it.
        // Actions and WaitPanel come from Shell, and Updates is built from Session, Actions, Shell
        // and the frame.
        TSession Session;
        TStandInShell Shell;
        TActions* Actions = Shell.Actions;
        TWaitPanel* WaitPanel = Shell.WaitPanel;
        // Created with new and given &Shell.Frame as its last argument; the rig itself never
        // deletes it.
        TUpdateController* Updates = new TUpdateController(Session, *Actions, Shell, &Shell.Frame);
    };
    std::unique_ptr<TUpdateRig> m_rig;
    std::unique_ptr<TMainF> m_main; // only where the window itself takes part
    std::unique_ptr<TTestHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;

    TUpdateRig& Main() { return *m_rig; }
    TMainF& Window()
    {
        // The real window is built only on first use and kept until cleanup.
        if (!m_main) {
            m_main = std::make_unique<TMainF>();
            m_main->show();
            // QVERIFY returns from a void function, so it is wrapped in a lambda here because
            // Window() returns a reference.
            [&] { QVERIFY(QTest::qWaitForWindowExposed(m_main.get())); }();
            // The automatic check is turned off and its timer stopped, so no unplanned request
            // reaches the test server. The window is then pointed at the server like the rig.
            m_main->cbAutoCheckUpdate->setChecked(false);
            m_main->Updates->UpdateTimer->stop();
            PointAt(*m_main->Updates, m_server->BaseUrl());
        }
        return *m_main;
    }
    TScriptedPrompt& Prompts() { return **m_prompt; }
    // The controller keeps its copy of the last downloaded descriptor under this name in the app
    // data folder.
    QString DescriptorCopy() const { return AppDataDir() + QStringLiteral("last_versions.ini"); }

    static void PointAt(TUpdateController& updates, const QString& base)
    {
        // The site links are copied, changed and set back through SetSiteLinks, so only the site
        // URL differs from the controller's current links.
        TSiteLinks links = updates.SiteLinks;
        links.ProgramSiteUrl = base;
        updates.SetSiteLinks(links);
    }
    void PointAt(const QString& base) { PointAt(*Main().Updates, base); }

    // The descriptor names a newer installer, served in chunks.
    void ServeInstaller(const QByteArray& body, int chunk, int delayMs, qint64 dropAfter = -1)
    {
        m_server->Routes["/last_versions.ini"].Body = Descriptor("3.2.0.0");
        TTestHttpServer::Route& r = m_server->Routes["/downloads/" + SetupName];
        r.Body = body;
        r.ChunkSize = chunk;
        r.ChunkDelayMs = delayMs;
        // A DropAfter of -1 is the default used by tests that want the whole body served.
        r.DropAfter = dropAfter;
    }

    // Calls what on the first progress event of the installer's transfer.
    void OnFirstProgress(TUpdateController& updates, std::function<void()> what)
    {
        // The shared flag lives as long as the connection and makes what run only once, even
        // though every later Work signal still reaches the lambda.
        auto done = std::make_shared<bool>(false);
        connect(updates.HttpClient, &THttpClient::Work, this, [&updates, done, what] {
            // Work events from the descriptor fetch come before Downloading is set, so they are
            // ignored here.
            if (updates.Downloading && !*done) {
                *done = true;
                what();
            }
        });
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The point locale makes speeds in the progress line use a decimal point, which the
        // pattern in downloadShowsProgress expects.
        QLocale::setDefault(PointLocale());
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void init()
    {
        // Each test starts with an empty script and no descriptor copy, so earlier tests leave no
        // answers or cached version behind.
        Prompts() = TScriptedPrompt();
        QFile::remove(DescriptorCopy());
        m_dir = std::make_unique<QTemporaryDir>();
        m_rig = std::make_unique<TUpdateRig>();
        m_rig->Shell.Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_rig->Shell.Frame));
        // No automatic check gets in the way unless a test asks for one.
        m_rig->Session.AutoCheckUpdate = false;
        m_rig->Updates->UpdateTimer->stop();
        m_server = std::make_unique<TTestHttpServer>();
        // Listen failing stops the test with the server's own error text.
        QVERIFY2(m_server->Listen(), qPrintable(m_server->Error));
        PointAt(m_server->BaseUrl());
    }

    void cleanup()
    {
        // The window and the rig are destroyed before the server, and the prompt check comes last,
        // so prompts raised while shutting down are counted.
        m_main.reset();
        m_rig.reset();
        m_server.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void testsNeverReachTheRealSite()
    {
        // The build writes site.ini beside the test programs; the window reads it at start.
        QCOMPARE(TSiteLinks::Load(ExeDir()).ProgramSiteUrl, QStringLiteral("http://127.0.0.1:9/"));
        // A folder without site.ini, such as the fresh temporary one, yields the default links.
        QCOMPARE(TSiteLinks::Load(m_dir->path()).ProgramSiteUrl, TSiteLinks().ProgramSiteUrl);
    }

    void versionsCompareByParts_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("newer");
        // The rows treat the program's own version as 3.1.0.0. Parts are compared as numbers, so
        // 3.10 beats 3.2, and a missing trailing part counts as equal rather than newer.
        QTest::newRow("equal") << "3.1.0.0" << false;
        QTest::newRow("last part") << "3.1.0.1" << true;
        QTest::newRow("minor") << "3.2.0.0" << true;
        QTest::newRow("two-digit minor") << "3.10.0.0" << true;
        QTest::newRow("two-digit major") << "10.0.0.0" << true;
        QTest::newRow("older") << "3.0.9.9" << false;
        QTest::newRow("much older") << "2.99.0.0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("shorter, same") << "3.1" << false;
        QTest::newRow("longer") << "3.1.0.0.1" << true;
        // Blanks around the candidate are ignored before comparing.
        QTest::newRow("blanks around") << " 3.1.0.1 " << true;
    }

    void versionsCompareByParts()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, newer);
        QCOMPARE(IsNewerVersion(candidate, ProgramVersion), newer);
    }

    void setupNameCannotLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local");
        QTest::newRow("plain") << "setup.exe"
                               << "setup.exe";
        // Only the last path component is kept, so a name can never lead outside the chosen
        // folder.
        QTest::newRow("up and out") << "../../.bashrc"
                                    << ".bashrc";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "passwd";
        // Backslashes count as separators as well as forward slashes.
        QTest::newRow("backslashes") << "..\\..\\setup.exe"
                                     << "setup.exe";
    }

    void setupNameCannotLeaveTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        QCOMPARE(SafeSetupFileName(name), local);
    }

    void transferLine_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("barMax");
        QTest::addColumn<double>("avgBefore");
        QTest::addColumn<double>("avgAfter");
        QTest::addColumn<QString>("line");
        // 256 KB in 2 s is 128 KB/s, blended with 0: 64; 768 KB left at 64 KB/s: 12 s.
        QTest::newRow("first event") << 2000 << qint64(262144) << qint64(1048576) << 0.0 << 64.0
                                     << "Средняя скорость 64,0 КБ/с; Осталось  0: 0:12";
        // 512 KB in 4 s is 128, blended with 64: 96; 512 KB left: 5.33 s.
        QTest::newRow("blended") << 4000 << qint64(524288) << qint64(1048576) << 64.0 << 96.0
                                 << "Средняя скорость 96,0 КБ/с; Осталось  0: 0: 5";
        // Just under 4,194,303 KB remain at 0.5 KB/s, which is 8,388,605 whole seconds. That reads
        // 2330 h 10 min 5 s, so hours are not wrapped at 24 and leftover fractions are truncated.
        QTest::newRow("hours") << 1000 << qint64(1024) << qint64(4294967295) << 0.0 << 0.5
                               << "Средняя скорость 0,5 КБ/с; Осталось 2330:10: 5";
        // Size not announced: the bar's old maximum is long passed, nothing is left to wait for.
        QTest::newRow("size unknown") << 2000 << qint64(262144) << qint64(100) << 0.0 << 64.0
                                      << "Средняя скорость 64,0 КБ/с; Осталось  0: 0: 0";
        // With no time passed the speed stays 0 and the remaining-time part is left out, so the
        // line ends after the semicolon.
        QTest::newRow("no time yet") << 0 << qint64(4096) << qint64(1048576) << 0.0 << 0.0
                                     << "Средняя скорость 0,0 КБ/с; ";
        // 4,096,000 bytes in 1 s is 4000 KB/s, and blended with 2000 gives 3000. The remaining
        // 4000 KB at that speed take 1.33 s, shown as 1. The speed carries no thousands separator
        // even in the comma locale.
        QTest::newRow("thousands unseparated") << 1000 << qint64(4096000) << qint64(8192000) << 2000.0
                                               << 3000.0 << "Средняя скорость 3000,0 КБ/с; Осталось  0: 0: 1";
    }

    void transferLine()
    {
        QFETCH(int, elapsedMs);
        QFETCH(qint64, bytes);
        QFETCH(qint64, barMax);
        QFETCH(double, avgBefore);
        QFETCH(double, avgAfter);
        QFETCH(QString, line);
        TTransferMeter meter;
        // A fixed start time keeps the elapsed time exact, so the expected lines do not depend on
        // the clock.
        const QDateTime start(QDate(2026, 12, 12), QTime(10, 0));
        // Begin resets the average speed, so the row's starting average is set afterwards.
        meter.Begin(start);
        QCOMPARE(meter.AvgSpeed, 0.0);
        meter.AvgSpeed = avgBefore;
        // The comma locale gives the decimal commas in the expected lines.
        QCOMPARE(meter.Progress(bytes, barMax, start.addMSecs(elapsedMs), CommaLocale()), line);
        QCOMPARE(meter.AvgSpeed, avgAfter);
        // End resets the average as well, so the next transfer starts from 0.
        meter.End();
        QCOMPARE(meter.AvgSpeed, 0.0);
    }

    void checkAnswers_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QString>("message");  // empty: none shown
        QTest::newRow("newer") << Descriptor("3.2.0.0") << Recommended << "";
        QTest::newRow("critical") << Descriptor("3.1.0.1", "Critical") << CriticalQuestion << "";
        // Importance is matched case-sensitively: only "Critical" brings the urgent question.
        QTest::newRow("critical in lower case") << Descriptor("3.1.0.1", "critical") << Recommended << "";
        QTest::newRow("3.10.0.0") << Descriptor("3.10.0.0") << Recommended << "";
        QTest::newRow("10.0.0.0") << Descriptor("10.0.0.0") << Recommended << "";
        QTest::newRow("equal") << Descriptor("3.1.0.0") << "" << Latest;
        // Importance is ignored unless the version is newer.
        QTest::newRow("older") << Descriptor("3.0.9.9", "Critical") << "" << Latest;
        QTest::newRow("no LastVersion")
            << QByteArray("[Rividire]\r\nSetupFileName=a.exe\r\n") << "" << Latest;
        QTest::newRow("no section") << QByteArray("[Other]\r\nLastVersion=9.0.0.0\r\n") << "" << Latest;
        // A newer version without an installer name is treated as nothing to offer.
        QTest::newRow("no SetupFileName") << Descriptor("3.2.0.0", "Critical", "") << "" << Latest;
        // The explicit length keeps the embedded zero bytes in the descriptor body.
        QTest::newRow("not an ini file") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16) << "" << Latest;
    }

    void checkAnswers()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, question);
        QFETCH(QString, message);
        TUpdateRig& m = Main();
        m_server->Routes["/last_versions.ini"].Body = descriptor;
        // The page starts on Data, so a switch to Help can be seen.
        m.Shell.Page = TShell::TPage::Data;
        if (!question.isEmpty()) {
            // The question is answered No, so the check ends without downloading.
            Prompts().Answers = {TPrompt::Answer::No};
        }
        m.Actions->acCheckUpdate->trigger();

        QCOMPARE(m_server->Requests, QStringList{"/last_versions.ini"});
        // The descriptor is stored byte for byte whatever its content, even when it is not a valid
        // INI file.
        QCOMPARE(ReadAll(DescriptorCopy()), descriptor);
        QCOMPARE(Prompts().Questions, question.isEmpty() ? QStringList() : QStringList{question});
        QCOMPARE(Prompts().MessageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A newer version brings the help page forward, where the update commands are.
        QCOMPARE(m.Shell.Page == TShell::TPage::Help, !question.isEmpty());
        // After the check the wait panel is hidden and the command is enabled again, whatever the
        // outcome.
        QVERIFY(!m.WaitPanel->isVisible());
        QVERIFY(m.Actions->acCheckUpdate->isEnabled());
    }

    void fetchFailures_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("silent");
        for (const bool silent : {false, true}) {
            const char* mode = silent ? "silent" : "manual";
            QTest::addRow("%s, unreachable", mode) << "unreachable" << silent;
            QTest::addRow("%s, not found", mode) << "404" << silent;
            QTest::addRow("%s, server error", mode) << "500" << silent;
            QTest::addRow("%s, cut short", mode) << "cut" << silent;
            // Each failure kind is run both as a manual and as a silent check.
            QTest::addRow("%s, endless answer", mode) << "huge" << silent;
        }
    }

    void fetchFailures()
    {
        QFETCH(QString, site);
        QFETCH(bool, silent);
        const QByteArray older = Descriptor("3.0.0.0");
        // An older descriptor copy is written first, to show that a failed fetch does not
        // overwrite it.
        QVERIFY(WriteAll(DescriptorCopy(), older));
        if (site == "unreachable") {
            PointAt(UnreachableUrl());
        } else if (site == "huge") {
            // More than 4 MiB of filler after a valid descriptor. The test expects the check to
            // treat this answer as a failure.
            m_server->Routes["/last_versions.ini"].Body = Descriptor("3.2.0.0") + QByteArray(4 << 20, ';');
            m_server->Routes["/last_versions.ini"].ChunkSize = 16384;
        } else if (site == "cut") {
            m_server->Routes["/last_versions.ini"].Body = Descriptor("3.2.0.0");
            // The connection closes after 20 bytes, partway through the descriptor.
            m_server->Routes["/last_versions.ini"].DropAfter = 20;
        } else {
            // For the "404" and "500" rows the name itself is the HTTP status sent.
            m_server->Routes["/last_versions.ini"].Status = site.toInt();
            m_server->Routes["/last_versions.ini"].Body = Descriptor("3.2.0.0");
        }
        Main().Updates->RunUpdateCheck(silent);

        // A silent check shows nothing on failure, while a manual one shows one error message.
        QCOMPARE(Prompts().MessageTexts(), silent ? QStringList() : QStringList{NoCheck});
        if (!silent) {
            QCOMPARE(Prompts().Messages.front().icon, TPrompt::Icon::Error);
        }
        QVERIFY(Prompts().Questions.isEmpty());
        // The descriptor kept from an earlier check is left as it was, and nothing is left beside it.
        QCOMPARE(ReadAll(DescriptorCopy()), older);
        // The listing includes hidden files, so a partly written temporary copy left beside the
        // descriptor would also fail this.
        QCOMPARE(QDir(AppDataDir()).entryList({"last_versions*"}, QDir::Files | QDir::Hidden),
                 QStringList{"last_versions.ini"});
    }

    void downloadShowsProgress()
    {
        // The real window, for its screenshot with the download under way.
        TMainF& m = Window();
        const QByteArray body = Installer(1048576);
        // 1 MiB in 64 KB chunks is 16 chunks with 15 ms between them, enough progress events for
        // the checks below.
        ServeInstaller(body, 65536, 15);
        const QString target = m_dir->filePath("setup.exe");
        Prompts().Answers = {TPrompt::Answer::Yes};
        Prompts().FileNames = {target};
        QList<TProgressSeen> seen;
        connect(m.Updates->HttpClient, &THttpClient::Work, this, [&] {
            seen << TProgressSeen{m.Updates->Downloading, m.WaitPanel->isVisible(), m.WaitPanel->sProgressBar->maximum(),
                                  m.WaitPanel->sProgressBar->value(), m.WaitPanel->lblDownloadDetailes->text()};
            // The screenshot is taken at the event where exactly half the installer has arrived.
            if (m.Updates->Downloading && m.WaitPanel->sProgressBar->value() == body.size() / 2) {
                QVERIFY(m.grab().save(OutputDir() + "/update-download.png"));
            }
        });
        m.Actions->acCheckUpdate->trigger();

        QCOMPARE(m_server->Requests, (QStringList{"/last_versions.ini", "/downloads/" + SetupName}));
        QCOMPARE(Prompts().Questions, QStringList{Recommended});
        // The save dialog proposes the installer's own name.
        QCOMPARE(QFileInfo(Prompts().FileDialogStarts.value(0)).fileName(), SetupName);
        QCOMPARE(ReadAll(target), body);
        QCOMPARE(
            Prompts().MessageTexts(),
            QStringList{QStringLiteral("Нову версію програми завантажено у %1.\n\nВийдіть із програми та "
                                       "запустіть скачаний інсталятор.")
                            .arg(QDir::toNativeSeparators(target))});
        // Only the saved installer remains in the folder, with no temporary file beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.exe"});

        // The descriptor's transfer shows nothing; the installer's shows every step.
        const auto first =
            std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.Downloading; });
        // The first recorded event must come from the descriptor fetch, before Downloading was
        // set.
        QVERIFY(first != seen.begin());
        for (auto it = seen.begin(); it != first; ++it) {
            QVERIFY(!it->WaitShown);
        }
        QVERIFY(seen.end() - first >= 8);
        static const QRegularExpression line(
            QStringLiteral(R"(^Средняя скорость \d+\.\d КБ/с; (Осталось [ \d]\d:[ \d]\d:[ \d]\d)?$)"));
        int previous = -1;
        for (auto it = first; it != seen.end(); ++it) {
            QVERIFY(it->Downloading && it->WaitShown);
            // The bar's maximum is the announced size of the installer from the first installer
            // event on.
            QCOMPARE(it->BarMax, body.size());
            QVERIFY(it->BarValue > previous);
            previous = it->BarValue;
            QVERIFY2(line.match(it->Details).hasMatch(), qPrintable(it->Details));
        }
        // The last event must show the full size.
        QCOMPARE(previous, body.size());
        // All wound down afterwards.
        QVERIFY(!m.WaitPanel->isVisible());
        QVERIFY(!m.WaitPanel->lblDownloadDetailes->isVisible());
        QVERIFY(!m.Updates->Downloading);
        QVERIFY(!m.WaitPanel->StopRequested);
        // The transfer meter is reset after the download.
        QCOMPARE(m.Updates->TransferMeter.AvgSpeed, 0.0);
    }

    void sizeNotAnnounced()
    {
        TUpdateRig& m = Main();
        const QByteArray body = Installer(200000);
        ServeInstaller(body, 50000, 10);
        // Without a length the client cannot size the bar, so the test expects the bar to keep its
        // previous maximum of 100.
        m_server->Routes["/downloads/" + SetupName].AnnounceLength = false;
        const QString target = m_dir->filePath("setup.exe");
        Prompts().Answers = {TPrompt::Answer::Yes};
        Prompts().FileNames = {target};
        QList<int> maxima;
        connect(m.Updates->HttpClient, &THttpClient::Work, this, [&] {
            if (m.Updates->Downloading) {
                maxima << m.WaitPanel->sProgressBar->maximum();
            }
        });
        m.Actions->acCheckUpdate->trigger();
        QCOMPARE(ReadAll(target), body);
        QVERIFY(!maxima.isEmpty());
        // The bar keeps the maximum it had.
        for (int max : maxima) {
            QCOMPARE(max, 100);
        }
    }

    void stopDuringTransfer_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("late"); // pressed at the last progress event
        QTest::newRow("new file") << false << false;
        QTest::newRow("over an existing file") << true << false;
        QTest::newRow("after the last progress event") << false << true;
    }

    void stopDuringTransfer()
    {
        QFETCH(bool, existing);
        QFETCH(bool, late);
        TUpdateRig& m = Main();
        const QByteArray body = Installer(524288);
        // The row named "after the last progress event" uses a chunk size of 0 for the stop to
        // land at the installer's last progress event.
        ServeInstaller(body, late ? 0 : 16384, 20);
        const QString target = m_dir->filePath("setup.exe");
        if (existing) {
            // An existing file at the target shows that a stopped download leaves it untouched.
            QVERIFY(WriteAll(target, "the installer downloaded last week"));
        }
        Prompts().Answers = {TPrompt::Answer::Yes};
        Prompts().FileNames = {target};
        int progressAfterStop = 0;
        connect(m.Updates->HttpClient, &THttpClient::Work, this, [&] {
            if (m.WaitPanel->StopRequested) {
                ++progressAfterStop;
            }
        });
        OnFirstProgress(*Main().Updates, [&] {
            QVERIFY(m.WaitPanel->btnStop->isVisible());
            // The stop is pressed with a real mouse click on the panel's button, during the
            // installer's first progress event.
            QTest::mouseClick(m.WaitPanel->btnStop, Qt::LeftButton);
        });
        m.Actions->acCheckUpdate->trigger();

        QCOMPARE(Prompts().MessageTexts(), QStringList{Stopped});
        QCOMPARE(Prompts().Messages.front().icon, TPrompt::Icon::Warning);
        // The transfer ended at the next progress event.
        QVERIFY(progressAfterStop <= 1);
        if (existing) {
            QCOMPARE(ReadAll(target), QByteArray("the installer downloaded last week"));
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.exe"});
        } else {
            // With no earlier file, nothing at all is left in the folder, not even a partial file.
            QVERIFY(!QFile::exists(target));
            QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
        QVERIFY(!m.WaitPanel->isVisible());
        QVERIFY(!m.WaitPanel->StopRequested);
        QVERIFY(!m.Updates->Downloading);
    }

    void transferFailsHalfWay()
    {
        TUpdateRig& m = Main();
        const QByteArray body = Installer(262144);
        // The server closes the connection after half the installer.
        ServeInstaller(body, 32768, 5, body.size() / 2);
        const QString target = m_dir->filePath("setup.exe");
        QVERIFY(WriteAll(target, "the installer downloaded last week"));
        Prompts().Answers = {TPrompt::Answer::Yes};
        Prompts().FileNames = {target};
        m.Actions->acCheckUpdate->trigger();

        QCOMPARE(Prompts().MessageTexts(), QStringList{DownloadFailed});
        QCOMPARE(Prompts().Messages.front().icon, TPrompt::Icon::Error);
        // A failed transfer leaves the earlier file at the target untouched.
        QCOMPARE(ReadAll(target), QByteArray("the installer downloaded last week"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.exe"});
        QVERIFY(!m.WaitPanel->isVisible());
    }

    void declinedOrCancelledDownloadsNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("file"); // the save dialog's answer, "" cancels
        // The two paths that must stop before the installer is requested: answering No, and
        // cancelling the save dialog with an empty name.
        QTest::newRow("No") << int(TPrompt::Answer::No) << "";
        QTest::newRow("save dialog cancelled") << int(TPrompt::Answer::Yes) << "";
    }

    void declinedOrCancelledDownloadsNothing()
    {
        QFETCH(int, answer);
        QFETCH(QString, file);
        ServeInstaller(Installer(1000), 0, 0);
        Prompts().Answers = {TPrompt::Answer(answer)};
        if (answer == int(TPrompt::Answer::Yes)) {
            Prompts().FileNames = {file};
        }
        Main().Actions->acCheckUpdate->trigger();
        // Only the descriptor was fetched.
        QCOMPARE(m_server->Requests, QStringList{"/last_versions.ini"});
        QVERIFY(Prompts().MessageTexts().isEmpty());
    }

    void oneTransferAtATime()
    {
        TUpdateRig& m = Main();
        ServeInstaller(Installer(262144), 16384, 20);
        const QString target = m_dir->filePath("setup.exe");
        Prompts().Answers = {TPrompt::Answer::Yes};
        Prompts().FileNames = {target};
        bool disabledMeanwhile = false;
        OnFirstProgress(*Main().Updates, [&] {
            disabledMeanwhile = !m.Actions->acCheckUpdate->isEnabled();
            // Both a manual and a silent check are started while the download runs, and the test
            // expects both to be ignored.
            m.Updates->RunUpdateCheck(false); // a second check, as a timer or a key press could start
            m.Updates->RunUpdateCheck(true);
        });
        m.Actions->acCheckUpdate->trigger();
        QVERIFY(disabledMeanwhile);
        // Two requests means only the descriptor and the installer were fetched: neither extra
        // check fetched the descriptor again.
        QCOMPARE(m_server->Requests.size(), 2);
        QCOMPARE(Prompts().Questions.size(), 1);
        QCOMPARE(ReadAll(target).size(), 262144);
        QVERIFY(m.Actions->acCheckUpdate->isEnabled());
    }

    // The long commands cannot start during a download and hide its wait panel;
    // afterwards each is back as it was.
    void longCommandsWaitForTheDownload()
    {
        TUpdateRig& m = Main();
        ServeInstaller(Installer(262144), 16384, 20);
        Prompts().Answers = {TPrompt::Answer::Yes};
        Prompts().FileNames = {m_dir->filePath("setup.exe")};
        const QList<QAction*> commands = {m.Actions->acImportFromExcel, m.Actions->acPrint, m.Actions->acSelectPrinter, m.Actions->acExportPdf,
                                          m.Actions->acExportAllPdf};
        QList<bool> before, during;
        for (QAction* a : commands) {
            before << a->isEnabled();
        }
        QVERIFY(before.contains(true));
        OnFirstProgress(*Main().Updates, [&] {
            for (QAction* a : commands) {
                during << a->isEnabled();
                // Each command is triggered while disabled, to show that the attempt raises no
                // prompt and does not hide the wait panel.
                a->trigger(); // a key press or a click now does nothing
            }
            during << m.WaitPanel->isVisible();
        });
        m.Actions->acCheckUpdate->trigger();
        // The five commands are disabled, followed by the wait panel still being visible.
        QCOMPARE(during, (QList<bool>{false, false, false, false, false, true}));
        QCOMPARE(Prompts().Messages.size(), size_t(1)); // only the download's own
        QList<bool> after;
        for (QAction* a : commands) {
            after << a->isEnabled();
        }
        // Each command returns to its earlier enabled state, not simply to enabled.
        QCOMPARE(after, before);
    }

    void closingStopsTheTransferFirst()
    {
        TMainF& m = Window();
        ServeInstaller(Installer(524288), 16384, 20);
        const QString target = m_dir->filePath("setup.exe");
        Prompts().Answers = {TPrompt::Answer::Yes};
        Prompts().FileNames = {target};
        bool stayedOpen = false;
        OnFirstProgress(*m.Updates, [&] {
            m.close();
            // Closing during a download first stops the transfer, so the window is still visible
            // right after close().
            stayedOpen = m.isVisible();
        });
        m.Actions->acCheckUpdate->trigger();
        QVERIFY(stayedOpen);
        QCOMPARE(Prompts().MessageTexts(), QStringList{Stopped});
        QVERIFY(!QFile::exists(target));
        // The window closes afterwards, once the stopped transfer has wound down.
        QTRY_VERIFY(!m.isVisible());
    }

    void certificateIsChecked()
    {
        TTestHttpServer tls(true);
        if (!tls.Listen()) {
            // The test is skipped where no TLS server can be started.
            QSKIP(qPrintable("no TLS server here: " + tls.Error));
        }
        tls.Routes["/last_versions.ini"].Body = Descriptor("3.1.0.0");
        PointAt(tls.BaseUrl());
        Main().Updates->RunUpdateCheck(false);
        QCOMPARE(Prompts().MessageTexts(), QStringList{NoCheck});
        // No request was logged because the connection was refused in the TLS handshake before any
        // request arrived.
        QCOMPARE(tls.Requests.size(), 0); // refused in the handshake

        // The same server, once its certificate is trusted, answers: it was the check that refused.
        const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = previous;
        trusting.addCaCertificate(tls.Certificate());
        // The default configuration is replaced for the whole process, and the scope guard
        // restores it when the test returns or fails.
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(previous); });
        THttpClient client;
        const QString copy = m_dir->filePath("descriptor.ini");
        // A fresh client downloads directly, so the rig's controller and its links play no part in
        // this step.
        QVERIFY(DownloadFile(client, tls.BaseUrl() + "last_versions.ini", copy));
        QCOMPARE(ReadAll(copy), Descriptor("3.1.0.0"));
    }

    void silentCheckAfterActivation_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void silentCheckAfterActivation()
    {
        QFETCH(bool, automatic);
        TMainF& m = Window();
        m.cbAutoCheckUpdate->setChecked(automatic);
        m_server->Routes["/last_versions.ini"].Body = Descriptor("3.2.0.0");
        QEvent activate(QEvent::WindowActivate);
        // Sending WindowActivate directly activates the window even where the platform would not
        // give it focus.
        QApplication::sendEvent(&m, &activate);
        // Activation starts the five-second timer whether or not automatic checking is on.
        QVERIFY(m.Updates->UpdateTimer->isActive());
        QCOMPARE(m.Updates->UpdateTimer->interval(), 5000);

        Prompts().Answers = {TPrompt::Answer::No};
        // Restarting the timer at 1 ms triggers its timeout almost at once.
        m.Updates->UpdateTimer->start(1); // rather than wait the five seconds
        if (!automatic) {
            QTest::qWait(100);
            QVERIFY(m_server->Requests.isEmpty());
            // The unused answer is cleared so cleanup's check for unanswered prompts passes.
            Prompts().Answers.clear();
            return;
        }
        QTRY_COMPARE(Prompts().Questions, QStringList{Recommended});
        // The timer runs once and is not active again after the check.
        QVERIFY(!m.Updates->UpdateTimer->isActive());
        QCOMPARE(m.ActivePageWidget(), m.tshHelp);

        // Activated again: checked again, but the version declined is not offered twice.
        QApplication::sendEvent(&m, &activate);
        m.Updates->UpdateTimer->start(1);
        QTRY_COMPARE(m_server->Requests.size(), 2);
        // A short wait gives a second question, if one were asked, time to appear.
        QTest::qWait(50);
        // The declined version is remembered and not offered again, and the silent check shows no
        // message either.
        QCOMPARE(Prompts().Questions.size(), 1);
        QVERIFY(Prompts().MessageTexts().isEmpty());
    }

    void helpOpensTheSite()
    {
        TUpdateRig& m = Main();
        m.Actions->acHelp->trigger();
        // The help address is the site URL with "help" appended.
        QCOMPARE(Prompts().Opened, QList<QUrl>{QUrl(m_server->BaseUrl() + "help")});
        QVERIFY(Prompts().MessageTexts().isEmpty());

        // When opening fails, the error message is shown instead.
        Prompts().OpenSucceeds = false;
        m.Actions->acHelp->trigger();
        QCOMPARE(Prompts().MessageTexts(), QStringList{"Cannot run default browser!"});
        QCOMPARE(Prompts().Messages.front().icon, TPrompt::Icon::Error);
    }

    void aboutBox()
    {
        TUpdateRig& m = Main();
        QString caption;
        QString version;
        // The zero-delay timer fires inside the modal dialog's event loop, once the box is the
        // active modal widget. It reads the box's texts, saves a picture and closes it with OK.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            version = box->lblVersion->text();
            box->grab().save(OutputDir() + "/about-box.png");
            box->OKButton->click();
        });
        m.Actions->acShowAbout->trigger();
        QCOMPARE(caption, QStringLiteral("About"));
        QCOMPARE(version, QStringLiteral("Версія 3.1.0.0"));
        // The controller keeps the about box after it closes, so its texts can be read below.
        QVERIFY(!m.Updates->AboutBox->isVisible());
        QVERIFY(QFileInfo(OutputDir() + "/about-box.png").size() > 0);

        const TAboutBox& box = *m.Updates->AboutBox;
        QCOMPARE(box.ProductName->text(), QStringLiteral("Dudavavo"));
        QCOMPARE(box.Comments->text(),
                 QStringLiteral("Швидке заповнення додатків до\nсвідоцтв про присвоєння "
                                "(підвищення)\nробітничої кваліфікації"));
        // The end year is the current year when no date is given.
        QCOMPARE(box.lblRights->text(), QStringLiteral("© 2019-%1,").arg(QDate::currentDate().year()));
        QVERIFY(box.lblProgramSite->text().contains(m_server->BaseUrl()));
        QVERIFY(box.lblProgramSite->toolTip().startsWith("Сайт програми"));
        QVERIFY(box.lblAuthorSite->toolTip().startsWith("Сайт автора"));
        QVERIFY(box.lblSupport->toolTip().startsWith("Технічна підтримка"));
        // The support link writes to the support address about this program.
        const QUrl mail(box.MailUrl());
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), m.Updates->SiteLinks.SupportMail);
        QCOMPARE(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("Dudavavo 2014"));

        // A link hands its address to the desktop.
        emit box.lblSupport->linkActivated(box.MailUrl());
        QCOMPARE(Prompts().Opened, QList<QUrl>{mail});
    }

    void aboutBoxKeepsTheYearItWasMadeIn()
    {
        // Passing a date fixes the end year of the rights line.
        TAboutBox box(TSiteLinks(), nullptr, QDate(2024, 12, 31));
        QCOMPARE(box.lblRights->text(), QStringLiteral("© 2019-2024,"));
        box.show();
        // Showing the box leaves the year unchanged.
        QCOMPARE(box.lblRights->text(), QStringLiteral("© 2019-2024,"));
        QVERIFY(!box.isSizeGripEnabled());
        QCOMPARE(box.minimumSize(), box.maximumSize()); // fixed size
    }
};

QTEST_MAIN(TestUpdates)
#include "tst_Updates.moc"

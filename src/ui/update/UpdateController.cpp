/*
 * Serves help on the site, the about box, and the check for a new version with the download of its
 * installer, for the shell's window. The constructor loads the site links, creates the HTTP client
 * and the about box, and connects the client's progress signals and the three actions. A
 * single-shot timer restarted on each window activation starts a silent check. RunUpdateCheck asks
 * the about box for the newest installer, questions the user, picks a file name and calls
 * DownloadUpdate, which shows the wait panel while HttpWork updates progress and aborts on a stop.
 * m_updateRunning and the client's busy flag keep one check at a time, and StopForClose makes a
 * running check end quietly and emit closeAllowed afterwards.
 */
#include "ui/update/UpdateController.h"

#include "core/base/AppFolders.h"
#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"
#include "ui/base/WaitPanel.h"
#include "ui/update/AboutBox.h"
#include "ui/update/HttpClient.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <climits>

namespace dudavavo {

namespace {

// Each WindowActivated restarts this countdown, so activations that follow closely push the check
// back.
constexpr int UpdateCheckDelayMs = 5000;

} // namespace

TUpdateController::TUpdateController(TSession& session, TActions& actions, TShell& shell, QWidget* parent)
    : QObject(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("UpdateController"));
    // A school's own "site.ini" lies with the program's other shipped files.
    SiteLinks = TSiteLinks::Load(QFileInfo(ProgramDataFile(TSiteLinks::FileName)).path());
    HttpClient = new THttpClient(this);
    connect(HttpClient, &THttpClient::WorkBegin, this, &TUpdateController::HttpWorkBegin);
    connect(HttpClient, &THttpClient::Work, this, &TUpdateController::HttpWork);
    connect(HttpClient, &THttpClient::WorkEnd, this, &TUpdateController::HttpWorkEnd);
    // The about box keeps its own copy of the links for CheckUpdate.
    AboutBox = new TAboutBox(SiteLinks, parent);

    UpdateTimer = new QTimer(this);
    UpdateTimer->setObjectName(QStringLiteral("UpdateTimer"));
    UpdateTimer->setInterval(UpdateCheckDelayMs);
    UpdateTimer->setSingleShot(true);
    connect(UpdateTimer, &QTimer::timeout, this,
            [this] { RunCommand(m_shell.Window(), [this] { UpdateTimerTimer(); }); });

    for (QAction* a : {m_actions.acHelp, m_actions.acCheckUpdate, m_actions.acShowAbout}) {
        a->setEnabled(true);
    }
    connect(m_actions.acHelp, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { acHelpExecute(); }); });
    connect(m_actions.acCheckUpdate, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { acCheckUpdateExecute(); }); });
    connect(m_actions.acShowAbout, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { btnShowAboutClick(); }); });
}

void TUpdateController::WindowActivated()
{
    // An automatic check can thus happen 5 seconds after each activation.
    UpdateTimer->start();
}

void TUpdateController::StopForClose()
{
    // StopRequested makes HttpWork disconnect on a later chunk, and Disconnect aborts at once;
    // closeAllowed is emitted only from RunUpdateCheck's exit guard, which reads
    // m_closeAfterTransfer.
    m_shell.Wait().StopRequested = true;
    m_closeAfterTransfer = true;
    HttpClient->Disconnect();
}

void TUpdateController::SetSiteLinks(const TSiteLinks& links)
{
    SiteLinks = links;
    // Both copies must change, since the about box's copy is what CheckUpdate uses.
    AboutBox->SetLinks(links);
}

void TUpdateController::acHelpExecute()
{
    // "help" is appended with no separator, so ProgramSiteUrl must end with one.
    OpenUrl(SiteLinks.ProgramSiteUrl + QStringLiteral("help"));
}

void TUpdateController::btnShowAboutClick()
{
    AboutBox->exec();
}

void TUpdateController::acCheckUpdateExecute()
{
    RunUpdateCheck(false);
}

void TUpdateController::UpdateTimerTimer()
{
    // A restart below is then a fresh full wait.
    UpdateTimer->stop();
    // A check that is refused here is not rescheduled; the next activation starts the timer again.
    if (!m_session.AutoCheckUpdate || UpdateBusy()) {
        return;
    }
    // Not in the middle of an import, a print or a dialog: a little later instead.
    if (m_shell.Wait().isVisible() || QApplication::activeModalWidget()) {
        UpdateTimer->start();
        return;
    }
    RunUpdateCheck(true);
}

bool TUpdateController::UpdateBusy() const
{
    // m_updateRunning covers the whole check, prompts included, while Busy covers only a transfer.
    return m_updateRunning || HttpClient->Busy();
}

void TUpdateController::RunUpdateCheck(bool silent)
{
    if (UpdateBusy()) {
        return; // one check or download at a time
    }
    m_updateRunning = true;
    // Disabled so the menu cannot start a second check while a prompt of this one is open.
    m_actions.acCheckUpdate->setEnabled(false);
    // Runs on every return; the close signal is posted through a zero timer, so it fires only
    // after this call and any transfer loop beneath it have returned.
    const auto done = qScopeGuard([this] {
        m_updateRunning = false;
        m_actions.acCheckUpdate->setEnabled(true);
        if (m_closeAfterTransfer) {
            m_closeAfterTransfer = false;
            QTimer::singleShot(0, this, &TUpdateController::closeAllowed);
        }
    });

    QString importance;
    // Three outcomes: "000" when the descriptor could not be fetched, empty when nothing newer is
    // published, otherwise the installer's name.
    const QString result = AboutBox->CheckUpdate(*HttpClient, importance);
    if (m_closeAfterTransfer) {
        return; // the window is closing: no news is wanted now
    }
    if (result.isEmpty()) {
        if (!silent) {
            Prompt().Message(m_shell.Window(), QStringLiteral("Ви використовуєте саму останню версію програми"),
                             TPrompt::Icon::Information);
        }
        return;
    }
    if (result == QLatin1String("000")) {
        if (!silent) {
            Prompt().Message(m_shell.Window(), QStringLiteral("Oops! Не можливо перевірити наявність нової версії. (("),
                             TPrompt::Icon::Error);
        }
        return;
    }
    // The window is activated again after every answer; a version declined once
    // is not offered again by the automatic check in this run.
    if (silent && result == m_declinedUpdate) {
        return;
    }
    // The Help page is shown before the question is asked.
    if (m_shell.ActivePage() != TShell::TPage::Help) {
        m_shell.SetActivePage(TShell::TPage::Help);
    }
    // Only the exact, case-sensitive "Critical" gets the urgent wording; any other importance gets
    // the ordinary question.
    const QString question =
        importance == QLatin1String("Critical")
            ? QStringLiteral("Є доступні ВАЖЛИВІ оновлення програми!\nДля коректного заповнення додатків "
                             "ВКРАЙ НЕОБХІДНО оновити версію!\n\nСкачати?")
            : QStringLiteral("Є доступні оновлення програми! Рекомендується оновити версію!\n\nСкачати?");
    if (!Prompt().Question(m_shell.Window(), question)) {
        // Only the silent check skips a declined installer; a check by hand still offers it.
        m_declinedUpdate = result;
        return;
    }
    // Falls back to the home folder when the system reports no existing downloads folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    const QString fileName =
        Prompt().SaveFileName(m_shell.Window(), QString(), QDir(folder).filePath(SafeSetupFileName(result)),
                              QStringLiteral("Всі файли (*)"), QString());
    if (fileName.isEmpty()) {
        // Cancelling the save dialog counts as declining.
        m_declinedUpdate = result;
        return;
    }
    // The download address is ProgramSiteUrl, then "downloads/", then the name from the
    // descriptor.
    if (DownloadUpdate(SiteLinks.ProgramSiteUrl + QStringLiteral("downloads/") + result, fileName)) {
        Prompt().Message(m_shell.Window(),
                         QStringLiteral("Нову версію програми завантажено у %1.\n\nВийдіть із програми та "
                                        "запустіть скачаний інсталятор.")
                             .arg(QDir::toNativeSeparators(fileName)),
                         TPrompt::Icon::Information);
    }
}

bool TUpdateController::DownloadUpdate(const QString& url, const QString& fileName)
{
    TWaitPanel& wait = m_shell.Wait();
    // HttpWorkBegin and HttpWork act only while this is set, so the descriptor fetch in
    // CheckUpdate shows no progress.
    Downloading = true;
    wait.StopRequested = false;
    bool result = false;
    // Hides the panel and resets both flags on every path out.
    const auto cleanUp = qScopeGuard([this, &wait] {
        wait.lblDownloadDetailes->hide();
        wait.ShowWait(false);
        Downloading = false;
        wait.StopRequested = false;
    });
    wait.ShowWait(true, QStringLiteral("Завантаження оновлення..."));
    wait.btnStop->show();
    wait.lblDownloadDetailes->clear();
    wait.lblDownloadDetailes->show();

    QString writeError;
    const bool fetched = DownloadFile(*HttpClient, url, fileName, -1, &writeError);
    // A stop noticed after DownloadFile had already committed still makes the result false.
    result = fetched && !wait.StopRequested;
    if (wait.StopRequested) {
        Prompt().Message(m_shell.Window(), QStringLiteral("Завантаження зупинено"), TPrompt::Icon::Warning);
        // Only a download that completed before the stop was noticed wrote the
        // file; a stopped transfer left whatever was there before.
        if (fetched) {
            QFile::remove(fileName);
        }
    } else if (!result) {
        QString text = QStringLiteral("Не вдалося скачати нову версію програми");
        // Network failures leave writeError empty and get only the general sentence.
        if (!writeError.isEmpty()) {
            text += QStringLiteral("\n\n") + writeError;
        }
        Prompt().Message(m_shell.Window(), text, TPrompt::Icon::Error);
    }
    return result;
}

void TUpdateController::HttpWorkBegin(qint64 expectedTotal)
{
    if (!Downloading) {
        return;
    }
    m_shell.Wait().StopRequested = false;
    // Without an announced length the bar keeps its last maximum, 100 at first; a 3000000000-byte
    // body is clamped to INT_MAX.
    if (expectedTotal > 0) {
        m_progressMax = int(std::min<qint64>(expectedTotal, INT_MAX));
    }
    m_shell.Wait().sProgressBar->setRange(0, m_progressMax);
    TransferMeter.Begin(QDateTime::currentDateTime());
}

void TUpdateController::HttpWork(qint64 received)
{
    if (!Downloading) {
        return;
    }
    TWaitPanel& wait = m_shell.Wait();
    // The stop button only sets the flag; the abort happens here on the next chunk, and Get then
    // returns false.
    if (wait.StopRequested) {
        HttpClient->Disconnect();
        return;
    }
    wait.lblDownloadDetailes->setText(
        TransferMeter.Progress(received, m_progressMax, QDateTime::currentDateTime()));
    // Clamped so the bar never passes its maximum, for example it stays at 100 after 100 bytes of
    // a body of unknown length.
    wait.sProgressBar->setValue(int(std::min<qint64>(received, m_progressMax)));
}

void TUpdateController::HttpWorkEnd()
{
    TransferMeter.End();
}

} // namespace dudavavo

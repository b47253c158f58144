#pragma once

#include "core/base/SiteLinks.h"
#include "core/update/UpdateInfo.h"

#include <QObject>

class QTimer;
class QWidget;

namespace dudavavo {

class TAboutBox;
class TActions;
class THttpClient;
class TSession;
class TShell;

// Help on the program's site, the about box, and the check for a new version
// (by hand, or silently a few seconds after the window is activated) with the
// download of its installer.
class TUpdateController : public QObject {
    Q_OBJECT
public:
    TUpdateController(TSession& session, TActions& actions, TShell& shell, QWidget* parent);

    TSiteLinks SiteLinks;
    THttpClient* HttpClient = nullptr;
    TAboutBox* AboutBox = nullptr;
    QTimer* UpdateTimer = nullptr;
    bool Downloading = false; // only the installer's transfer shows progress
    TTransferMeter TransferMeter;

    void SetSiteLinks(const TSiteLinks& links);
    void RunUpdateCheck(bool silent);
    bool DownloadUpdate(const QString& url, const QString& fileName);
    // A check or a download is running.
    bool UpdateBusy() const;
    // The window was activated: an automatic check may follow a little later.
    void WindowActivated();
    // The window is closing during a transfer: stop it; closeAllowed follows once it has wound down.
    void StopForClose();
    void acCheckUpdateExecute();
    void acHelpExecute();
    void btnShowAboutClick();
    void UpdateTimerTimer();

signals:
    void closeAllowed();

private:
    void HttpWorkBegin(qint64 expectedTotal);
    void HttpWork(qint64 received);
    void HttpWorkEnd();

    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
    bool m_updateRunning = false;
    bool m_closeAfterTransfer = false; // the window was closed while a transfer ran
    QString m_declinedUpdate;          // the installer the user declined in this run
    int m_progressMax = 100;           // the progress bar's maximum, kept apart from its marquee look
};

} // namespace dudavavo

// Update check and download, help, about box and dropped files.
#include "ui/shell/MainF.h"
#include "ui/update/AboutBox.h"
#include "ui/base/Prompt.h"
#include "core/base/AppFolders.h"
#include "ui/update/HttpClient.h"
#include "core/update/UpdateInfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <climits>

namespace dudavavo {

namespace {

// Exact names of the Excel workbook and template types; the first one alone gets the 97-2003
// caption in GetShellTypeName.
const QStringList ExcelMimeTypes = {
    QStringLiteral("application/vnd.ms-excel"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template"),
    QStringLiteral("application/vnd.ms-excel.sheet.macroenabled.12"),
    QStringLiteral("application/vnd.ms-excel.template.macroenabled.12"),
    QStringLiteral("application/vnd.ms-excel.sheet.binary.macroenabled.12"),
};
// Matched against the whole lineage, so types derived from these count too.
const QStringList OpenDocumentSpreadsheetTypes = {
    QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
    QStringLiteral("application/vnd.oasis.opendocument.spreadsheet-template"),
};

// The type and everything it derives from, in lower case (MIME names ignore case).
QStringList TypeLineage(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // An invalid type gives an empty lineage, which every caller treats as no match.
    if (!type.isValid()) {
        return {};
    }
    QStringList names = type.allAncestors();
    // The own name goes first, so lineage.first() is the file's exact type.
    names.prepend(type.name());
    for (QString& n : names) {
        n = n.toLower();
    }
    return names;
}

// True when any name in the lineage is listed; an empty lineage gives false.
bool IsAnyOf(const QStringList& lineage, const QStringList& types)
{
    return std::any_of(lineage.begin(), lineage.end(), [&](const QString& n) { return types.contains(n); });
}

} // namespace

// HandleDroppedFile thus silently ignores a dropped path that no longer exists.
bool IsDirectoryPath(const QString& path)
{
    const QFileInfo info(path);
    // Attributes that cannot be read count as a directory: nothing is done with it.
    return !info.exists() || info.isDir();
}

// Gives a readable caption for the file's type: fixed Excel captions, the type's comment cut to 80
// characters otherwise, or empty when the type is unknown or only the default one;
// HandleDroppedFile searches it for "Microsoft Excel".
QString GetShellTypeName(const QString& path)
{
    const QStringList lineage = TypeLineage(path);
    if (lineage.isEmpty()) {
        return QString();
    }
    if (IsAnyOf(lineage, ExcelMimeTypes)) {
        // Excel's own types read as a Windows shell names them.
        return lineage.first() == ExcelMimeTypes.first() ? QStringLiteral("Аркуш Microsoft Excel 97-2003")
                                                         : QStringLiteral("Аркуш Microsoft Excel");
    }
    // Looked up again by name to test isDefault: the generic fallback type tells nothing, so it
    // yields an empty caption.
    const QMimeType type = QMimeDatabase().mimeTypeForName(lineage.first());
    if (type.isDefault()) {
        return QString();
    }
    return type.comment().left(80);
}

bool IsOpenDocumentSpreadsheet(const QString& path)
{
    return IsAnyOf(TypeLineage(path), OpenDocumentSpreadsheetTypes);
}

// Wires the same update, help and about machinery onto the main window itself, reading the links
// from the program's folder and enabling drops.
void TMainF::CreateUpdates()
{
    SiteLinks = TSiteLinks::Load(ExeDir());
    HttpClient = new THttpClient(this);
    connect(HttpClient, &THttpClient::WorkBegin, this, &TMainF::HttpWorkBegin);
    connect(HttpClient, &THttpClient::Work, this, &TMainF::HttpWork);
    connect(HttpClient, &THttpClient::WorkEnd, this, &TMainF::HttpWorkEnd);
    AboutBox = new TAboutBox(SiteLinks, this);

    for (QAction* a : {acHelp, acCheckUpdate, acShowAbout}) {
        a->setEnabled(true);
    }
    connect(acHelp, &QAction::triggered, this, [this] { RunCommand(this, [this] { acHelpExecute(); }); });
    connect(acCheckUpdate, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acCheckUpdateExecute(); }); });
    connect(acShowAbout, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { btnShowAboutClick(); }); });
    // Without this Qt sends none of the drag events handled below.
    setAcceptDrops(true);
}

void TMainF::SetSiteLinks(const TSiteLinks& links)
{
    SiteLinks = links;
    AboutBox->SetLinks(links);
}

void TMainF::acHelpExecute()
{
    OpenUrl(SiteLinks.ProgramSiteUrl + QStringLiteral("help"));
}

void TMainF::btnShowAboutClick()
{
    AboutBox->exec();
}

void TMainF::acCheckUpdateExecute()
{
    RunUpdateCheck(false);
}

void TMainF::UpdateTimerTimer()
{
    UpdateTimer->stop();
    // The window's checkbox, not a session setting, decides whether the automatic check runs here.
    if (!cbAutoCheckUpdate->isChecked() || UpdateBusy()) {
        return;
    }
    // Not in the middle of an import, a print or a dialog: a little later instead.
    if (WaitPanel->isVisible() || QApplication::activeModalWidget()) {
        UpdateTimer->start();
        return;
    }
    RunUpdateCheck(true);
}

bool TMainF::UpdateBusy() const
{
    return m_updateRunning || HttpClient->Busy();
}

void TMainF::RunUpdateCheck(bool silent)
{
    if (UpdateBusy()) {
        return; // one check or download at a time
    }
    m_updateRunning = true;
    acCheckUpdate->setEnabled(false);
    // The close is posted through a zero timer, so QWidget::close runs only after this method and
    // any transfer loop beneath it have returned.
    const auto done = qScopeGuard([this] {
        m_updateRunning = false;
        acCheckUpdate->setEnabled(true);
        if (m_closeAfterTransfer) {
            m_closeAfterTransfer = false;
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });

    QString importance;
    const QString result = AboutBox->CheckUpdate(*HttpClient, importance);
    if (m_closeAfterTransfer) {
        return; // the window is closing: no news is wanted now
    }
    if (result.isEmpty()) {
        if (!silent) {
            Prompt().Message(this, QStringLiteral("Ви використовуєте саму останню версію програми"),
                             TPrompt::Icon::Information);
        }
        return;
    }
    // The fetch failure is reported only for a check by hand.
    if (result == QLatin1String("000")) {
        if (!silent) {
            Prompt().Message(this, QStringLiteral("Oops! Не можливо перевірити наявність нової версії. (("),
                             TPrompt::Icon::Error);
        }
        return;
    }
    // The window is activated again after every answer; a version declined once
    // is not offered again by the automatic check in this run.
    if (silent && result == m_declinedUpdate) {
        return;
    }
    if (ActivePage() != tshHelp) {
        SetActivePage(tshHelp);
    }
    const QString question =
        importance == QLatin1String("Critical")
            ? QStringLiteral("Є доступні ВАЖЛИВІ оновлення програми!\nДля коректного заповнення додатків "
                             "ВКРАЙ НЕОБХІДНО оновити версію!\n\nСкачати?")
            : QStringLiteral("Є доступні оновлення програми! Рекомендується оновити версію!\n\nСкачати?");
    // Remembered, so later silent checks in this run skip this installer.
    if (!Prompt().Question(this, question)) {
        m_declinedUpdate = result;
        return;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    const QString fileName =
        Prompt().SaveFileName(this, QString(), QDir(folder).filePath(SafeSetupFileName(result)),
                              QStringLiteral("Всі файли (*)"), QString());
    if (fileName.isEmpty()) {
        m_declinedUpdate = result;
        return;
    }
    if (DownloadUpdate(SiteLinks.ProgramSiteUrl + QStringLiteral("downloads/") + result, fileName)) {
        Prompt().Message(this,
                         QStringLiteral("Нову версію програми завантажено у %1.\n\nВийдіть із програми та "
                                        "запустіть скачаний інсталятор.")
                             .arg(QDir::toNativeSeparators(fileName)),
                         TPrompt::Icon::Information);
    }
}

bool TMainF::DownloadUpdate(const QString& url, const QString& fileName)
{
    Downloading = true;
    // Cleared first, so a stop from an earlier download does not cut this one short.
    StopRequested = false;
    bool result = false;
    const auto cleanUp = qScopeGuard([this] {
        lblDownloadDetailes->hide();
        ShowWait(false);
        Downloading = false;
        StopRequested = false;
    });
    ShowWait(true, QStringLiteral("Завантаження оновлення..."));
    btnStop->show();
    lblDownloadDetailes->clear();
    lblDownloadDetailes->show();

    QString writeError;
    const bool fetched = DownloadFile(*HttpClient, url, fileName, -1, &writeError);
    // A stop noticed after DownloadFile committed the file still counts as failure.
    result = fetched && !StopRequested;
    if (StopRequested) {
        Prompt().Message(this, QStringLiteral("Завантаження зупинено"), TPrompt::Icon::Warning);
        // Only a download that completed before the stop was noticed wrote the
        // file; a stopped transfer left whatever was there before.
        if (fetched) {
            // The file committed before the stop is removed, so no installer is left behind after
            // a stop.
            QFile::remove(fileName);
        }
    } else if (!result) {
        QString text = QStringLiteral("Не вдалося скачати нову версію програми");
        if (!writeError.isEmpty()) {
            text += QStringLiteral("\n\n") + writeError;
        }
        Prompt().Message(this, text, TPrompt::Icon::Error);
    }
    return result;
}

void TMainF::HttpWorkBegin(qint64 expectedTotal)
{
    if (!Downloading) {
        return;
    }
    StopRequested = false;
    // Without an announced length the bar keeps its last maximum; lengths beyond INT_MAX are
    // clamped.
    if (expectedTotal > 0) {
        m_progressMax = int(std::min<qint64>(expectedTotal, INT_MAX));
    }
    sProgressBar->setRange(0, m_progressMax);
    TransferMeter.Begin(QDateTime::currentDateTime());
}

void TMainF::HttpWork(qint64 received)
{
    if (!Downloading) {
        return;
    }
    // The abort happens on the next chunk after the stop button is pressed; Get then returns
    // false.
    if (StopRequested) {
        HttpClient->Disconnect();
        return;
    }
    lblDownloadDetailes->setText(
        TransferMeter.Progress(received, m_progressMax, QDateTime::currentDateTime()));
    sProgressBar->setValue(int(std::min<qint64>(received, m_progressMax)));
}

void TMainF::HttpWorkEnd()
{
    // Not gated by Downloading.
    TransferMeter.End();
}

// Handles only the first path: directories and missing paths are ignored, spreadsheets go to
// ImportSheet, ".blf" files load layout settings, and anything else gets an error message; any
// exception from these steps ends in the generic message.
void TMainF::HandleDroppedFile(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    const QString path = paths.first();
    try {
        if (IsDirectoryPath(path)) {
            return;
        }
        if (GetShellTypeName(path).contains(QLatin1String("Microsoft Excel")) ||
            IsOpenDocumentSpreadsheet(path)) {
            ImportSheet(path);
            return;
        }
        const QString name = QFileInfo(path).fileName();
        // The last dot is used, so "a.b.blf" gives ".blf"; the comparison is case-sensitive, so
        // ".BLF" is refused.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && name.mid(dot) == QLatin1String(".blf")) {
            QString error;
            if (!BlankLayout.LoadSettings(path, &error)) {
                ShowError(this, error);
                return;
            }
            // The file name is recorded only after its settings loaded.
            BlankLayout.BlankFileName = path;
            AfterBlankOpened();
            return;
        }
        Prompt().Message(this, QStringLiteral("Це не файл Excel та не файл налаштуваннь макету бланка"),
                         TPrompt::Icon::Error);
    } catch (...) {
        Prompt().Message(this, QStringLiteral("Oops! ((("), TPrompt::Icon::Error);
    }
}

// Only the first URL must be local, which matches HandleDroppedFile using only the first path.
bool TMainF::AcceptsDrop(const QMimeData* data) const
{
    // Not while an import, a print or a download is running.
    return data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile() &&
           !WaitPanel->isVisible();
}

void TMainF::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsDrop(event->mimeData())) {
        event->acceptProposedAction();
    }
}

// Accepting on each move keeps the drop cursor shown while the pointer crosses the window.
void TMainF::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDrop(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TMainF::dropEvent(QDropEvent* event)
{
    if (!AcceptsDrop(event->mimeData())) {
        return;
    }
    QStringList paths;
    // Every URL is converted, though only the first is used.
    for (const QUrl& url : event->mimeData()->urls()) {
        paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    // Handled once the drop has returned, so the file manager is not held up by an import.
    QTimer::singleShot(0, this, [this, paths] { HandleDroppedFile(paths); });
}

} // namespace dudavavo

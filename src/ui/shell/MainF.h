#pragma once

#include "core/check/Preflight.h"
#include "core/data/Session.h"
#include "ui/base/Shell.h"

#include <QMainWindow>

#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace dudavavo {

class TActions;
class TBandMenu;
class TDropHandler;
class TImportController;
class TLayoutController;
class TPreviewController;
class TPrintController;
class TRibbonTabBar;
class TSharedDataPanel;
class TUpdateController;
class TWaitPanel;

// The main window: a frame over the run's session. It builds the ribbon, the
// graduate list, the help column, the status bar and the menus, hands the
// session to one controller per subsystem and keeps its widgets in step with it.
class TMainF : public QMainWindow, public TShell {
    Q_OBJECT
public:
    static constexpr int StatusPanelCount = 5;

    explicit TMainF(QWidget* parent = nullptr);
    ~TMainF() override;

    TSession Session;
    TActions* Actions = nullptr;
    TWaitPanel* WaitPanel = nullptr;
    TPreviewController* Preview = nullptr;
    TImportController* Import = nullptr;
    TSharedDataPanel* SharedDataPanel = nullptr;
    TLayoutController* Layout = nullptr;
    TPrintController* Print = nullptr;
    TUpdateController* Updates = nullptr;
    TDropHandler* Drops = nullptr;

    // --- Ribbon ---
    TRibbonTabBar* sPageControl1 = nullptr;
    QStackedWidget* RibbonPages = nullptr;
    QWidget* tshMenu = nullptr;
    QWidget* tshData = nullptr;
    QWidget* tshMaket = nullptr;
    QWidget* tshPrint = nullptr;
    QWidget* tshHelp = nullptr;
    QCheckBox* cbBlankAppearance = nullptr;
    QToolButton* btnFonts = nullptr;
    QLabel* lblModified = nullptr;
    QCheckBox* cbAutoNext = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnSelectPrinter = nullptr;
    QToolButton* btnShowPartialPrintPanel = nullptr;
    QCheckBox* cbWithBlank = nullptr; // the grey blank under the data, for a trial on plain paper
    QLineEdit* edPdfCorrection = nullptr;
    QToolButton* btnPrintJournal = nullptr;
    QToolButton* btnCalibratePrinter = nullptr;
    QLabel* lblCorrection = nullptr; // the current printer's correction
    QCheckBox* cbAutoCheckUpdate = nullptr;
    QToolButton* btnCheckUpdate = nullptr;

    // --- Columns ---
    QWidget* PanelLeft = nullptr;
    QListWidget* lbPupils = nullptr; // item i is the session's graduate i
    QWidget* PanelRight = nullptr;
    QLabel* lblHelp1 = nullptr;
    QLabel* lblHelp2 = nullptr;
    std::array<QLabel*, StatusPanelCount> StatusPanels{};

    // --- Menus ---
    TBandMenu* MainMenu = nullptr;
    QMenu* MainPopupMenu = nullptr;
    QAction* mAllowDopBottomRow = nullptr;
    QAction* mAllowDopTopRow = nullptr;
    QAction* mExit = nullptr;

    // What would print wrong, as of the last check; the list marks each graduate it concerns.
    TPreflightReport Report;
    // Checks the session again (soon, once for a burst of changes) and shows the outcome.
    void SchedulePreflight();
    void RunPreflight();

    // Files given to the program ("dudavavo FILE", "Open with", or a later start handing them
    // over): each handled as a drop of it, in turn, once the window has read its settings and
    // only while no dialog, import or print is under way.
    void OpenGivenFiles(const QStringList& paths);
    // Brings the window up over others, for files handed over by a later start.
    void ShowOnTop();

    void UpdateTitle();
    // The current printer's correction on the print tab.
    void ShowCorrectionSummary();
    void ShowCorrectionText(const QString& text);
    void PopupMainMenu();
    QWidget* ActivePageWidget() const;
    void SetActivePage(QWidget* page);
    // Ribbon page change, painted in one step.
    void sPageControl1PageChanging(int newIndex);
    void sPageControl1Change();

    // --- What the controllers see of the window ---
    QWidget* Window() override { return this; }
    QWidget* OverlayHost() override;
    TWaitPanel& Wait() override { return *WaitPanel; }
    void ShowHelp(const QStringList& texts) override;
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString& text) override;
    TPage ActivePage() const override;
    void SetActivePage(TPage page) override;
    void PopupExtraRowsMenu() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void FormDestroy();
    void FormKeyUp(QKeyEvent* event);

    void CreateMenus();
    void CreateRibbon();
    void CreateCentre();
    void CreateStatusBar();
    void CreateControllers();
    void MirrorSession();
    void PlaceOverlayPanels();

    void ShowSelectedProblems();

    bool m_shown = false;
    bool m_preflightPending = false;
    bool m_listChangedSinceCheck = false;
    QStringList m_help; // the help texts the column shows when nothing is wrong
    QStringList m_givenFiles; // given files not yet handled
    bool m_openingGiven = false;
    void OpenNextGivenFile();
    bool m_pageChangePending = false;
};

} // namespace dudavavo

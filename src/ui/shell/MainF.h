#pragma once

#include "core/data/SharedData.h"
#include "core/base/SiteLinks.h"
#include "core/import/ExcelApp.h"
#include "core/data/Pupil.h"
#include "core/layout/BlankLayout.h"
#include "core/render/Composer.h"
#include "core/render/DrawState.h"
#include "core/data/PrintFonts.h"
#include "core/update/UpdateInfo.h"

#include <QEvent>
#include <QMainWindow>

#include <array>
#include <memory>

class QAbstractButton;
class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QFrame;
class QLabel;
class QMimeData;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace dudavavo {

class TAboutBox;
class TBandMenu;
class TBlankSettingsF;
class TGuideLines;
class THttpClient;
class TImgLine;
class TPreviewPanel;
class TRibbonTabBar;

// The file-type description the desktop gives a path ("Аркуш Microsoft Excel"
// for Excel's workbook types, whatever the desktop's language); empty when none.
QString GetShellTypeName(const QString& path);
bool IsOpenDocumentSpreadsheet(const QString& path);
// True for a folder, and for a path whose attributes cannot be read.
bool IsDirectoryPath(const QString& path);

// The main window: owns everything a run needs (layout, drawing state, and
// later the graduates, shared data and fonts) and wires every command.
class TMainF : public QMainWindow {
    Q_OBJECT
public:
    // Posted by the layout dialog after it changed the layout; handled when the
    // queue reaches it, so the dialog's own handler has finished by then.
    static constexpr QEvent::Type WM_BLANKCHANGED = QEvent::Type(6579);
    static constexpr int StatusPanelCount = 5;

    explicit TMainF(QWidget* parent = nullptr);
    ~TMainF() override;

    // --- State of the run ---
    QString ImportedSheetFile; // the sheet imported last; empty before the first import
    bool StopRequested = false;
    TBlankLayout BlankLayout;
    TDrawState DrawState;
    TExcelApp ExcelApp;
    TPupils Pupils;         // entry i is item i of lbPupils
    QStringList Subjects;   // shared by all graduates: Marks[k] is the mark in Subjects[k]
    QStringList MarkWords;  // "name=word"
    QStringList MonthNames; // genitive, index 1..12
    // Printing may start once a sheet has been imported.
    bool PrintUnlocked = false;
    std::unique_ptr<QPrinter> Printer; // the current printer
    // A printer picked in the print dialog; until then the system's default at the moment of printing.
    bool PrinterChosen = false;
    TPrintFonts PrintFonts;
    // The confirmed fields; CurrentSharedData() adds the live ones from the panel.
    TSharedData SharedData;
    QString PrevSchoolText; // the school line the live echo drew last

    // --- Commands ---
    QAction* acSharedData = nullptr;
    QAction* acOpenTemplate = nullptr;
    QAction* acImportFromExcel = nullptr;
    QAction* acBlankSettings = nullptr;
    QAction* acBlankAppearance = nullptr;
    QAction* acUndo = nullptr;
    QAction* acOpenBlank = nullptr;
    QAction* acSaveBlankSettings = nullptr;
    QAction* acRestoreDefaultBlank = nullptr;
    QAction* acFonts = nullptr;
    QAction* acPrint = nullptr;
    QAction* acSelectPrinter = nullptr;
    QAction* acShowPartialPrintPanel = nullptr;
    QAction* acPrintSeriaNumb = nullptr;
    QAction* acPrintFIO = nullptr;
    QAction* acPrintSchoolName = nullptr;
    QAction* acPrintProfession = nullptr;
    QAction* acPrintMarks = nullptr;
    QAction* acPrintQual = nullptr;
    QAction* acPrintChiefs = nullptr;
    QAction* acPrintDateRegNum = nullptr;
    QAction* acHelp = nullptr;
    QAction* acCheckUpdate = nullptr;
    QAction* acShowAbout = nullptr;
    QList<QAction*> ActionList32; // every command above, in table order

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
    QCheckBox* cbAutoCheckUpdate = nullptr;
    QToolButton* btnCheckUpdate = nullptr;

    // --- Columns and preview ---
    QWidget* PanelLeft = nullptr;
    QListWidget* lbPupils = nullptr;
    QWidget* PanelRight = nullptr;
    QLabel* lblHelp1 = nullptr;
    QLabel* lblHelp2 = nullptr;
    QScrollArea* PreviewScroll = nullptr;
    QWidget* PreviewHost = nullptr; // holds PanelPreview one pixel in from the scroll box's corner
    TPreviewPanel* PanelPreview = nullptr;
    TGuideLines* GuideLines = nullptr;
    std::array<QLabel*, StatusPanelCount> StatusPanels{};

    // --- Wait panel ---
    QFrame* WaitPanel = nullptr;
    QLabel* lblWaitStatus = nullptr;
    QProgressBar* sProgressBar = nullptr;
    QLabel* lblDownloadDetailes = nullptr;
    QPushButton* btnStop = nullptr;

    // --- Menus ---
    TBandMenu* MainMenu = nullptr;
    QMenu* MainPopupMenu = nullptr;
    QAction* mAllowDopBottomRow = nullptr;
    QAction* mAllowDopTopRow = nullptr;
    QAction* mExit = nullptr;

    QTimer* UpdateTimer = nullptr;

    // --- Layout editing ---
    TBlankSettingsF* BlankSettingsF = nullptr;
    struct TPrevPosition {
        TImgLine* Line;
        int OldX;
        double OldY;
    };
    std::vector<TPrevPosition> PrevPositions; // the undo stack, newest last
    bool LayoutModified() const;

    // --- Shared-data panel ---
    QFrame* SharedDataPanel = nullptr;
    QDateEdit* dtpBeginDate = nullptr;
    QDateEdit* dtpEndDate = nullptr;
    QDateEdit* dtpComissiaDate = nullptr;
    QDateEdit* dtpDate = nullptr;
    QGroupBox* gbSchoolName = nullptr;
    QLineEdit* edSchool1 = nullptr;
    QLineEdit* edSchool2 = nullptr;
    QLineEdit* edProfession1 = nullptr;
    QLineEdit* edProfession2 = nullptr;
    QLineEdit* edProfession3 = nullptr;
    QPlainTextEdit* mmQualification = nullptr;
    QLineEdit* edGolova = nullptr;
    QLineEdit* edDirector = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // --- Fonts ---
    QMenu* FontsMenu = nullptr;

    // --- Updates, help, about ---
    TSiteLinks SiteLinks;
    THttpClient* HttpClient = nullptr;
    TAboutBox* AboutBox = nullptr;
    bool Downloading = false; // only the installer's transfer shows progress
    TTransferMeter TransferMeter;

    // --- Partial printing ---
    QFrame* PartialPrintPanel = nullptr;
    QPushButton* btnPrintAll = nullptr;
    QPushButton* btnPrintNothing = nullptr;
    QPushButton* btnPrintInvert = nullptr;
    QPushButton* btnHidePartialPrintPanel = nullptr;
    QList<QAction*> PrintSwitches; // the eight, in panel order

    // --- PDF output ---
    QAction* acExportPdf = nullptr;
    QAction* acExportAllPdf = nullptr;
    QCheckBox* cbWithBlank = nullptr; // the grey blank under the data, for a trial on plain paper
    QMenu* PrintMenu = nullptr;

    // --- Operations offered to the rest of the program ---
    void UpdateTitle();
    void ShowHelp(const QStringList& texts);
    void ShowWait(bool visible, const QString& status = QString());
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);
    // Switches the ribbon page the way a click on its tab does.
    void SetActivePage(QWidget* page);
    QWidget* ActivePage() const;
    void PopupMainMenu();

    // --- Graduate data ---
    static const QString TemplateFileName;
    void ImportSheet(const QString& path);
    void lbPupilsClick();
    void btnOpenTemplateClick();
    void acImportFromExcelExecute();
    int SelectedPupil() const;

    // --- The supplement ---
    // Clears the supplement layer and draws the selected graduate's supplement
    // (only the shared data when none is selected) onto it.
    void RedrawSupplement();
    TPrintSwitches CurrentPrintSwitches() const;
    const TPupil* SelectedPupilData() const;
    void acShowPartialPrintPanelExecute();
    void acPrintExecute();
    void acSelectPrinterExecute();
    // Saves the selected graduate's supplement, or every graduate's, as one PDF.
    void ExportPdfExecute(bool all);
    void UnlockPrinting();
    TComposeInput ComposeInput(const TSharedData& shared) const;
    void PartialPrintExecute();
    void btnPrintAllClick();
    void btnPrintNothingClick();
    void btnPrintInvertClick();

    // --- Shared data, fonts, settings ---
    TSharedData CurrentSharedData() const;
    void acSharedDataExecute();
    void btnOKClick();
    void FontMenuClick(int tag);
    void SaveCommonSettings();
    // False while the settings file on disk could not be read: saving would replace it with defaults.
    bool SettingsSafeToSave = true;
    // Commands disabled while the wait panel shows, to be enabled again after.
    std::vector<QAction*> m_heldCommands;
    void LoadCommonSettings(bool schoolLinesOnly);

    // --- Preview and zoom ---
    // Each notch up enlarges both preview layers; past this they would take hundreds of megabytes.
    static constexpr float MaxZoom = 6.0f;
    void ApplyZoom();
    float FitZoom();
    void RedrawPreview();
    void RedrawBlank();
    // A guide line was moved on the preview: record it, mark the layout modified, apply and redraw.
    void BlankModified(TImgLine* line);
    void PushPrevPos(TImgLine* line);
    void acUndoExecute();
    // True when the layout was written.
    bool acSaveBlankSettingsExecute();
    void acRestoreDefaultBlankExecute();
    void acOpenBlankExecute();
    void AfterBlankOpened();
    void acBlankSettingsExecute();
    // The close question; true when the window may close.
    bool FormCloseQuery();
    void ZoomByWheel(int notches);

    // --- Updates, help, about, dropped files ---
    void SetSiteLinks(const TSiteLinks& links);
    void RunUpdateCheck(bool silent);
    bool DownloadUpdate(const QString& url, const QString& fileName);
    // A check or a download is running.
    bool UpdateBusy() const;
    void acCheckUpdateExecute();
    void acHelpExecute();
    void btnShowAboutClick();
    void HttpWorkBegin(qint64 expectedTotal);
    void HttpWork(qint64 received);
    void HttpWorkEnd();
    // The paths of one drop; only the first is handled.
    void HandleDroppedFile(const QStringList& paths);

    // Ribbon page change, painted in one step.
    void sPageControl1PageChanging(int newIndex);
    void sPageControl1Change();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDestroy();
    void InitBlankLayout();
    void BlankChangedHandler();
    void UpdateTimerTimer();
    void btnStopClick();
    void acBlankAppearanceExecute();
    void ImgPreviewClick();
    void FormKeyUp(QKeyEvent* event);
    bool FormMouseWheel(QWheelEvent* event);
    // Fits and redraws once the window's own surface has settled (shown or resized).
    void ScheduleRefit();
    void SizePanelToPage();
    void CreateSharedDataPanel();
    void CreateFontsMenu();
    void CreatePartialPrintPanel();
    void CreatePrintCommands();
    void CreateLayoutEditing();
    void CreateUpdates();
    bool AcceptsDrop(const QMimeData* data) const;
    void SetModified(bool modified);
    void PlaceOverlayPanels();
    void edSchool1Enter(QLineEdit* field);
    void edSchoolChange(QLineEdit* field);
    // The school lines on the preview, as the live echo draws them.
    void DrawSchoolLine(const QString& text, double yMm);
    void EraseSchoolRows();

    void CreateActions();
    void CreateRibbon();
    void CreateCentre();
    void CreateStatusBar();
    void CreateWaitPanel();
    void CreateMenus();

    QAction* NewAction(const char* name, const QString& caption, const QString& hint,
                       const QKeySequence& shortcut = QKeySequence());
    QToolButton* LargeButton(QAction* action, QWidget* parent);
    void SetHint(QObject* target, const QString& hint);

    bool m_shown = false;
    bool m_pageChangePending = false;
    bool m_refitPending = false;
    bool m_schoolEchoOn = false;
    QPainter* m_printCanvas = nullptr; // the printer's page while a job draws
    int m_wheelRemainder = 0;
    bool m_updateRunning = false;
    bool m_closeAfterTransfer = false; // the window was closed while a transfer ran
    QString m_declinedUpdate;          // the installer the user declined in this run
    int m_progressMax = 100;           // the progress bar's maximum, kept apart from its marquee look
};

} // namespace dudavavo

/*
 * Builds the main window: a ribbon of tab pages, the pupil list, the preview, a help column and a
 * status bar. It wires them to the shared TSession and to the controllers that do the work. The
 * constructor's order matters, because the controllers take the ribbon's buttons and the centre's
 * widgets, and MirrorSession needs the controllers. Session signals refresh the list and the
 * title, and they trigger a preflight check that is merged into one queued run per event-loop
 * turn. An application-wide event filter catches key, wheel, resize and click events, and files
 * given on start or dropped are opened one at a time once no dialog or wait panel is up.
 */
#include "ui/shell/MainF.h"

#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "ui/base/Actions.h"
#include "ui/base/BandMenu.h"
#include "ui/base/HelpTexts.h"
#include "ui/base/Prompt.h"
#include "ui/base/RibbonButtons.h"
#include "ui/base/RibbonTabBar.h"
#include "ui/base/StatusPanel.h"
#include "ui/base/WaitPanel.h"
#include "ui/data/ImportController.h"
#include "ui/data/SharedDataPanel.h"
#include "ui/layout/LayoutController.h"
#include "ui/preview/PreviewController.h"
#include "ui/print/FontsMenu.h"
#include "ui/print/PartialPrintPanel.h"
#include "ui/print/PrintController.h"
#include "ui/shell/DropHandler.h"
#include "ui/update/UpdateController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dudavavo {

namespace {

// The ribbon widget's fixed height is this value plus 20.
constexpr int RibbonHeight = 89;
constexpr int TabWidth = 100;
constexpr int TabHeight = 24;
// Widths of the status panels in order. The one at index 3 is centred in CreateStatusBar because
// it shows the zoom.
constexpr int StatusWidths[TMainF::StatusPanelCount] = {100, 250, 400, 120, 400};

} // namespace

TMainF::TMainF(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainF"));
    // Actions comes first because every Create step below reads it.
    Actions = new TActions(this);
    CreateMenus();
    CreateRibbon();
    CreateCentre();
    CreateStatusBar();
    // The controllers come after the widgets, because CreateControllers hands them btnPrint,
    // btnFonts, lblModified and the central widget.
    CreateControllers();
    // MirrorSession connects to signals of SharedDataPanel, so it must follow CreateControllers.
    MirrorSession();
    setAcceptDrops(true);

    // Centred on the desktop while not maximised.
    resize(1100, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Puts the window's centre on the centre of the screen's available area, which excludes
        // taskbars.
        move(avail.center() - rect().center());
    }
    UpdateTitle();
    QCoreApplication::processEvents();
    // An application-wide filter: eventFilter sees the events of every object. FormDestroy removes
    // it again.
    qApp->installEventFilter(this);
}

TMainF::~TMainF()
{
    // The settings are saved and the filter removed while the controllers still exist.
    FormDestroy();
    // The controllers and their widgets watch the session, which goes before the window's children.
    delete Drops;
    delete Updates;
    delete Print;
    delete Layout;
    delete SharedDataPanel;
    delete Import;
    delete Preview;
}

void TMainF::CreateControllers()
{
    // WaitPanel and SharedDataPanel are children of the central widget and lie over it;
    // PlaceOverlayPanels positions SharedDataPanel.
    WaitPanel = new TWaitPanel(Actions->LongCommands(), centralWidget());
    SharedDataPanel = new TSharedDataPanel(Session, *Actions, *this, centralWidget());
    Import = new TImportController(Session, *Actions, *this, this);
    Layout = new TLayoutController(Session, *Actions, *this, this);
    Print = new TPrintController(Session, *Actions, *this, this);
    Updates = new TUpdateController(Session, *Actions, *this, this);
    // Made last, because it takes references to Import and Layout.
    Drops = new TDropHandler(*Import, *Layout, *this, this);

    // Both print buttons share PrintMenu. With MenuButtonPopup, a click on the button runs its
    // action and the arrow opens the menu.
    for (QToolButton* b : {btnPrint, btnSelectPrinter}) {
        b->setMenu(Print->PrintMenu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    Print->FontsMenu->SetButton(btnFonts);
    Print->PartialPrintPanel->SetIndicator(btnShowPartialPrintPanel);

    // Preview already exists here, because CreateCentre made it.
    connect(Preview, &TPreviewController::lineMoved, this, [this](TImgLine* line, int oldX, double oldY) {
        // A line moved in the preview is handed to the layout together with its old position.
        RunCommand(this, [this, line, oldX, oldY] { Layout->BlankModified(line, oldX, oldY); });
    });
    connect(SharedDataPanel, &TSharedDataPanel::schoolLineEdited, Preview, &TPreviewController::EchoSchoolLine);
    connect(SharedDataPanel, &TSharedDataPanel::schoolLinesRestored, Preview,
            &TPreviewController::RestoreSchoolLines);
    connect(Updates, &TUpdateController::closeAllowed, this, &QWidget::close);
    connect(Print, &TPrintController::correctionChanged, this, &TMainF::ShowCorrectionSummary);
    // eventFilter treats a left click on lblModified as saving the layout.
    lblModified->installEventFilter(this);
}

// The window's widgets follow the session, and hand their changes to it.
void TMainF::MirrorSession()
{
    connect(&Session, &TSession::pupilsChanged, this, [this] {
        // Blocked so that clearing the list does not emit currentRowChanged, which would call
        // Session.SetSelected back.
        const QSignalBlocker quiet(lbPupils);
        lbPupils->clear();
    });
    connect(&Session, &TSession::pupilAdded, this, [this](int index) {
        const QSignalBlocker quiet(lbPupils);
        // Each added pupil's name is appended as the next row, so rows follow the order of the
        // pupilAdded signals.
        lbPupils->addItem(Session.Pupils[size_t(index)].FIO);
    });
    connect(&Session, &TSession::selectionChanged, this, [this](int index) {
        const QSignalBlocker quiet(lbPupils);
        // Blocked so that the row change does not go back to Session.SetSelected.
        lbPupils->setCurrentRow(index);
    });
    // The title shows the names of the layout file and the imported sheet, so it follows both.
    connect(&Session, &TSession::titleChanged, this, &TMainF::UpdateTitle);
    // What would print wrong follows everything a supplement is drawn from.
    for (auto signal : {&TSession::supplementChanged, &TSession::blankChanged}) {
        connect(&Session, signal, this, &TMainF::SchedulePreflight);
    }
    // A second handler for pupilsChanged; Qt calls slots in the order they were connected, so the
    // list is cleared first.
    connect(&Session, &TSession::pupilsChanged, this, [this] {
        m_listChangedSinceCheck = true;
        SchedulePreflight();
    });
    connect(&Session, &TSession::pupilAdded, this, [this] { m_listChangedSinceCheck = true; });
    // After the list has changed, the next selection runs a full preflight, because the old
    // report's indices may no longer match. Otherwise only the stored report is shown again.
    connect(&Session, &TSession::selectionChanged, this, [this] {
        if (m_listChangedSinceCheck) {
            SchedulePreflight(); // a new list
        } else {
            ShowSelectedProblems();
        }
    });
    connect(SharedDataPanel, &TSharedDataPanel::liveFieldsChanged, this, &TMainF::SchedulePreflight);
    // The unsaved-changes label is visible exactly while the history marks the layout as modified.
    connect(&Session.History, &TLayoutHistory::modifiedChanged, lblModified, &QLabel::setVisible);
    connect(SharedDataPanel, &TSharedDataPanel::settingsLoaded, this, [this] {
        // Blocked so that loading the settings does not write the same value back through toggled.
        const QSignalBlocker quiet(cbAutoCheckUpdate);
        cbAutoCheckUpdate->setChecked(Session.AutoCheckUpdate);
    });

    // Each switch starts from the session's value and writes straight back to it on every change.
    cbAutoNext->setChecked(Session.AutoNext);
    connect(cbAutoNext, &QCheckBox::toggled, this, [this](bool on) { Session.AutoNext = on; });
    cbWithBlank->setChecked(Session.WithBlank);
    connect(cbWithBlank, &QCheckBox::toggled, this, [this](bool on) { Session.WithBlank = on; });
    // The correction field is only ever written to the session; nothing here fills it from the
    // session.
    connect(edPdfCorrection, &QLineEdit::textChanged, this, [this](const QString& text) { Session.PdfCorrection = text; });
    cbAutoCheckUpdate->setChecked(Session.AutoCheckUpdate);
    connect(cbAutoCheckUpdate, &QCheckBox::toggled, this, [this](bool on) { Session.AutoCheckUpdate = on; });
}

void TMainF::CreateMenus()
{
    // The band menu that PopupMainMenu opens from the ribbon's menu tab.
    MainMenu = new TBandMenu(ProductName, this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setToolTipsVisible(true);
    MainMenu->addAction(Actions->acSharedData);
    MainMenu->addSeparator();
    MainMenu->addAction(Actions->acOpenTemplate);
    MainMenu->addAction(Actions->acImportFromExcel);
    MainMenu->addAction(Actions->acBlankSettings);
    QMenu* printMenu = MainMenu->addMenu(QStringLiteral("Друк"));
    printMenu->setObjectName(QStringLiteral("mPrint"));
    printMenu->addAction(Actions->acPrint);
    printMenu->addAction(Actions->acSelectPrinter);
    MainMenu->addSeparator();
    MainMenu->addAction(Actions->acHelp);
    MainMenu->addAction(Actions->acCheckUpdate);
    MainMenu->addAction(Actions->acShowAbout);
    MainMenu->addSeparator();
    mExit = MainMenu->addAction(QStringLiteral("Вихід"));
    mExit->setObjectName(QStringLiteral("mExit"));
    mExit->setIcon(QIcon(QStringLiteral(":/icons/exit.svg")));
    // Exit goes through close(), so closeEvent's checks for a running update and for unsaved
    // changes still apply.
    connect(mExit, &QAction::triggered, this, &QWidget::close);

    // The preview's context menu; PopupExtraRowsMenu also opens it at the window's centre.
    MainPopupMenu = new QMenu(this);
    MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    MainPopupMenu->addAction(Actions->acUndo);
    MainPopupMenu->addSeparator();
    mAllowDopBottomRow =
        MainPopupMenu->addAction(QStringLiteral("Використовувати місце знизу лівої сторінки"));
    mAllowDopBottomRow->setObjectName(QStringLiteral("mAllowDopBottomRow"));
    mAllowDopTopRow =
        MainPopupMenu->addAction(QStringLiteral("Використовувати місце зверху правої сторінки"));
    mAllowDopTopRow->setObjectName(QStringLiteral("mAllowDopTopRow"));
    // Both checkable items send both states together, so a click on either sets the pair from the
    // current check marks.
    for (QAction* a : {mAllowDopBottomRow, mAllowDopTopRow}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this] {
            RunCommand(this, [this] {
                Session.SetExtraRows(mAllowDopBottomRow->isChecked(), mAllowDopTopRow->isChecked());
            });
        });
    }
}

void TMainF::CreateRibbon()
{
    auto* ribbon = new QWidget(this);
    ribbon->setObjectName(QStringLiteral("Ribbon"));
    // The page height plus 20 pixels for the tab row above it.
    ribbon->setFixedHeight(RibbonHeight + 20);
    auto* ribbonLayout = new QVBoxLayout(ribbon);
    ribbonLayout->setContentsMargins(0, 0, 0, 0);
    ribbonLayout->setSpacing(0);

    sPageControl1 = new TRibbonTabBar(ribbon);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    // The first tab is styled as a coloured menu button: it opens MainMenu and never shows a page
    // of its own.
    sPageControl1->setStyleSheet(
        QStringLiteral("QTabBar::tab { width: %1px; height: %2px; }"
                       "QTabBar::tab:selected { font-weight: bold; }"
                       "QTabBar::tab:first { background: #2b579a; color: white; font-weight: bold; }")
            .arg(TabWidth)
            .arg(TabHeight));
    RibbonPages = new QStackedWidget(ribbon);
    RibbonPages->setObjectName(QStringLiteral("RibbonPages"));
    RibbonPages->setFrameShape(QFrame::StyledPanel);
    ribbonLayout->addWidget(sPageControl1);
    ribbonLayout->addWidget(RibbonPages, 1);

    // Each tab and its page are added together, so tab and page indices stay equal. The
    // currentChanged handler and SetActivePage rely on that.
    const auto addPage = [this](const char* name, const QString& caption) {
        auto* page = new QWidget(RibbonPages);
        page->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(4);
        RibbonPages->addWidget(page);
        sPageControl1->addTab(caption);
        return page;
    };
    tshMenu = addPage("tshMenu", QStringLiteral("Файл"));
    tshData = addPage("tshData", QStringLiteral("Дані"));
    tshMaket = addPage("tshMaket", QStringLiteral("Макет"));
    tshPrint = addPage("tshPrint", QStringLiteral("Друк"));
    tshHelp = addPage("tshHelp", QStringLiteral("Допомога"));

    // Дані
    auto* data = static_cast<QHBoxLayout*>(tshData->layout());
    data->addWidget(RibbonButton(Actions->acSharedData, tshData));
    data->addWidget(RibbonDivider(tshData));
    data->addWidget(RibbonButton(Actions->acOpenTemplate, tshData));
    data->addWidget(RibbonDivider(tshData));
    data->addWidget(RibbonButton(Actions->acImportFromExcel, tshData));
    data->addStretch(1);

    // Макет
    auto* maket = static_cast<QHBoxLayout*>(tshMaket->layout());
    maket->addWidget(RibbonButton(Actions->acBlankSettings, tshMaket));
    cbBlankAppearance = new QCheckBox(tshMaket);
    cbBlankAppearance->setObjectName(QStringLiteral("cbBlankAppearance"));
    // The check box stands in for the acBlankAppearance action on the page and takes its icon.
    BindCheckBox(cbBlankAppearance, Actions->acBlankAppearance);
    cbBlankAppearance->setIcon(Actions->acBlankAppearance->icon());
    maket->addWidget(cbBlankAppearance);
    maket->addWidget(RibbonDivider(tshMaket));
    auto* undo = new QToolButton(tshMaket);
    undo->setObjectName(QStringLiteral("btnUndo"));
    undo->setDefaultAction(Actions->acUndo);
    undo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    undo->setIconSize(QSize(32, 32));
    undo->setAutoRaise(true);
    maket->addWidget(undo, 0, Qt::AlignTop); // its icon in the row of the others
    maket->addWidget(RibbonButton(Actions->acOpenBlank, tshMaket));
    maket->addWidget(RibbonButton(Actions->acSaveBlankSettings, tshMaket));
    maket->addWidget(RibbonButton(Actions->acRestoreDefaultBlank, tshMaket));
    maket->addWidget(RibbonDivider(tshMaket));
    btnFonts = RibbonButton(Actions->acFonts, tshMaket);
    btnFonts->setObjectName(QStringLiteral("btnFonts"));
    maket->addWidget(btnFonts);
    lblModified = new QLabel(QStringLiteral("Зміни не збережені !"), tshMaket);
    lblModified->setObjectName(QStringLiteral("lblModified"));
    lblModified->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblModified->setCursor(Qt::PointingHandCursor);
    SetHint(lblModified, QStringLiteral("Зберегти зміни макету"));
    lblModified->hide();
    // Hidden at first; only the modifiedChanged connection in MirrorSession shows it.
    maket->addWidget(lblModified);
    maket->addStretch(1);

    // Друк
    auto* print = static_cast<QHBoxLayout*>(tshPrint->layout());
    cbAutoNext = new QCheckBox(QStringLiteral("Автоперехід\nпісля\nдруку"), tshPrint);
    cbAutoNext->setObjectName(QStringLiteral("cbAutoNext"));
    cbAutoNext->setChecked(true); // a second Ctrl+P must not print the same graduate again
    SetHint(cbAutoNext, QStringLiteral("<b>Автоперехід після друку</b><p><p>Автоматичний перехід після "
                                       "відправлення на друк<br>до наступного в списку випускника"));
    print->addWidget(cbAutoNext);
    btnPrint = RibbonButton(Actions->acPrint, tshPrint);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    print->addWidget(btnPrint);
    btnSelectPrinter = RibbonButton(Actions->acSelectPrinter, tshPrint);
    btnSelectPrinter->setObjectName(QStringLiteral("btnSelectPrinter"));
    print->addWidget(btnSelectPrinter);
    btnShowPartialPrintPanel = RibbonButton(Actions->acShowPartialPrintPanel, tshPrint);
    btnShowPartialPrintPanel->setObjectName(QStringLiteral("btnShowPartialPrintPanel"));
    print->addWidget(btnShowPartialPrintPanel);
    print->addWidget(RibbonButton(Actions->acExportPdf, tshPrint));
    print->addWidget(RibbonButton(Actions->acExportAllPdf, tshPrint));
    cbWithBlank = new QCheckBox(QStringLiteral("З імітацією\nбланка"), tshPrint);
    cbWithBlank->setObjectName(QStringLiteral("cbWithBlank"));
    SetHint(cbWithBlank,
            QStringLiteral("<b>Пробний друк</b><p><p>Друкувати й сірий бланк під даними —<br>для "
                           "перевірки на звичайному папері, прикладеному до бланка."));
    // A PDF is printed by another program: its printer's correction only when typed here.
    // Under the trial switch, so the page fits a 1366-pixel screen.
    auto* pdfColumn = new QVBoxLayout;
    pdfColumn->setSpacing(2);
    pdfColumn->addWidget(cbWithBlank);
    pdfColumn->addWidget(new QLabel(QStringLiteral("Поправка PDF (мм):"), tshPrint));
    edPdfCorrection = new QLineEdit(tshPrint);
    edPdfCorrection->setObjectName(QStringLiteral("edPdfCorrection"));
    edPdfCorrection->setPlaceholderText(QStringLiteral("DX,DY[,SX,SY]"));
    edPdfCorrection->setMaximumWidth(130);
    SetHint(edPdfCorrection, QStringLiteral("<b>Поправка для PDF</b><p><p>Порожньо — без поправки. Для PDF, який "
                                            "друкуватиме інша програма<br>на принтері, що зсуває друк: зсув у мм "
                                            "і, за потреби, масштаб,<br>через кому, з десятковою крапкою: "
                                            "1.5,-0.8 або 1.5,-0.8,1.004,1.004"));
    pdfColumn->addWidget(edPdfCorrection);
    pdfColumn->addStretch(1);
    print->addLayout(pdfColumn);
    print->addWidget(RibbonDivider(tshPrint));
    btnPrintJournal = RibbonButton(Actions->acPrintJournal, tshPrint);
    btnPrintJournal->setObjectName(QStringLiteral("btnPrintJournal"));
    print->addWidget(btnPrintJournal);
    print->addWidget(RibbonDivider(tshPrint));
    // The calibration and the correction it gave, one above the other: the page must fit 1366 pixels.
    auto* calibrationColumn = new QVBoxLayout;
    // Text beside a 24-pixel icon, so the label below fits in the same column.
    btnCalibratePrinter = new QToolButton(tshPrint);
    btnCalibratePrinter->setObjectName(QStringLiteral("btnCalibratePrinter"));
    btnCalibratePrinter->setDefaultAction(Actions->acCalibratePrinter);
    btnCalibratePrinter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCalibratePrinter->setIconSize(QSize(24, 24));
    btnCalibratePrinter->setAutoRaise(true);
    calibrationColumn->addWidget(btnCalibratePrinter);
    lblCorrection = new QLabel(tshPrint);
    lblCorrection->setObjectName(QStringLiteral("lblCorrection"));
    lblCorrection->setWordWrap(true);
    // A fixed width, which ShowCorrectionText measures when it shortens long words.
    lblCorrection->setFixedWidth(280);
    lblCorrection->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    calibrationColumn->addWidget(lblCorrection, 1);
    print->addLayout(calibrationColumn);
    print->addStretch(1);

    // Допомога
    auto* help = static_cast<QHBoxLayout*>(tshHelp->layout());
    help->addWidget(RibbonButton(Actions->acHelp, tshHelp));
    auto* updates = new QGroupBox(QStringLiteral("Доступні оновлення"), tshHelp);
    updates->setObjectName(QStringLiteral("gbUpdates"));
    auto* updatesLayout = new QHBoxLayout(updates);
    updatesLayout->setContentsMargins(6, 2, 6, 2);
    auto* warning = new QLabel(updates);
    warning->setObjectName(QStringLiteral("imgUpdateWarning"));
    warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    SetHint(warning, QStringLiteral("Для коректного заповнення додатків<br><u>напередодні</u> роздрукування "
                                    "<b>обов'язково перевірте наявність нової версії</b> програми<br>та за "
                                    "необхідності <b>оновіть</b> її."));
    updatesLayout->addWidget(warning);
    auto* updatesColumn = new QVBoxLayout;
    cbAutoCheckUpdate = new QCheckBox(QStringLiteral("Перевіряти автоматично"), updates);
    cbAutoCheckUpdate->setObjectName(QStringLiteral("cbAutoCheckUpdate"));
    SetHint(cbAutoCheckUpdate,
            QStringLiteral("Перевіряти наявність нової версії <b>при кожному старті програми "
                           "(рекомендується)</b><p>(Необхідно активне підключення до "
                           "Інтернету)"));
    // Checked here as a default; MirrorSession then applies the session's value.
    cbAutoCheckUpdate->setChecked(true);
    updatesColumn->addWidget(cbAutoCheckUpdate);
    btnCheckUpdate = new QToolButton(updates);
    btnCheckUpdate->setObjectName(QStringLiteral("btnCheckUpdate"));
    btnCheckUpdate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCheckUpdate->setIcon(Actions->acCheckUpdate->icon());
    btnCheckUpdate->setText(QStringLiteral("Перевірити зараз..."));
    btnCheckUpdate->setAutoRaise(true);
    // Copies the action's enabled state and tooltip now and on each change of the action. A click
    // triggers the action, while the button keeps its own caption.
    const auto syncCheckUpdate = [this] {
        btnCheckUpdate->setEnabled(Actions->acCheckUpdate->isEnabled());
        btnCheckUpdate->setToolTip(Actions->acCheckUpdate->toolTip());
    };
    syncCheckUpdate();
    connect(Actions->acCheckUpdate, &QAction::changed, btnCheckUpdate, syncCheckUpdate);
    connect(btnCheckUpdate, &QToolButton::clicked, Actions->acCheckUpdate, &QAction::trigger);
    updatesColumn->addWidget(btnCheckUpdate);
    updatesLayout->addLayout(updatesColumn);
    help->addWidget(updates);
    help->addWidget(RibbonButton(Actions->acShowAbout, tshHelp));
    help->addStretch(1);

    // Starts on the first page after tshMenu, the data page.
    sPageControl1->setCurrentIndex(1);
    RibbonPages->setCurrentIndex(1);
    // Clicking the menu tab opens MainMenu. pageChanging and currentChanged bracket a switch
    // between sPageControl1PageChanging and sPageControl1Change.
    connect(sPageControl1, &TRibbonTabBar::menuTabClicked, this, &TMainF::PopupMainMenu);
    connect(sPageControl1, &TRibbonTabBar::pageChanging, this, &TMainF::sPageControl1PageChanging);
    connect(sPageControl1, &QTabBar::currentChanged, this, [this](int index) {
        if (index == TRibbonTabBar::MenuTab) {
            // Only reachable by keyboard focus tricks: the menu tab never shows a page.
            sPageControl1->setCurrentIndex(RibbonPages->currentIndex());
            return;
        }
        RibbonPages->setCurrentIndex(index);
        sPageControl1Change();
    });

    // The ribbon becomes the menu widget, above the central widget, so the overlay panels placed
    // at y 0 start at its bottom edge.
    setMenuWidget(ribbon);
}

void TMainF::CreateCentre()
{
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("PanelCentre"));
    auto* layout = new QHBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelLeft = new QWidget(centre);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    // The side panels have fixed widths, so only the preview grows with the window.
    PanelLeft->setFixedWidth(201);
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(2, 2, 2, 2);
    lbPupils = new QListWidget(PanelLeft);
    lbPupils->setObjectName(QStringLiteral("lbPupils"));
    // One line per graduate: the layout stays cheap while a long list grows row by row.
    lbPupils->setUniformItemSizes(true);
    // Row changes go to the session through RunCommand. The session's selectionChanged then sets
    // the row under a blocker, so the two do not loop.
    connect(lbPupils, &QListWidget::currentRowChanged, this,
            [this](int row) { RunCommand(this, [this, row] { Session.SetSelected(row); }); });
    SetHint(lbPupils, QStringLiteral("<b>Список учнів</b>, що імпортовано з MS Excel"));
    left->addWidget(lbPupils);

    // Made here rather than in CreateControllers, because its widget sits in the centre's layout.
    Preview = new TPreviewController(Session, *Actions, *this, centre);
    connect(Preview, &TPreviewController::contextMenuRequested, this,
            [this](const QPoint& pos) { MainPopupMenu->popup(pos); });

    PanelRight = new QWidget(centre);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    PanelRight->setFixedWidth(231);
    auto* right = new QVBoxLayout(PanelRight);
    right->setContentsMargins(8, 8, 8, 8);
    const auto helpLabel = [this](const char* name) {
        auto* label = new QLabel(PanelRight);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont f = label->font();
        f.setPixelSize(13);
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(pal);
        return label;
    };
    // lblHelp1 shows either the help or the selected pupil's problems, through
    // ShowSelectedProblems; lblHelp2 keeps a fixed note.
    lblHelp1 = helpLabel("lblHelp1");
    lblHelp2 = helpLabel("lblHelp2");
    lblHelp2->setText(HelpBlankNote);
    right->addWidget(lblHelp1);
    right->addWidget(lblHelp2);
    right->addStretch(1);

    layout->addWidget(PanelLeft);
    layout->addWidget(Preview->Widget(), 1);
    layout->addWidget(PanelRight);
    setCentralWidget(centre);
}

void TMainF::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sStatusBar"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < StatusPanelCount; ++i) {
        // Panel i gets StatusWidths[i]. StatusText and SetStatusText index StatusPanels with at(),
        // so an index outside 0 to StatusPanelCount-1 throws.
        auto* panel = new TStatusPanel(StatusWidths[i], bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 3) {
            panel->setAlignment(Qt::AlignCenter); // the zoom
        }
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
        StatusPanels[size_t(i)] = panel;
    }
}

// --- Window events ---

void TMainF::FormShow()
{
    // Runs once, from showEvent. The settings are read here rather than in the constructor, and
    // m_shown records that for FormDestroy.
    SharedDataPanel->LoadCommonSettings(false);
    Layout->InitBlankLayout();
    ShowHelp({HelpImport});
    SharedDataPanel->StartSchoolEcho();
}

void TMainF::FormActivate()
{
    Updates->WindowActivated();
    // The overlay panels are placed again on each activation, so they follow the window's current
    // width.
    PlaceOverlayPanels();
}

void TMainF::FormDestroy()
{
    // The update timer is stopped and the filter removed first, so neither reaches a window that
    // is being torn down.
    Updates->UpdateTimer->stop();
    qApp->removeEventFilter(this);
    if (!m_shown) {
        return; // the settings were never read: writing would replace them with defaults
    }
    try {
        SharedDataPanel->SaveCommonSettings();
    } catch (const std::exception& e) {
        // The window is going away; the error still reaches the user.
        ShowError(nullptr, QString::fromUtf8(e.what()));
    }
}

void TMainF::PlaceOverlayPanels()
{
    // Over the right part of the window, its top edge at the bottom of the ribbon.
    const QWidget* client = centralWidget();
    for (QWidget* panel : {static_cast<QWidget*>(SharedDataPanel), static_cast<QWidget*>(Print->PartialPrintPanel)}) {
        panel->adjustSize();
        // Right-aligned. A 300-wide panel in a 1000-wide centre goes to x 700, and a panel wider
        // than the centre starts at 0.
        panel->move(std::max(0, client->width() - panel->width()), 0);
    }
}

bool TMainF::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Runs FormActivate on each activation and still passes the event on.
        RunCommand(this, [this] { FormActivate(); });
    }
    return QMainWindow::event(event);
}

void TMainF::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, do not count, and m_shown makes
    // FormShow run only once.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        RunCommand(this, [this] { FormShow(); });
    }
    // The preview is refitted on every show.
    Preview->ScheduleRefit();
}

bool TMainF::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // The filter sees every object's events; of the resizes, only those of the preview widget
        // matter.
        if (watched == Preview->Widget()) {
            Preview->ScheduleRefit();
        }
        break;
    case QEvent::MouseButtonRelease:
        // A click on the unsaved-changes label saves the layout.
        if (watched == lblModified && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            RunCommand(this, [this] { Layout->acSaveBlankSettingsExecute(); });
            // Consumed, so the label gets no further click handling.
            return true;
        }
        break;
    case QEvent::KeyPress: {
        // Esc anywhere in the window clears the print switches while their panel is shown.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && Print->PartialPrintPanel->isVisible() &&
            widget && widget->window() == this && (widget == focus || (!focus && widget == this))) {
            // Acts as a press of the panel's button, and the Escape is consumed.
            Print->PartialPrintPanel->btnPrintNothing->click();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        // The window previews every key: deliver once, to the first receiver inside this window.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // The same single-receiver rule as for key presses, so FormKeyUp runs once per release.
        if (widget && widget->window() == this && (widget == focus || (!focus && widget == this))) {
            RunCommand(this, [this, event] { FormKeyUp(static_cast<QKeyEvent*>(event)); });
        }
        break;
    }
    case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            // A wheel event over any widget of this window goes to the preview, and its return
            // value decides whether the event is consumed.
            return Preview->MouseWheel(static_cast<QWheelEvent*>(event));
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainF::FormKeyUp(QKeyEvent* event)
{
    Preview->KeyReleased(event);
}

void TMainF::closeEvent(QCloseEvent* event)
{
    if (Updates->UpdateBusy()) {
        // Stop the transfer first; the window closes once it has wound down.
        Updates->StopForClose();
        event->ignore();
        return;
    }
    bool close = true;
    // close starts as true, and only FormCloseQuery's answer can change it.
    RunCommand(this, [this, &close] { close = Layout->FormCloseQuery(); });
    if (close) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainF::dragEnterEvent(QDragEnterEvent* event)
{
    // Checked on entry and again on each move, so a drag over the window is refused once a long
    // command starts.
    if (Drops->AcceptsDrop(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TMainF::dragMoveEvent(QDragMoveEvent* event)
{
    if (Drops->AcceptsDrop(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TMainF::dropEvent(QDropEvent* event)
{
    // Checked once more at the drop itself.
    if (!Drops->AcceptsDrop(event->mimeData())) {
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // All URLs are collected, though HandleDroppedFile uses only the first; a URL that is not
        // local gives an empty string.
        paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    // Handled once the drop has returned, so the file manager is not held up by an import.
    QTimer::singleShot(0, this, [this, paths] { Drops->HandleDroppedFile(paths); });
}

// --- Operations ---

void TMainF::OpenGivenFiles(const QStringList& paths)
{
    for (const QString& p : paths) {
        // Stored as absolute paths, so a later change of the working directory does not affect
        // them.
        m_givenFiles << QFileInfo(p).absoluteFilePath();
    }
    if (!m_givenFiles.isEmpty()) {
        // After the first show: the settings' remembered layout must not replace a layout given here.
        QTimer::singleShot(0, this, &TMainF::OpenNextGivenFile);
    }
}

void TMainF::OpenNextGivenFile()
{
    // m_openingGiven stops a second file from starting while one is still being handled, for
    // example from an event loop that runs inside HandleDroppedFile.
    if (m_givenFiles.isEmpty() || m_openingGiven) {
        return;
    }
    // A file handed over while the user answers a dialog or waits for an import waits its turn.
    if (QApplication::activeModalWidget() || WaitPanel->isVisible()) {
        // Checks again every 250 ms until no modal dialog is open and the wait panel is hidden.
        QTimer::singleShot(250, this, &TMainF::OpenNextGivenFile);
        return;
    }
    m_openingGiven = true;
    const QString path = m_givenFiles.takeFirst();
    Drops->HandleDroppedFile({path});
    m_openingGiven = false;
    if (!m_givenFiles.isEmpty()) {
        // The next file waits for a later turn of the event loop, so only one file is opened per
        // turn.
        QTimer::singleShot(0, this, &TMainF::OpenNextGivenFile);
    }
}

void TMainF::ShowOnTop()
{
    if (isMinimized()) {
        // Clears only the minimised flag, so a window that was maximised stays maximised.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    show();
    raise();
    activateWindow();
}

// A queue name has no space to wrap at: a word wider than the label is shortened in its
// middle to what the rest of its line leaves, and the whole text is in the tooltip.
void TMainF::ShowCorrectionSummary()
{
    ShowCorrectionText(Print->CorrectionSummary());
}

void TMainF::ShowCorrectionText(const QString& text)
{
    const QFontMetrics metrics(lblCorrection->font());
    // The usable width is the label's width minus both margins and two more pixels.
    const int width = lblCorrection->width() - lblCorrection->margin() * 2 - 2;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) <= width) {
                continue;
            }
            // The word takes what the rest of its line leaves, so the line stays one line.
            QStringList others = words;
            others.removeOne(word);
            const int rest = metrics.horizontalAdvance(others.join(QLatin1Char(' ')) + QLatin1Char(' '));
            // Example: width 276 and rest 120 give the word 156, which is at least a third of 276
            // (92). With rest 200 only 76 would be left, so the word gets the full 276 and the
            // line wraps.
            word = metrics.elidedText(word, Qt::ElideMiddle, width - rest >= width / 3 ? width - rest : width);
        }
        line = words.join(QLatin1Char(' '));
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    lblCorrection->setText(shown);
    // The tooltip is set only when something was shortened, and is cleared otherwise.
    lblCorrection->setToolTip(shown == text ? QString() : text);
}

void TMainF::UpdateTitle()
{
    setWindowTitle(MainCaption(Session.BlankLayout.BlankFileName, Session.ImportedSheetFile));
}

void TMainF::ShowHelp(const QStringList& texts)
{
    m_help = texts;
    ShowSelectedProblems();
}

// The selected graduate's problems stand where the help does; without any, the help.
void TMainF::ShowSelectedProblems()
{
    // Report comes from the last preflight. A selection of -1 shows the help.
    const TProblems problems = Report.ProblemsOf(Session.Selected());
    QString text;
    if (Session.Selected() >= 0 && !problems.empty()) {
        text = QStringLiteral("Увага! Цей додаток надрукується не так, як слід:\n");
        for (const TProblem& p : problems) {
            text += QStringLiteral("\n• ") + p.Text;
        }
        lblHelp1->setStyleSheet(QStringLiteral("color: #b00000;"));
    } else {
        for (const QString& t : std::as_const(m_help)) {
            // Help paragraphs are separated by blank lines.
            text += t + QStringLiteral("\n\n");
        }
        lblHelp1->setStyleSheet(QString());
    }
    lblHelp1->setText(text);
}

void TMainF::SchedulePreflight()
{
    // Many changes within one event-loop turn give a single check: the first sets the flag and
    // queues the run, and the others return here.
    if (m_preflightPending) {
        return;
    }
    m_preflightPending = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the check runs, so a change made during the check schedules
        // another one.
        m_preflightPending = false;
        RunCommand(this, [this] { RunPreflight(); });
    });
}

void TMainF::RunPreflight()
{
    Report = CheckSession(Session);
    m_listChangedSinceCheck = false;
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Bounded by both the list and the session's pupils, because the two can differ in length
    // while rows are still being added.
    for (int i = 0; i < lbPupils->count() && size_t(i) < Session.Pupils.size(); ++i) {
        const TProblems problems = Report.ProblemsOf(i);
        QListWidgetItem* item = lbPupils->item(i);
        item->setIcon(problems.empty() ? QIcon() : warning);
        QString tip;
        for (const TProblem& p : problems) {
            // One bulleted line per problem, and an empty tooltip when there are none.
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("• ") + p.Text;
        }
        item->setToolTip(tip);
    }
    ShowSelectedProblems();
}

QString TMainF::StatusText(int panel) const
{
    return StatusPanels.at(size_t(panel))->text();
}

void TMainF::SetStatusText(int panel, const QString& text)
{
    StatusPanels.at(size_t(panel))->setText(text);
}

QWidget* TMainF::OverlayHost()
{
    // The overlay panels live in the central widget, the same widget PlaceOverlayPanels measures.
    return centralWidget();
}

QWidget* TMainF::ActivePageWidget() const
{
    return RibbonPages->currentWidget();
}

TShell::TPage TMainF::ActivePage() const
{
    const QWidget* page = RibbonPages->currentWidget();
    // Any other page, tshMenu included, reads as Data.
    return page == tshMaket ? TPage::Maket
         : page == tshPrint ? TPage::Print
         : page == tshHelp  ? TPage::Help
                            : TPage::Data;
}

void TMainF::SetActivePage(TPage page)
{
    SetActivePage(page == TPage::Maket   ? tshMaket
                  : page == TPage::Print ? tshPrint
                  : page == TPage::Help  ? tshHelp
                                         : tshData);
}

void TMainF::SetActivePage(QWidget* page)
{
    // Tab indices equal page indices, as CreateRibbon builds them, so the page's index selects its
    // tab.
    sPageControl1->SelectPage(RibbonPages->indexOf(page));
}

void TMainF::PopupExtraRowsMenu()
{
    // So the user can switch on the extra rows for marks.
    MainPopupMenu->popup(mapToGlobal(QPoint(width() / 2, height() / 2)));
}

void TMainF::PopupMainMenu()
{
    const QRect tab = sPageControl1->tabRect(TRibbonTabBar::MenuTab);
    // Opened under the bottom-left corner of the menu tab.
    MainMenu->popup(sPageControl1->mapToGlobal(tab.bottomLeft()));
}

void TMainF::sPageControl1PageChanging(int newIndex)
{
    // Nothing happens for a click on the current tab, or while a change is already under way.
    if (newIndex == sPageControl1->currentIndex() || m_pageChangePending) {
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The partial-print panel is closed through its action before the page is left.
    if (Actions->acShowPartialPrintPanel->isChecked()) {
        Actions->acShowPartialPrintPanel->trigger();
    }
    // Pending events, including those from closing the panel, are handled while painting is still
    // enabled.
    QCoreApplication::processEvents();
    m_pageChangePending = true;
    // Painting stays off until sPageControl1Change, which turns it on again and restores the
    // cursor.
    setUpdatesEnabled(false);
}

void TMainF::sPageControl1Change()
{
    // Acts only after a PageChanging that set the flag, so each override cursor is restored
    // exactly once.
    if (!m_pageChangePending) {
        return;
    }
    m_pageChangePending = false;
    if (ActivePageWidget() == tshPrint) {
        // The default printer may have changed since: the correction shown is the one a print takes.
        ShowCorrectionSummary();
    }
    setUpdatesEnabled(true);
    // repaint() paints at once instead of waiting in the event queue.
    repaint();
    QGuiApplication::restoreOverrideCursor();
}

} // namespace dudavavo

#include "ui/shell/MainF.h"

#include "ui/base/BandMenu.h"
#include "ui/base/HelpTexts.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/base/Prompt.h"
#include "ui/base/RibbonTabBar.h"
#include "ui/base/StatusPanel.h"
#include "core/base/AppInfo.h"
#include "core/base/HintText.h"
#include "ui/layout/BlankSettingsF.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/ImgLineView.h"
#include "core/output/PdfExport.h"
#include "core/render/BlankImitation.h"
#include "core/base/TextUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void InitRibbonIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace dudavavo {

namespace {

constexpr int RibbonHeight = 89;
constexpr int TabWidth = 100;
constexpr int TabHeight = 24;
constexpr int StatusWidths[TMainF::StatusPanelCount] = {100, 250, 400, 120, 400};
constexpr int UpdateCheckDelayMs = 5000;

QFrame* Divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Splits a long caption into two lines at the blank nearest its middle.
QString RibbonCaption(const QString& caption)
{
    constexpr int MaxLine = 16;
    if (caption.size() <= MaxLine) {
        return caption;
    }
    const qsizetype middle = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - middle) < std::abs(best - middle))) {
            best = i;
        }
    }
    if (best < 0) {
        return caption;
    }
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

// A check box that shows a checkable action and runs it when clicked.
void BindCheckBox(QCheckBox* box, QAction* action)
{
    const auto sync = [box, action] {
        box->setText(action->text());
        box->setChecked(action->isChecked());
        box->setEnabled(action->isEnabled());
        box->setToolTip(action->toolTip());
    };
    sync();
    QObject::connect(action, &QAction::changed, box, sync);
    QObject::connect(box, &QCheckBox::clicked, action, [action, sync] {
        action->trigger();
        sync();
    });
}

} // namespace

TMainF::TMainF(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainF"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        DrawState.ScreenPpi = qRound(screen->logicalDotsPerInchY());
    }
    DrawState.Layout = &BlankLayout;
    DrawState.UpdateScale();

    CreateActions();
    CreateMenus();
    CreateRibbon();
    CreateCentre();
    CreateStatusBar();
    CreateWaitPanel();
    CreateSharedDataPanel();
    CreateFontsMenu();
    CreatePartialPrintPanel();
    CreatePrintCommands();
    CreateLayoutEditing();
    CreateUpdates();

    UpdateTimer = new QTimer(this);
    UpdateTimer->setObjectName(QStringLiteral("UpdateTimer"));
    UpdateTimer->setInterval(UpdateCheckDelayMs);
    UpdateTimer->setSingleShot(true);
    connect(UpdateTimer, &QTimer::timeout, this,
            [this] { RunCommand(this, [this] { UpdateTimerTimer(); }); });

    // Centred on the desktop while not maximised.
    resize(1100, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - rect().center());
    }
    FormCreate();
}

TMainF::~TMainF()
{
    FormDestroy();
    // Child widgets outlive the members; the guide lines must not outlive the layout they watch.
    if (GuideLines) {
        GuideLines->DestroyImgLines();
    }
}

QAction* TMainF::NewAction(const char* name, const QString& caption, const QString& hint,
                           const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    SetHint(action, hint);
    addAction(action);
    ActionList32 << action;
    return action;
}

void TMainF::SetHint(QObject* target, const QString& hint)
{
    target->setProperty("hint", hint);
    const QString html = HintToHtml(hint, QToolTip::font());
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(html);
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(html);
    }
}

void TMainF::CreateActions()
{
    ::InitRibbonIcons();
    const auto icon = [](const char* name) {
        return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
    };

    acSharedData = NewAction("acSharedData", QStringLiteral("Спільні дані..."),
                             QStringLiteral("<b>Редагування загальних для всіх випускників даних...</b>"));
    acSharedData->setIcon(icon("shared-data"));
    acOpenTemplate = NewAction(
        "acOpenTemplate", QStringLiteral("Створити оціночну відомість..."),
        QStringLiteral("<b>Створення оціночної відомості...</b><p><p>Відкрити шаблон Excel для введення "
                       "даних.<br>Саме цю оціночну відомость слід импортувати до програми."),
        QKeySequence(Qt::CTRL | Qt::Key_N));
    acOpenTemplate->setIcon(icon("create-sheet"));
    acImportFromExcel = NewAction(
        "acImportFromExcel", QStringLiteral("Імпортувати оціночну відомість..."),
        QStringLiteral(
            "<b>Імпорт даних з оціночної відомості MS Excel... (Ctrl+O)</b><p><p>Імпортувати дані з "
            "оціночної відомості,<br>що створена з наданого шаблону"),
        QKeySequence(Qt::CTRL | Qt::Key_O));
    acImportFromExcel->setIcon(icon("import-sheet"));
    acBlankSettings = NewAction(
        "acBlankSettings", QStringLiteral("Налаштувати макет бланку..."),
        QStringLiteral(
            "<b>Відкриття діалогового вікна для налаштування макету бланку...</b><p><p>У цьому вікні "
            "також можна зберегти налаштування до файлу<br>або завантажити попередньо збережені "
            "налаштування"));
    acBlankSettings->setIcon(icon("layout-settings"));
    acBlankAppearance =
        NewAction("acBlankAppearance", QStringLiteral("Показати бланк"),
                  QStringLiteral("<b>Показати / Сховати бланк додатку</b><p><p>Бланк показано "
                                 "сірим кольором тільки на попередньому перегляді.<br>На принтер "
                                 "він не виводиться."));
    acBlankAppearance->setIcon(icon("show-blank"));
    acBlankAppearance->setCheckable(true);
    acBlankAppearance->setChecked(true);
    acUndo = NewAction("acUndo", QStringLiteral("Скасувати"),
                       QStringLiteral("Скасувати останню зміну макета"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    acUndo->setIcon(icon("undo"));
    acOpenBlank =
        NewAction("acOpenBlank", QStringLiteral("Відкрити макет..."),
                  QStringLiteral("<b>Відкрити макет...</b><p><p>Відкриття раніш збереженого макету бланка"));
    acOpenBlank->setIcon(icon("open-layout"));
    acSaveBlankSettings =
        NewAction("acSaveBlankSettings", QStringLiteral("Зберегти зміни макету"),
                  QStringLiteral("Зберегти зміни макету"), QKeySequence(Qt::CTRL | Qt::Key_S));
    acSaveBlankSettings->setIcon(icon("save-layout"));
    acRestoreDefaultBlank =
        NewAction("acRestoreDefaultBlank", QStringLiteral("Відновити налаштування макету за замовчуванням"),
                  QStringLiteral("Відновити налаштування макету за замовчуванням"));
    acRestoreDefaultBlank->setIcon(icon("restore-layout"));
    acFonts = NewAction("acFonts", QStringLiteral("Шрифти..."),
                        QStringLiteral("<b>Шрифти...</b><p><p>Вибір шрифтів для окремих частин додатку.<br>"
                                       "Наприклад, задовга назва навчального закладу вміститься у бланк<br>"
                                       "лише вужчим або меншим шрифтом."));
    acFonts->setIcon(icon("fonts"));
    acPrint =
        NewAction("acPrint", QStringLiteral("Друк на поточний принтер"),
                  QStringLiteral("Виведення <b>на поточний</b> принтер"), QKeySequence(Qt::CTRL | Qt::Key_P));
    acPrint->setIcon(icon("print"));
    acSelectPrinter = NewAction(
        "acSelectPrinter", QStringLiteral("Друк із вибором принтера..."),
        QStringLiteral(
            "<b>Друк після діалогу вибору принтера</b><p><p>Також з цього діалогу (за наявності проблем "
            "із друком)<br>можна змінити налаштування принтера.<p><p><u><b>Зверніть увагу</b>, що "
            "налаштування принтера<br>вкрай небажано змінювати, якщо із друком все гаразд!</u>"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    acSelectPrinter->setIcon(icon("select-printer"));
    acShowPartialPrintPanel = NewAction(
        "acShowPartialPrintPanel", QStringLiteral("Частковий друк..."),
        QStringLiteral(
            "<b>Частковий друк...</b><br><br>Можливість друкувати (чи ні) окремі частини даних.<br>Це "
            "дає змогу додрукувати якусь частину пізніше.<br>Зверніть увагу, що ці опції <u>не "
            "зберігаються</u> після закриття програми"));
    acShowPartialPrintPanel->setCheckable(true);
    acShowPartialPrintPanel->setIcon(icon("partial-print"));

    const auto printSwitch = [this](const char* name, const QString& caption, const QString& hint) {
        QAction* a = NewAction(name, caption, hint);
        a->setCheckable(true);
        a->setChecked(true);
        return a;
    };
    acPrintSeriaNumb = printSwitch("acPrintSeriaNumb", QStringLiteral("Серію та № диплома"),
                                   QStringLiteral("<b>Друкувати серію та № диплома</b><br>"));
    acPrintFIO = printSwitch("acPrintFIO", QStringLiteral("П.І.Б."),
                             QStringLiteral("<b>Друкувати прізвище, ім'я та по батькові випускника</b><br>"));
    acPrintSchoolName =
        printSwitch("acPrintSchoolName", QStringLiteral("Назву навч. закладу та дати навчання"),
                    QStringLiteral("<b>Друкувати назву навчального закладу та дати навчання</b><br>"));
    acPrintProfession = printSwitch("acPrintProfession", QStringLiteral("Професію"),
                                    QStringLiteral("<b>Друкувати професію, за якою навчався</b><br>"));
    acPrintMarks = printSwitch("acPrintMarks", QStringLiteral("Оцінки"),
                               QStringLiteral("<b>Друкувати оцінки</b><br>Друкувати підсумкові оцінки"));
    acPrintQual = printSwitch(
        "acPrintQual", QStringLiteral("Кваліфікацію"),
        QStringLiteral(
            "<b>Друкувати кваліфікацію</b><br>Друкувати отриману кваліфікацію та дату її присвоєння"));
    acPrintChiefs =
        printSwitch("acPrintChiefs", QStringLiteral("Прізвища директора та голови комісії"),
                    QStringLiteral("<b>Друкувати прізвища директора та голови комісії</b><br>Друкувати "
                                   "прізвища та ініціали директора та голови комісії"));
    acPrintDateRegNum = printSwitch("acPrintDateRegNum", QStringLiteral("Реєстр. № та дату видачі"),
                                    QStringLiteral("<b>Друкувати реєстр. № та дату видачі</b><br>Друкувати "
                                                   "реєстраційний номер та дату видачі документа"));

    acHelp =
        NewAction("acHelp", QStringLiteral("Допомога..."),
                  QStringLiteral("<b>Довідка в Інтернеті...</b><p><p>Перехід до довідкового розділу<br>на "
                                 "сайті програми."));
    acHelp->setIcon(icon("help"));
    acCheckUpdate = NewAction("acCheckUpdate", QStringLiteral("Перевірити доступні оновлення зараз..."),
                              QStringLiteral("Перевірити наявність нової версії зараз!<p>Необхідно активне "
                                             "підключення до Інтернету"));
    acCheckUpdate->setIcon(icon("check-updates"));
    acShowAbout =
        NewAction("acShowAbout", QStringLiteral("Про програму..."), QStringLiteral("Про програму..."));
    acShowAbout->setIcon(icon("about"));

    // A command whose part of the program is not built yet is there but cannot be run.
    for (QAction* a : std::as_const(ActionList32)) {
        a->setEnabled(false);
    }
    for (QAction* a : {acBlankAppearance, acOpenTemplate, acImportFromExcel, acSharedData}) {
        a->setEnabled(true);
    }
    acSharedData->setCheckable(true);
    connect(acSharedData, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acSharedDataExecute(); }); });
    connect(acOpenTemplate, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { btnOpenTemplateClick(); }); });
    connect(acImportFromExcel, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acImportFromExcelExecute(); }); });
    connect(acBlankAppearance, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acBlankAppearanceExecute(); }); });
}

void TMainF::CreateMenus()
{
    MainMenu = new TBandMenu(ProductName, this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setToolTipsVisible(true);
    MainMenu->addAction(acSharedData);
    MainMenu->addSeparator();
    MainMenu->addAction(acOpenTemplate);
    MainMenu->addAction(acImportFromExcel);
    MainMenu->addAction(acBlankSettings);
    QMenu* printMenu = MainMenu->addMenu(QStringLiteral("Друк"));
    printMenu->setObjectName(QStringLiteral("mPrint"));
    printMenu->addAction(acPrint);
    printMenu->addAction(acSelectPrinter);
    MainMenu->addSeparator();
    MainMenu->addAction(acHelp);
    MainMenu->addAction(acCheckUpdate);
    MainMenu->addAction(acShowAbout);
    MainMenu->addSeparator();
    mExit = MainMenu->addAction(QStringLiteral("Вихід"));
    mExit->setObjectName(QStringLiteral("mExit"));
    mExit->setIcon(QIcon(QStringLiteral(":/icons/exit.svg")));
    connect(mExit, &QAction::triggered, this, &QWidget::close);

    MainPopupMenu = new QMenu(this);
    MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    MainPopupMenu->addAction(acUndo);
    MainPopupMenu->addSeparator();
    mAllowDopBottomRow =
        MainPopupMenu->addAction(QStringLiteral("Використовувати місце знизу лівої сторінки"));
    mAllowDopBottomRow->setObjectName(QStringLiteral("mAllowDopBottomRow"));
    mAllowDopTopRow =
        MainPopupMenu->addAction(QStringLiteral("Використовувати місце зверху правої сторінки"));
    mAllowDopTopRow->setObjectName(QStringLiteral("mAllowDopTopRow"));
    for (QAction* a : {mAllowDopBottomRow, mAllowDopTopRow}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this] { RunCommand(this, [this] { RedrawSupplement(); }); });
    }
}

QToolButton* TMainF::LargeButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    // Full page height: the style then puts every icon at the top, in one row whatever the caption.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setAutoRaise(true);
    button->setMinimumWidth(72);
    // Long captions break under the icon, as on a ribbon; the action's own text stays one line for menus.
    const auto wrap = [button, action] { button->setText(RibbonCaption(action->text())); };
    wrap();
    connect(action, &QAction::changed, button, wrap);
    button->setObjectName(QStringLiteral("btn_") + action->objectName());
    return button;
}

void TMainF::CreateRibbon()
{
    auto* ribbon = new QWidget(this);
    ribbon->setObjectName(QStringLiteral("Ribbon"));
    ribbon->setFixedHeight(RibbonHeight + 20);
    auto* ribbonLayout = new QVBoxLayout(ribbon);
    ribbonLayout->setContentsMargins(0, 0, 0, 0);
    ribbonLayout->setSpacing(0);

    sPageControl1 = new TRibbonTabBar(ribbon);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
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
    data->addWidget(LargeButton(acSharedData, tshData));
    data->addWidget(Divider(tshData));
    data->addWidget(LargeButton(acOpenTemplate, tshData));
    data->addWidget(Divider(tshData));
    data->addWidget(LargeButton(acImportFromExcel, tshData));
    data->addStretch(1);

    // Макет
    auto* maket = static_cast<QHBoxLayout*>(tshMaket->layout());
    maket->addWidget(LargeButton(acBlankSettings, tshMaket));
    cbBlankAppearance = new QCheckBox(tshMaket);
    cbBlankAppearance->setObjectName(QStringLiteral("cbBlankAppearance"));
    BindCheckBox(cbBlankAppearance, acBlankAppearance);
    cbBlankAppearance->setIcon(acBlankAppearance->icon());
    maket->addWidget(cbBlankAppearance);
    maket->addWidget(Divider(tshMaket));
    auto* undo = new QToolButton(tshMaket);
    undo->setObjectName(QStringLiteral("btnUndo"));
    undo->setDefaultAction(acUndo);
    undo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    undo->setIconSize(QSize(32, 32));
    undo->setAutoRaise(true);
    maket->addWidget(undo, 0, Qt::AlignTop); // its icon in the row of the others
    maket->addWidget(LargeButton(acOpenBlank, tshMaket));
    maket->addWidget(LargeButton(acSaveBlankSettings, tshMaket));
    maket->addWidget(LargeButton(acRestoreDefaultBlank, tshMaket));
    maket->addWidget(Divider(tshMaket));
    btnFonts = LargeButton(acFonts, tshMaket);
    btnFonts->setObjectName(QStringLiteral("btnFonts"));
    maket->addWidget(btnFonts);
    lblModified = new QLabel(QStringLiteral("Зміни не збережені !"), tshMaket);
    lblModified->setObjectName(QStringLiteral("lblModified"));
    lblModified->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblModified->setCursor(Qt::PointingHandCursor);
    SetHint(lblModified, QStringLiteral("Зберегти зміни макету"));
    lblModified->hide();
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
    btnPrint = LargeButton(acPrint, tshPrint);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    print->addWidget(btnPrint);
    btnSelectPrinter = LargeButton(acSelectPrinter, tshPrint);
    btnSelectPrinter->setObjectName(QStringLiteral("btnSelectPrinter"));
    print->addWidget(btnSelectPrinter);
    btnShowPartialPrintPanel = LargeButton(acShowPartialPrintPanel, tshPrint);
    btnShowPartialPrintPanel->setObjectName(QStringLiteral("btnShowPartialPrintPanel"));
    print->addWidget(btnShowPartialPrintPanel);
    print->addStretch(1);

    // Допомога
    auto* help = static_cast<QHBoxLayout*>(tshHelp->layout());
    help->addWidget(LargeButton(acHelp, tshHelp));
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
    cbAutoCheckUpdate->setChecked(true);
    updatesColumn->addWidget(cbAutoCheckUpdate);
    btnCheckUpdate = new QToolButton(updates);
    btnCheckUpdate->setObjectName(QStringLiteral("btnCheckUpdate"));
    btnCheckUpdate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCheckUpdate->setIcon(acCheckUpdate->icon());
    btnCheckUpdate->setText(QStringLiteral("Перевірити зараз..."));
    btnCheckUpdate->setAutoRaise(true);
    const auto syncCheckUpdate = [this] {
        btnCheckUpdate->setEnabled(acCheckUpdate->isEnabled());
        btnCheckUpdate->setToolTip(acCheckUpdate->toolTip());
    };
    syncCheckUpdate();
    connect(acCheckUpdate, &QAction::changed, btnCheckUpdate, syncCheckUpdate);
    connect(btnCheckUpdate, &QToolButton::clicked, acCheckUpdate, &QAction::trigger);
    updatesColumn->addWidget(btnCheckUpdate);
    updatesLayout->addLayout(updatesColumn);
    help->addWidget(updates);
    help->addWidget(LargeButton(acShowAbout, tshHelp));
    help->addStretch(1);

    sPageControl1->setCurrentIndex(1);
    RibbonPages->setCurrentIndex(1);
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
    PanelLeft->setFixedWidth(201);
    auto* left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(2, 2, 2, 2);
    lbPupils = new QListWidget(PanelLeft);
    lbPupils->setObjectName(QStringLiteral("lbPupils"));
    // One line per graduate: the layout stays cheap while a long list grows row by row.
    lbPupils->setUniformItemSizes(true);
    connect(lbPupils, &QListWidget::currentRowChanged, this,
            [this] { RunCommand(this, [this] { lbPupilsClick(); }); });
    SetHint(lbPupils, QStringLiteral("<b>Список учнів</b>, що імпортовано з MS Excel"));
    left->addWidget(lbPupils);

    PreviewScroll = new QScrollArea(centre);
    PreviewScroll->setObjectName(QStringLiteral("PreviewScroll"));
    PreviewScroll->setWidgetResizable(false);
    PreviewScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PreviewScroll->setBackgroundRole(QPalette::Dark);
    PreviewHost = new QWidget;
    PreviewHost->setObjectName(QStringLiteral("PreviewHost"));
    PanelPreview = new TPreviewPanel(PreviewHost);
    PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
    PreviewScroll->setWidget(PreviewHost);
    connect(PanelPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { MainPopupMenu->popup(PanelPreview->mapToGlobal(pos)); });
    connect(PanelPreview, &TPreviewPanel::previewClicked, this,
            [this] { RunCommand(this, [this] { ImgPreviewClick(); }); });

    GuideLines = new TGuideLines(BlankLayout, DrawState, PanelPreview);
    connect(GuideLines, &TGuideLines::linePressed, this, [this] {
        if (acShowPartialPrintPanel->isChecked()) {
            acShowPartialPrintPanel->trigger();
        }
    });
    connect(GuideLines, &TGuideLines::activeLineChanged, this,
            [this] { SetStatusText(2, GuideLines->ActiveLineStatus()); });
    connect(GuideLines, &TGuideLines::lineModified, this,
            [this](TImgLine* line) { RunCommand(this, [this, line] { BlankModified(line); }); });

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
    lblHelp1 = helpLabel("lblHelp1");
    lblHelp2 = helpLabel("lblHelp2");
    lblHelp2->setText(HelpBlankNote);
    right->addWidget(lblHelp1);
    right->addWidget(lblHelp2);
    right->addStretch(1);

    layout->addWidget(PanelLeft);
    layout->addWidget(PreviewScroll, 1);
    layout->addWidget(PanelRight);
    setCentralWidget(centre);
}

void TMainF::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sStatusBar"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < StatusPanelCount; ++i) {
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

void TMainF::CreateWaitPanel()
{
    WaitPanel = new QFrame(centralWidget());
    WaitPanel->setObjectName(QStringLiteral("WaitPanel"));
    WaitPanel->setFrameShape(QFrame::StyledPanel);
    WaitPanel->setFrameShadow(QFrame::Raised);
    WaitPanel->setAutoFillBackground(true);
    WaitPanel->setFixedSize(380, 160);
    auto* layout = new QVBoxLayout(WaitPanel);
    auto* caption = new QLabel(QStringLiteral("Зачекайте, будь ласка..."), WaitPanel);
    caption->setObjectName(QStringLiteral("lblWaitCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    caption->setFont(bold);
    caption->setAlignment(Qt::AlignCenter);
    lblWaitStatus = new QLabel(WaitPanel);
    lblWaitStatus->setObjectName(QStringLiteral("lblWaitStatus"));
    lblWaitStatus->setAlignment(Qt::AlignCenter);
    sProgressBar = new QProgressBar(WaitPanel);
    sProgressBar->setObjectName(QStringLiteral("sProgressBar"));
    sProgressBar->setTextVisible(false);
    lblDownloadDetailes = new QLabel(WaitPanel);
    lblDownloadDetailes->setObjectName(QStringLiteral("lblDownloadDetailes"));
    lblDownloadDetailes->setAlignment(Qt::AlignCenter);
    lblDownloadDetailes->hide();
    btnStop = new QPushButton(QStringLiteral("Зупинити"), WaitPanel);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    connect(btnStop, &QPushButton::clicked, this, &TMainF::btnStopClick);
    layout->addWidget(caption);
    layout->addWidget(lblWaitStatus);
    layout->addWidget(sProgressBar);
    layout->addWidget(lblDownloadDetailes);
    layout->addWidget(btnStop, 0, Qt::AlignHCenter);
    WaitPanel->hide();
}

// --- Window events ---

void TMainF::FormCreate()
{
    UpdateTitle();
    FillDictionaries(MarkWords, MonthNames);
    // The first paint fits the preview to the window.
    PanelPreview->setGeometry(1, 1, 3000, 2000);
    PreviewHost->resize(3002, 2002);
    QCoreApplication::processEvents();
    qApp->installEventFilter(this);
}

void TMainF::FormShow()
{
    LoadCommonSettings(false);
    ShowHelp({HelpImport});
    // Only now, so that filling the fields from the settings drew nothing.
    for (QLineEdit* field : {edSchool1, edSchool2}) {
        connect(field, &QLineEdit::textChanged, this,
                [this, field] { RunCommand(this, [this, field] { edSchoolChange(field); }); });
    }
    m_schoolEchoOn = true;
}

void TMainF::FormActivate()
{
    // An automatic check can thus happen 5 seconds after each activation.
    UpdateTimer->start();
    PlaceOverlayPanels();
}

void TMainF::FormDestroy()
{
    UpdateTimer->stop();
    qApp->removeEventFilter(this);
    if (!m_shown) {
        return; // the settings were never read: writing would replace them with defaults
    }
    try {
        SaveCommonSettings();
    } catch (const std::exception& e) {
        // The window is going away; the error still reaches the user.
        ShowError(nullptr, QString::fromUtf8(e.what()));
    }
}

void TMainF::BlankChangedHandler()
{
    RedrawBlank();
    RedrawSupplement();
    UpdateTitle();
}

bool TMainF::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        RunCommand(this, [this] { FormActivate(); });
    }
    return QMainWindow::event(event);
}

void TMainF::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        RunCommand(this, [this] { FormShow(); });
    }
    ScheduleRefit();
}

bool TMainF::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == PreviewScroll) {
            ScheduleRefit();
        }
        break;
    case QEvent::MouseButtonRelease:
        // A click on the unsaved-changes label saves the layout.
        if (watched == lblModified && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            RunCommand(this, [this] { acSaveBlankSettingsExecute(); });
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (m_schoolEchoOn && (watched == edSchool1 || watched == edSchool2)) {
            edSchool1Enter(static_cast<QLineEdit*>(watched));
        }
        break;
    case QEvent::KeyPress: {
        // Esc anywhere in the window clears the print switches while their panel is shown.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && PartialPrintPanel->isVisible() &&
            widget && widget->window() == this && (widget == focus || (!focus && widget == this))) {
            btnPrintNothing->click();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        // The window previews every key: deliver once, to the first receiver inside this window.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (widget && widget->window() == this && (widget == focus || (!focus && widget == this))) {
            RunCommand(this, [this, event] { FormKeyUp(static_cast<QKeyEvent*>(event)); });
        }
        break;
    }
    case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            return FormMouseWheel(static_cast<QWheelEvent*>(event));
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainF::customEvent(QEvent* event)
{
    if (event->type() == WM_BLANKCHANGED) {
        RunCommand(this, [this] { BlankChangedHandler(); });
        return;
    }
    QMainWindow::customEvent(event);
}

// --- Preview and zoom ---

void TMainF::ScheduleRefit()
{
    if (m_refitPending) {
        return;
    }
    m_refitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refitPending = false;
        RunCommand(this, [this] {
            FitZoom();
            RedrawPreview();
        });
    });
}

void TMainF::SizePanelToPage()
{
    const QSize size(RoundHalfEven(BlankLayout.PageWidth() * double(DrawState.PxPerMmX)),
                     RoundHalfEven(BlankLayout.PageHeight() * double(DrawState.PxPerMmY)));
    PanelPreview->setGeometry(QRect(QPoint(1, 1), size));
    PreviewHost->resize(size + QSize(2, 2));
}

void TMainF::ApplyZoom()
{
    DrawState.UpdateScale();
    SizePanelToPage();
    GuideLines->ReScaleLines();
    SetStatusText(3, QStringLiteral("Масштаб %1%").arg(qRound(double(DrawState.Zoom) * 100)));
}

float TMainF::FitZoom()
{
    // The full visible area, as if no scroll bar were shown.
    const QSize box = PreviewScroll->contentsRect().size();
    if (box.width() <= 0 || box.height() <= 0) {
        ApplyZoom();
        return DrawState.Zoom;
    }
    const float boxRatio = float(box.width()) / float(box.height());
    const float pageRatio = float(BlankLayout.PageWidth()) / float(BlankLayout.PageHeight());
    const int offset = PanelPreview->y();
    int panelHeight;
    if (boxRatio >= pageRatio) {
        panelHeight = box.height() - 2 * offset - 10;
    } else {
        const int panelWidth = box.width() - 2 * PanelPreview->x() - 10;
        panelHeight = RoundHalfEven(panelWidth / double(pageRatio));
    }
    DrawState.FitScale(BlankLayout.PageHeight(), panelHeight);
    ApplyZoom();
    return DrawState.Zoom;
}

void TMainF::RedrawPreview()
{
    // Both layers are rebuilt at the panel's size (RedrawBlank sizes it to the page first).
    SizePanelToPage();
    QImage& img = PanelPreview->ImgPreview;
    if (img.size() != PanelPreview->size()) {
        img = QImage(PanelPreview->size(), QImage::Format_RGB32);
    }
    img.fill(Qt::white);
    RedrawBlank();
    RedrawSupplement();
}

void TMainF::RedrawBlank()
{
    SizePanelToPage();
    QImage& img = PanelPreview->ImgBlank;
    if (img.size() != PanelPreview->size()) {
        img = QImage(PanelPreview->size(), QImage::Format_RGB32);
    }
    img.fill(Qt::white);
    GuideLines->SetLinesVisible(false);
    GuideLines->SetLinesVisible(acBlankAppearance->isChecked());
    if (!img.isNull()) {
        QPainter p(&img);
        DrawBlankImitation(p, BlankLayout, DrawState);
    }
    PanelPreview->update();
}

void TMainF::ZoomByWheel(int notches)
{
    float zoom = DrawState.Zoom;
    for (; notches > 0; --notches) {
        if (zoom + DrawState.ZoomStep <= MaxZoom) {
            zoom += DrawState.ZoomStep;
        }
    }
    for (; notches < 0; ++notches) {
        if (zoom > 3 * DrawState.ZoomStep) {
            zoom -= DrawState.ZoomStep;
        }
    }
    if (zoom == DrawState.Zoom) {
        return;
    }
    DrawState.Zoom = zoom;
    ApplyZoom();
    RedrawPreview();
}

bool TMainF::FormMouseWheel(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        return false; // plain turns keep scrolling the preview
    }
    // A notch is 120; finer wheels and touchpads add up to whole notches.
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches != 0) {
        RunCommand(this, [this, notches] { ZoomByWheel(notches); });
    }
    // Ctrl+wheel zooms only; it does not also scroll by pages.
    return true;
}

void TMainF::acBlankAppearanceExecute()
{
    const bool shown = acBlankAppearance->isChecked();
    PanelPreview->SetBlankVisible(shown);
    PanelPreview->SetPreviewTransparent(shown);
    GuideLines->SetLinesVisible(shown);
}

void TMainF::ImgPreviewClick()
{
    if (acShowPartialPrintPanel->isChecked()) {
        acShowPartialPrintPanel->trigger();
    }
    GuideLines->SetActiveLine(nullptr);
}

void TMainF::FormKeyUp(QKeyEvent* event)
{
    // A held key gives one step.
    if (event->isAutoRepeat()) {
        return;
    }
    GuideLines->KeyReleased(event->key(), event->modifiers());
}

// --- Operations ---

void TMainF::UpdateTitle()
{
    setWindowTitle(MainCaption(BlankLayout.BlankFileName, ImportedSheetFile));
    if (BlankSettingsF) {
        BlankSettingsF->setWindowTitle(BlankSettingsCaption(BlankLayout.BlankFileName));
    }
}

void TMainF::ShowHelp(const QStringList& texts)
{
    QString text;
    for (const QString& t : texts) {
        text += t + QStringLiteral("\n\n");
    }
    lblHelp1->setText(text);
}

void TMainF::ShowWait(bool visible, const QString& status)
{
    // While one long command runs (import, print, PDF, download) no other can
    // start and hide its wait panel; each comes back as it was.
    if (visible && m_heldCommands.empty()) {
        for (QAction* a :
             {acImportFromExcel, acPrint, acSelectPrinter, acExportPdf, acExportAllPdf, acCheckUpdate}) {
            if (a && a->isEnabled()) {
                a->setEnabled(false);
                m_heldCommands.push_back(a);
            }
        }
    } else if (!visible) {
        for (QAction* a : m_heldCommands) {
            a->setEnabled(true);
        }
        m_heldCommands.clear();
    }
    if (visible) {
        WaitPanel->show();
        WaitPanel->raise();
        const QWidget* client = centralWidget();
        WaitPanel->move(client->width() / 2 - WaitPanel->width() / 2,
                        client->height() / 2 - WaitPanel->height() / 2);
        sProgressBar->setRange(0, 0); // marquee
        lblWaitStatus->setText(status);
    } else {
        WaitPanel->hide();
        lblWaitStatus->clear();
    }
}

void TMainF::btnStopClick()
{
    StopRequested = true;
}

QString TMainF::StatusText(int panel) const
{
    return StatusPanels.at(size_t(panel))->text();
}

void TMainF::SetStatusText(int panel, const QString& text)
{
    StatusPanels.at(size_t(panel))->setText(text);
}

QWidget* TMainF::ActivePage() const
{
    return RibbonPages->currentWidget();
}

void TMainF::SetActivePage(QWidget* page)
{
    sPageControl1->SelectPage(RibbonPages->indexOf(page));
}

void TMainF::PopupMainMenu()
{
    const QRect tab = sPageControl1->tabRect(TRibbonTabBar::MenuTab);
    MainMenu->popup(sPageControl1->mapToGlobal(tab.bottomLeft()));
}

void TMainF::sPageControl1PageChanging(int newIndex)
{
    if (newIndex == sPageControl1->currentIndex() || m_pageChangePending) {
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (acShowPartialPrintPanel->isChecked()) {
        acShowPartialPrintPanel->trigger();
    }
    QCoreApplication::processEvents();
    m_pageChangePending = true;
    setUpdatesEnabled(false);
}

void TMainF::sPageControl1Change()
{
    if (!m_pageChangePending) {
        return;
    }
    m_pageChangePending = false;
    setUpdatesEnabled(true);
    repaint();
    QGuiApplication::restoreOverrideCursor();
}

} // namespace dudavavo

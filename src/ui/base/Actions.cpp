/*
 * Creates the main window's commands as QActions owned by the window. Each gets a caption, an HTML
 * tooltip built from its hint, an optional window-wide shortcut and an SVG icon from the compiled
 * icon resources. Actions made through NewAction are collected in ActionList32, and the
 * constructor disables everything in that list except four commands. It then adds the PDF,
 * calibration and journal commands and takes them out of the list. The eight print-part switches
 * are kept in PrintSwitches in a fixed order that ShowPrintSwitches relies on, and UnlockPrinting
 * later enables the print and PDF commands.
 */
#include "ui/base/Actions.h"

#include "core/base/HintText.h"
#include "core/data/PrintSwitches.h"

#include <QAction>
#include <QIcon>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWidget>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void InitRibbonIcons()
{
    // Registers the compiled resource named icons so ":/icons/..." paths resolve. The constructor
    // calls it before any icon is loaded.
    Q_INIT_RESOURCE(icons);
}

namespace dudavavo {

void SetHint(QObject* target, const QString& hint)
{
    // The raw hint is kept as the dynamic property "hint", and the tooltip gets its HTML form
    // built for the tooltip font. An object that is neither an action nor a widget gets only the
    // property.
    target->setProperty("hint", hint);
    const QString html = HintToHtml(hint, QToolTip::font());
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(html);
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(html);
    }
}

// Every action made here is owned by the window, added to it so its shortcut can fire, and
// appended to ActionList32. The default empty key sequence leaves the action with no shortcut.
QAction* TActions::NewAction(const char* name, const QString& caption, const QString& hint,
                             const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, m_window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // WindowShortcut limits the shortcut to the window that holds the action.
    action->setShortcutContext(Qt::WindowShortcut);
    SetHint(action, hint);
    m_window->addAction(action);
    ActionList32 << action;
    return action;
}

// Parented to the window, so it is destroyed with it.
TActions::TActions(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    ::InitRibbonIcons();
    // Builds a resource path from a base name: "print" gives ":/icons/print.svg".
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
    // Checkable and on at start.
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
    // Ctrl+P prints at once. acSelectPrinter below uses Ctrl+Alt+P to go through the printer
    // dialog first.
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

    // Each switch starts checked, so all eight print parts start on.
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
    // Made checkable after the enable loop; it starts unchecked.
    acSharedData->setCheckable(true);

    // Made after the disable loop, so the four commands below start enabled unless turned off
    // later.
    acExportPdf = NewAction("acExportPdf", QStringLiteral("Зберегти додаток у PDF..."),
                            QStringLiteral("<b>Зберегти додаток у PDF...</b><p><p>Додаток виділеного випускника — "
                                           "сторінка розміру бланка,<br>кожен напис на своєму місці в міліметрах."));
    acExportPdf->setIcon(icon("save-pdf"));
    acExportAllPdf =
        NewAction("acExportAllPdf", QStringLiteral("Зберегти всі додатки у PDF..."),
                  QStringLiteral("<b>Зберегти всі додатки у PDF...</b><p><p>По сторінці на кожного "
                                 "випускника списку, у порядку відомості."));
    acExportAllPdf->setIcon(icon("save-all-pdf"));
    acCalibratePrinter = NewAction(
        "acCalibratePrinter", QStringLiteral("Калібрування принтера..."),
        QStringLiteral("<b>Калібрування принтера...</b><p><p>Сторінка зі шкалами на звичайному папері: за її "
                       "відліками<br>програма обчислює, наскільки цей принтер зсуває друк,<br>і виправляє це в "
                       "усьому, що на ньому друкується."));
    acCalibratePrinter->setIcon(icon("calibrate"));
    acPrintJournal = NewAction(
        "acPrintJournal", QStringLiteral("Журнал друку..."),
        QStringLiteral("<b>Журнал друку...</b><p><p>Усе надруковане: який бланк якому випускнику,<br>коли, на якому "
                       "принтері; зіпсовані бланки з причиною.<br>Відбір, експорт у CSV та ODS для звіту."));
    acPrintJournal->setIcon(icon("print-journal"));
    // Not of the original table of commands.
    ActionList32.removeAll(acExportPdf);
    ActionList32.removeAll(acExportAllPdf);
    ActionList32.removeAll(acCalibratePrinter);
    ActionList32.removeAll(acPrintJournal);
    // Disabled until UnlockPrinting; calibration and journal keep the enabled state a new QAction
    // starts with.
    acExportPdf->setEnabled(false);
    acExportAllPdf->setEnabled(false);
    // Order matters: ShowPrintSwitches sets these by index from an array in the same field order.
    PrintSwitches = {acPrintSeriaNumb, acPrintFIO,  acPrintSchoolName, acPrintProfession,
                     acPrintMarks,     acPrintQual, acPrintChiefs,     acPrintDateRegNum};
}

// Returns a new vector on each call; the window keeps ownership of the actions.
std::vector<QAction*> TActions::LongCommands() const
{
    return {acImportFromExcel, acPrint, acSelectPrinter, acExportPdf, acExportAllPdf, acCheckUpdate};
}

void TActions::ShowPrintSwitches(const TPrintSwitches& s)
{
    // Same order as PrintSwitches. With s.Marks false, index 4 (acPrintMarks) is unchecked, and
    // every other switch follows its own field.
    const bool on[] = {s.SeriaNumb, s.FIO, s.SchoolName, s.Profession, s.Marks, s.Qual, s.Chiefs, s.DateRegNum};
    for (int i = 0; i < PrintSwitches.size(); ++i) {
        PrintSwitches[i]->setChecked(on[i]);
    }
}

TPrintSwitches TActions::CheckedPrintSwitches() const
{
    // Read by name rather than through PrintSwitches. Calling ShowPrintSwitches and then this
    // returns the same values.
    TPrintSwitches s;
    s.SeriaNumb = acPrintSeriaNumb->isChecked();
    s.FIO = acPrintFIO->isChecked();
    s.SchoolName = acPrintSchoolName->isChecked();
    s.Profession = acPrintProfession->isChecked();
    s.Marks = acPrintMarks->isChecked();
    s.Qual = acPrintQual->isChecked();
    s.Chiefs = acPrintChiefs->isChecked();
    s.DateRegNum = acPrintDateRegNum->isChecked();
    return s;
}

void TActions::UnlockPrinting()
{
    // Enables only these four; the print switches and the partial-print command are not touched
    // here.
    for (QAction* a : {acPrint, acSelectPrinter, acExportPdf, acExportAllPdf}) {
        a->setEnabled(true);
    }
}

} // namespace dudavavo

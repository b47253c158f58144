/*
 * Tests the main window as built: its start state (title, ribbon tabs, panel and status widths,
 * default layout), each action's text, shortcut, hint and enabled state, its menus, page switching
 * by mouse and keyboard, help text, the wait panel, title rebuilding, the update timer, the status
 * bar at several widths, Qt's own translations, and screenshots. Each test gets a fresh window
 * that is shown and exposed before it runs. The same scripted prompt guard stays in place for the
 * whole run, and cleanup fails a test that left prompts unanswered. Several tests save images
 * under OutputDir for inspection by eye.
 */
#include "ui/base/BandMenu.h"
#include "ui/base/HelpTexts.h"
#include "ui/shell/MainF.h"
#include "ui/base/Actions.h"
#include "ui/base/WaitPanel.h"
#include "ui/data/ImportController.h"
#include "ui/layout/LayoutController.h"
#include "ui/preview/PreviewController.h"
#include "ui/update/UpdateController.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/base/RibbonTabBar.h"
#include "ui/base/Translations.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Flattens a menu to its entries, with "-" for each separator, so a whole menu compares in one
// QCOMPARE; a submenu shows up as its own action's text, as "Друк" does in menus().
QStringList MenuEntries(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions()) {
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
}

} // namespace

class TestMainF : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    // Recreated in init and destroyed in cleanup, so every test starts from a first-start window.
    std::unique_ptr<TMainF> m_main;

    TMainF& Main() { return *m_main; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void init()
    {
        // Update checks stay at their defaults here, which everyActivationArmsTheUpdateTimer
        // relies on.
        m_main = std::make_unique<TMainF>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        // Destroying the window first means prompts raised during teardown are counted too.
        QCOMPARE((*m_prompt)->Unanswered, 0);
    }

    void startState()
    {
        TMainF& m = Main();
        m.resize(1366, 768); // a school's screen: every status panel at its full width
        QCoreApplication::processEvents();
        // With no sheet imported, the title holds only the version and the default layout's name.
        QCOMPARE(m.windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"За замовчуванням\""));
        QCOMPARE(m.sPageControl1->count(), 5);
        const QStringList tabs = {"Файл", "Дані", "Макет", "Друк", "Допомога"};
        for (int i = 0; i < tabs.size(); ++i) {
            QCOMPARE(m.sPageControl1->tabText(i), tabs[i]);
        }
        // The window opens on the data page rather than on tab 0.
        QCOMPARE(m.ActivePageWidget(), m.tshData);
        // Each help text is followed by two line breaks, even when it is the only one.
        QCOMPARE(m.lblHelp1->text(), HelpImport + "\n\n");
        QVERIFY(m.lblHelp2->text().startsWith("Зображені сірим кольором"));
        QCOMPARE(m.lbPupils->property("hint").toString(),
                 QStringLiteral("<b>Список учнів</b>, що імпортовано з MS Excel"));
        // Side panel widths as the window builds them.
        QCOMPARE(m.PanelLeft->width(), 201);
        QCOMPARE(m.PanelRight->width(), 231);
        // The width cap of each status panel, from 0 to 4; at 1366 pixels every panel gets its
        // full cap. Panel 3 is skipped because it shows the zoom.
        const int widths[] = {100, 250, 400, 120, 400};
        for (int i = 0; i < TMainF::StatusPanelCount; ++i) {
            QCOMPARE(m.StatusPanels[size_t(i)]->width(), widths[i]);
            QVERIFY(m.StatusPanels[size_t(i)]->isVisible());
            if (i != 3) {
                QCOMPARE(m.StatusText(i), QString());
            }
        }
        // The first paint fitted the page to the window and shows the zoom.
        QTRY_VERIFY(m.StatusText(3).startsWith(QStringLiteral("Масштаб ")));
        QVERIFY(!m.WaitPanel->isVisible());
        QVERIFY(!m.lblModified->isVisible());
        // Ctrl+P twice prints two graduates, not the first one twice.
        QVERIFY(m.cbAutoNext->isChecked());
        // The stop flag starts cleared, so a first import is not cut short.
        QCOMPARE(m.WaitPanel->StopRequested, false);
        QCOMPARE(m.Session.ImportedSheetFile, QString());

        // The layout of a first start is held: 31 lines on a 210 x 148 mm page.
        QCOMPARE(int(m.Session.BlankLayout.ImgLines().size()), 31);
        QCOMPARE(m.Session.BlankLayout.PageWidth(), 210);
        QCOMPARE(m.Session.BlankLayout.PageHeight(), 148);
        QCOMPARE(m.Session.BlankLayout.CenterXmm(), 53);
        QCOMPARE(m.Session.BlankLayout.Line(TLineId::TopGenderLine).X(), 16);
        // The preview draws the session's layout through a pointer, so changes to
        // Session.BlankLayout reach it without copying.
        QCOMPARE(m.Preview->DrawState.Layout, &m.Session.BlankLayout);
        QVERIFY(m.Preview->DrawState.PxPerMmY > 0);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        // Builds one row; the expected enabled state is derived from the name rather than written
        // per row.
        const auto row = [](const char* name, const char* caption, const QKeySequence& key, bool checkable,
                            bool checked, const char* hint) {
            // Only the commands whose part of the program is built can run.
            const QByteArrayList built = {"acBlankAppearance",
                                          "acOpenTemplate",
                                          "acImportFromExcel",
                                          "acSharedData",
                                          "acFonts",
                                          "acShowPartialPrintPanel",
                                          "acPrintSeriaNumb",
                                          "acPrintFIO",
                                          "acPrintSchoolName",
                                          "acPrintProfession",
                                          "acPrintMarks",
                                          "acPrintQual",
                                          "acPrintChiefs",
                                          "acPrintDateRegNum",
                                          "acBlankSettings",
                                          "acOpenBlank",
                                          "acHelp",
                                          "acCheckUpdate",
                                          "acShowAbout"};
            // Any action missing from the built list must start disabled: acUndo, acPrint and
            // acSaveBlankSettings, for example, are expected off.
            const bool enabled = built.contains(QByteArray(name));
            QTest::newRow(name) << QString(name) << QString::fromUtf8(caption) << key << checkable << checked
                                << QString::fromUtf8(hint) << enabled;
        };
        // An empty key sequence stands for "no shortcut".
        const QKeySequence none;
        // acSharedData is checkable but starts unchecked, unlike the print-part toggles below,
        // which start checked.
        row("acSharedData", "Спільні дані...", none, true, false,
            "<b>Редагування загальних для всіх випускників даних...</b>");
        row("acOpenTemplate", "Створити оціночну відомість...", QKeySequence("Ctrl+N"), false, false,
            "<b>Створення оціночної відомості...</b><p><p>Відкрити шаблон Excel для введення даних.<br>Саме "
            "цю "
            "оціночну відомость слід импортувати до програми.");
        row("acImportFromExcel", "Імпортувати оціночну відомість...", QKeySequence("Ctrl+O"), false, false,
            "<b>Імпорт даних з оціночної відомості MS Excel... (Ctrl+O)</b><p><p>Імпортувати дані з "
            "оціночної "
            "відомості,<br>що створена з наданого шаблону");
        row("acBlankSettings", "Налаштувати макет бланку...", none, false, false,
            "<b>Відкриття діалогового вікна для налаштування макету бланку...</b><p><p>У цьому вікні також "
            "можна "
            "зберегти налаштування до файлу<br>або завантажити попередньо збережені налаштування");
        // Checked at start, matching the checked cbBlankAppearance that
        // ribbonPagesHoldTheirControls expects.
        row("acBlankAppearance", "Показати бланк", none, true, true,
            "<b>Показати / Сховати бланк додатку</b><p><p>Бланк показано сірим кольором тільки на "
            "попередньому "
            "перегляді.<br>На принтер він не виводиться.");
        row("acUndo", "Скасувати", QKeySequence("Ctrl+Z"), false, false, "Скасувати останню зміну макета");
        row("acOpenBlank", "Відкрити макет...", none, false, false,
            "<b>Відкрити макет...</b><p><p>Відкриття раніш збереженого макету бланка");
        row("acSaveBlankSettings", "Зберегти зміни макету", QKeySequence("Ctrl+S"), false, false,
            "Зберегти зміни макету");
        row("acRestoreDefaultBlank", "Відновити налаштування макету за замовчуванням", none, false, false,
            "Відновити налаштування макету за замовчуванням");
        // Ctrl+P prints; it is disabled at start because acPrint is not in the built list.
        row("acPrint", "Друк на поточний принтер", QKeySequence("Ctrl+P"), false, false,
            "Виведення <b>на поточний</b> принтер");
        row("acSelectPrinter", "Друк із вибором принтера...", QKeySequence("Ctrl+Alt+P"), false, false,
            "<b>Друк після діалогу вибору принтера</b><p><p>Також з цього діалогу (за наявності проблем із "
            "друком)<br>можна змінити налаштування принтера.<p><p><u><b>Зверніть увагу</b>, що налаштування "
            "принтера<br>вкрай небажано змінювати, якщо із друком все гаразд!</u>");
        row("acShowPartialPrintPanel", "Частковий друк...", none, true, false,
            "<b>Частковий друк...</b><br><br>Можливість друкувати (чи ні) окремі частини даних.<br>Це дає "
            "змогу "
            "додрукувати якусь частину пізніше.<br>Зверніть увагу, що ці опції <u>не зберігаються</u> після "
            "закриття програми");
        row("acPrintSeriaNumb", "Серію та № диплома", none, true, true,
            "<b>Друкувати серію та № диплома</b><br>");
        row("acPrintFIO", "П.І.Б.", none, true, true,
            "<b>Друкувати прізвище, ім'я та по батькові випускника</b><br>");
        row("acPrintSchoolName", "Назву навч. закладу та дати навчання", none, true, true,
            "<b>Друкувати назву навчального закладу та дати навчання</b><br>");
        row("acPrintProfession", "Професію", none, true, true,
            "<b>Друкувати професію, за якою навчався</b><br>");
        row("acPrintMarks", "Оцінки", none, true, true,
            "<b>Друкувати оцінки</b><br>Друкувати підсумкові оцінки");
        row("acPrintQual", "Кваліфікацію", none, true, true,
            "<b>Друкувати кваліфікацію</b><br>Друкувати отриману кваліфікацію та дату її присвоєння");
        row("acPrintChiefs", "Прізвища директора та голови комісії", none, true, true,
            "<b>Друкувати прізвища директора та голови комісії</b><br>Друкувати прізвища та ініціали "
            "директора "
            "та голови комісії");
        row("acPrintDateRegNum", "Реєстр. № та дату видачі", none, true, true,
            "<b>Друкувати реєстр. № та дату видачі</b><br>Друкувати реєстраційний номер та дату видачі "
            "документа");
        row("acHelp", "Допомога...", none, false, false,
            "<b>Довідка в Інтернеті...</b><p><p>Перехід до довідкового розділу<br>на сайті програми.");
        row("acCheckUpdate", "Перевірити доступні оновлення зараз...", none, false, false,
            "Перевірити наявність нової версії зараз!<p>Необхідно активне підключення до Інтернету");
        row("acShowAbout", "Про програму...", none, false, false, "Про програму...");
    }
    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        // Looked up by object name, so each action's objectName must match its row name exactly.
        auto* a = Main().findChild<QAction*>(name);
        QVERIFY(a);
        // Every action checked here must also be in ActionList32.
        QVERIFY(Main().Actions->ActionList32.contains(a));
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), shortcut);
        QCOMPARE(a->isCheckable(), checkable);
        QCOMPARE(a->isChecked(), checked);
        QCOMPARE(a->property("hint").toString(), hint);
        // The tooltip only has to exist; its text is not compared with the hint.
        QVERIFY(!a->toolTip().isEmpty());
        QCOMPARE(a->isEnabled(), enabled);
    }

    // actions_data has 23 rows, so one action in the list has no row there; adding an action means
    // updating this count as well as the rows.
    void actionListIsComplete() { QCOMPARE(Main().Actions->ActionList32.size(), 24); }

    void menuTabPopsMainMenu()
    {
        TMainF& m = Main();
        // Clicking the menu tab pops the main menu without switching pages: the data page, at
        // index 1, stays current.
        const QRect tab = m.sPageControl1->tabRect(TRibbonTabBar::MenuTab);
        QTest::mouseClick(m.sPageControl1, Qt::LeftButton, {}, tab.center());
        QTRY_VERIFY(m.MainMenu->isVisible());
        QCOMPARE(m.ActivePageWidget(), m.tshData);
        QCOMPARE(m.sPageControl1->currentIndex(), 1);
        // The menu's top must sit within one pixel of the tab's bottom edge in screen coordinates.
        QVERIFY(qAbs(m.MainMenu->y() - m.sPageControl1->mapToGlobal(tab.bottomLeft()).y()) <= 1);
        m.MainMenu->hide();
    }

    void menus()
    {
        TMainF& m = Main();
        QCOMPARE(m.MainMenu->BandCaption(), QStringLiteral("Dudavavo"));
        // The main menu in order, separators included; "Друк" here is the mPrint submenu checked
        // just below.
        QCOMPARE(MenuEntries(m.MainMenu),
                 QStringList({"Спільні дані...", "-", "Створити оціночну відомість...",
                              "Імпортувати оціночну відомість...", "Налаштувати макет бланку...", "Друк", "-",
                              "Допомога...", "Перевірити доступні оновлення зараз...", "Про програму...", "-",
                              "Вихід"}));
        const QMenu* print = m.MainMenu->findChild<QMenu*>("mPrint");
        QVERIFY(print);
        // The print submenu holds exactly the two print actions, in this order.
        QCOMPARE(print->actions(), QList<QAction*>({m.Actions->acPrint, m.Actions->acSelectPrinter}));
        QCOMPARE(MenuEntries(m.MainPopupMenu),
                 QStringList({"Скасувати", "-", "Використовувати місце знизу лівої сторінки",
                              "Використовувати місце зверху правої сторінки"}));
        // Undo must be the first entry of the preview's pop-up menu itself, not a copy with the
        // same text.
        QCOMPARE(m.MainPopupMenu->actions().first(), m.Actions->acUndo);
        // Both extra-row entries must be toggles.
        QVERIFY(m.mAllowDopBottomRow->isCheckable());
        QVERIFY(m.mAllowDopTopRow->isCheckable());
    }

    void exitClosesTheWindow()
    {
        TMainF& m = Main();
        // Exit hides the window synchronously, before the trigger returns.
        m.mExit->trigger();
        QVERIFY(!m.isVisible());
    }

    void pageChangeIsPaintedInOneStep()
    {
        TMainF& m = Main();
        // To the page already shown: nothing happens.
        m.sPageControl1PageChanging(m.sPageControl1->currentIndex());
        QVERIFY(m.updatesEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());

        bool suspended = false;
        bool hourglass = false;
        // Sampled while the page change is in progress: updates should be suspended and the wait
        // cursor shown, so the page change is painted in one step.
        connect(m.sPageControl1, &TRibbonTabBar::pageChanging, this, [&] {
            suspended = !m.updatesEnabled();
            hourglass = QGuiApplication::overrideCursor() &&
                        QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        // Tab 2 is the layout page in the tab list above.
        QTest::mouseClick(m.sPageControl1, Qt::LeftButton, {}, m.sPageControl1->tabRect(2).center());
        QCOMPARE(m.ActivePageWidget(), m.tshMaket);
        QVERIFY(suspended);
        QVERIFY(hourglass);
        // Once the change is done, updates are back on and no override cursor is left behind.
        QVERIFY(m.updatesEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());

        // Keyboard: right arrow moves on, and never lands on the menu tab going left.
        m.sPageControl1->setFocus();
        // From the layout page, one step right reaches the print page.
        QTest::keyClick(m.sPageControl1, Qt::Key_Right);
        QCOMPARE(m.ActivePageWidget(), m.tshPrint);
        m.SetActivePage(m.tshData);
        // Tab 0 is the menu tab, so going left from the data page stays on the data page.
        QTest::keyClick(m.sPageControl1, Qt::Key_Left);
        QCOMPARE(m.ActivePageWidget(), m.tshData);
        QVERIFY(m.updatesEnabled());
    }

    void ribbonPagesHoldTheirControls()
    {
        TMainF& m = Main();
        QCOMPARE(m.cbBlankAppearance->parentWidget(), m.tshMaket);
        QCOMPARE(m.cbBlankAppearance->text(), QStringLiteral("Показати бланк"));
        QVERIFY(m.cbBlankAppearance->isChecked());
        QCOMPARE(m.lblModified->text(), QStringLiteral("Зміни не збережені !"));
        // The fonts button is driven by its action.
        QCOMPARE(m.btnFonts->defaultAction(), m.Actions->acFonts);
        QCOMPARE(m.btnPrint->parentWidget(), m.tshPrint);
        QCOMPARE(m.cbAutoNext->text(), QStringLiteral("Автоперехід\nпісля\nдруку"));
        QCOMPARE(m.cbAutoCheckUpdate->text(), QStringLiteral("Перевіряти автоматично"));
        QVERIFY(m.cbAutoCheckUpdate->isChecked());
        QCOMPARE(m.btnCheckUpdate->text(), QStringLiteral("Перевірити зараз..."));
        // The update button mirrors its action's enabled state from the start.
        QCOMPARE(m.btnCheckUpdate->isEnabled(), m.Actions->acCheckUpdate->isEnabled());
        // A button follows its action's state.
        m.Actions->acCheckUpdate->setEnabled(true);
        QVERIFY(m.btnCheckUpdate->isEnabled());
        m.Actions->acBlankAppearance->setEnabled(true);
        QVERIFY(m.cbBlankAppearance->isEnabled());
        // The check box and its action stay in step both ways: clicking the box unchecks the
        // action as well.
        QTest::mouseClick(m.cbBlankAppearance, Qt::LeftButton);
        QVERIFY(!m.Actions->acBlankAppearance->isChecked());
        QVERIFY(!m.cbBlankAppearance->isChecked());
    }

    void showHelp()
    {
        TMainF& m = Main();
        // Every text gets its own two trailing line breaks, and a new call replaces the old texts
        // rather than appending to them.
        m.ShowHelp({HelpPreview, HelpPrint});
        QCOMPARE(m.lblHelp1->text(), HelpPreview + "\n\n" + HelpPrint + "\n\n");
        m.ShowHelp({HelpImport});
        QCOMPARE(m.lblHelp1->text(), HelpImport + "\n\n");
    }

    void waitPanel()
    {
        TMainF& m = Main();
        m.WaitPanel->ShowWait(true, QStringLiteral("Імпорт даних..."));
        QVERIFY(m.WaitPanel->isVisible());
        const QWidget* client = m.centralWidget();
        // Centred in the central widget, using integer halves of both widths and both heights.
        QCOMPARE(m.WaitPanel->pos(), QPoint(client->width() / 2 - m.WaitPanel->width() / 2,
                                            client->height() / 2 - m.WaitPanel->height() / 2));
        QCOMPARE(m.WaitPanel->lblWaitStatus->text(), QStringLiteral("Імпорт даних..."));
        QCOMPARE(m.WaitPanel->sProgressBar->maximum(), 0); // marquee
        // The download details stay hidden for a plain wait.
        QVERIFY(!m.WaitPanel->lblDownloadDetailes->isVisible());
        QCOMPARE(m.WaitPanel->btnStop->text(), QStringLiteral("Зупинити"));
        QTest::mouseClick(m.WaitPanel->btnStop, Qt::LeftButton);
        // The Stop button only sets a flag; the wait panel stays shown until ShowWait(false).
        QVERIFY(m.WaitPanel->StopRequested);
        m.WaitPanel->ShowWait(false);
        QVERIFY(!m.WaitPanel->isVisible());
        // Hiding the panel also clears its status text.
        QCOMPARE(m.WaitPanel->lblWaitStatus->text(), QString());
        QCOMPARE(m.WaitPanel->sProgressBar->maximum(), 0); // the style stays
    }

    void blankChangedMessageRebuildsTitleLater()
    {
        TMainF& m = Main();
        // Set directly, so nothing has rebuilt the title yet.
        m.Session.BlankLayout.BlankFileName = QStringLiteral("/home/u/зразок.нове.blf");
        // The layout dialog posts it to the layout's controller.
        QCoreApplication::postEvent(m.Layout, new QEvent(TLayoutController::WM_BLANKCHANGED));
        // The event is only queued, so the title still shows the default layout.
        QCOMPARE(m.windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"За замовчуванням\""));
        // Delivering the queued event rebuilds the title from the file name: the folder and only
        // the last extension are dropped, so "зразок.нове.blf" shows as "зразок.нове".
        QCoreApplication::sendPostedEvents(m.Layout, TLayoutController::WM_BLANKCHANGED);
        QCOMPARE(m.windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"зразок.нове\""));
        m.Session.ImportedSheetFile = QStringLiteral("/d/Група 21.xlsx");
        // With a sheet imported, its name without the extension goes between the version and the
        // layout.
        m.UpdateTitle();
        QCOMPARE(m.windowTitle(),
                 QStringLiteral("Dudavavo 3.1 - \"Група 21\" - Налаштування макету: \"зразок.нове\""));
    }

    void everyActivationArmsTheUpdateTimer()
    {
        TMainF& m = Main();
        // A single-shot timer of 5000 ms.
        QCOMPARE(m.Updates->UpdateTimer->interval(), 5000);
        QVERIFY(m.Updates->UpdateTimer->isSingleShot());
        // Two rounds show that every activation restarts the stopped timer, not only the first
        // one.
        for (int i = 0; i < 2; ++i) {
            m.Updates->UpdateTimer->stop();
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&m, &activate);
            QVERIFY(m.Updates->UpdateTimer->isActive());
        }
    }

    // Narrower than all panels together, the panels give way instead of overlapping.
    void statusPanelsNeverOverlap_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1280") << 1280;
        QTest::newRow("1024") << 1024;
        QTest::newRow("800") << 800;
    }
    void statusPanelsNeverOverlap()
    {
        QFETCH(int, width);
        TMainF& m = Main();
        // Long text in the last panel must not widen it beyond its cap.
        m.SetStatusText(
            4, QStringLiteral("Дуже довгий текст у панелі стану, що не вміщується у вузькому вікні"));
        m.resize(width, 700);
        QCoreApplication::processEvents();
        // Retried until the window manager has applied the width.
        QTRY_COMPARE(m.width(), width);
        // The same width caps as in startState.
        const int widths[] = {100, 250, 400, 120, 400};
        int right = -1;
        int total = 0;
        for (int i = 0; i < TMainF::StatusPanelCount; ++i) {
            const QRect r = m.StatusPanels[size_t(i)]->geometry();
            // Each panel must start strictly to the right of where the previous one ends, so
            // panels never overlap.
            QVERIFY2(
                r.left() > right,
                qPrintable(
                    QStringLiteral("panel %1 at %2, previous ends at %3").arg(i).arg(r.left()).arg(right)));
            // A squeezed panel can shrink but never vanish or grow past its cap.
            QVERIFY(r.width() > 0 && r.width() <= widths[i]);
            right = r.right();
            total += widths[i];
        }
        // The last panel still ends inside the status bar.
        QVERIFY(right < m.statusBar()->width());
        // Full caps are required only at 1366 pixels, where all panels fit.
        if (width >= 1366) {
            for (int i = 0; i < TMainF::StatusPanelCount; ++i) {
                QCOMPARE(m.StatusPanels[size_t(i)]->width(), widths[i]);
            }
        }
        // Each width leaves a picture of the window for checking by eye.
        QVERIFY(m.grab().save(OutputDir() + QStringLiteral("/status-bar-%1.png").arg(width)));
    }

    // Qt's own buttons, dialogs and menus speak Ukrainian like the program.
    void qtTextsAreUkrainian()
    {
        // Qt's own translations must install before the texts below are built.
        QVERIFY(InstallQtTranslations());
        QMessageBox box(QMessageBox::Question, "Dudavavo", "?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The '&' mnemonic markers are removed before comparing.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Так"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QStringLiteral("Ні"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("Скасувати"));
        QFileDialog files;
        // A non-native dialog builds Qt's own widgets, so its button box can be found.
        files.setOption(QFileDialog::DontUseNativeDialog);
        const auto* buttons = files.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), QStringLiteral("Скасувати"));
        QLineEdit edit;
        // The standard context menu belongs to the caller, so the unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions()) {
            texts << a->text().remove('&');
        }
        // Only the copy entry is required; on failure all entries are printed.
        QVERIFY2(texts.join('|').contains(QStringLiteral("Копіювати")), qPrintable(texts.join('|')));
    }

    void screenshot()
    {
        TMainF& m = Main();
        m.resize(1280, 800);
        // The short wait lets the resize be laid out before the first grab.
        QTest::qWait(50);
        const QString dir = OutputDir();
        QVERIFY(m.grab().save(dir + "/main-window.png"));
        m.SetActivePage(m.tshMaket);
        QVERIFY(m.grab().save(dir + "/main-window-maket.png"));
        m.SetActivePage(m.tshHelp);
        // The wait panel is captured over the help page.
        m.WaitPanel->ShowWait(true, QStringLiteral("Імпорт даних..."));
        QVERIFY(m.grab().save(dir + "/main-window-wait.png"));
        m.WaitPanel->ShowWait(false);
        // Sized to its entries before the menu is grabbed on its own, without being popped up.
        m.MainMenu->adjustSize();
        QVERIFY(m.MainMenu->grab().save(dir + "/main-menu.png"));
    }
};

// Creates the application object and runs every private slot in order; the moc include is needed
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestMainF)
#include "tst_MainF.moc"

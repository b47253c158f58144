/*
 * A Qt Test suite that checks the main window's ribbon and main menu commands: each command is
 * reachable, and each has its own icon, not one of the style's standard icons, that fills its 32
 * and 16 pixel sizes. It also checks that ribbon buttons share one icon size and one row, that
 * every page fits a 1366-pixel-wide window, and that every SVG file under the ":/icons" resource
 * is drawn on a 32-unit box and used. init builds a fresh TMainF for each test and cleanup
 * destroys it, while the prompt and data-folder guards live for the whole run. Commands() gathers
 * the command set from ribbon buttons, one check-box action and the main menu, and the tests
 * compare icons as images made by Render. Some tests also save screenshots to OutputDir().
 */
#include "ui/base/BandMenu.h"
#include "ui/shell/MainF.h"
#include "ui/base/Actions.h"
#include "ui/base/WaitPanel.h"
#include "ui/data/ImportController.h"
#include "ui/preview/PreviewController.h"
#include "ui/update/UpdateController.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

constexpr int RibbonIconSize = 32;

// Converting to ARGB32 puts every rendered icon in one pixel format, so QImage equality in the
// tests compares pixels and not storage formats. The result can be smaller than size when the icon
// has no image large enough, which everyIconRendersCrispAt32 relies on to catch bitmap icons.
QImage Render(const QIcon& icon, int size = RibbonIconSize)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts only fully opaque pixels, with alpha exactly 255, so faint or anti-aliased strokes alone
// do not make an icon count as filled.
int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        }
    }
    return count;
}

// A command as the user meets it: on the ribbon, in the main menu, or both.
struct TCommand {
    QString Name;
    QIcon Icon;
};

// Walks the menu depth first, descending into submenus instead of adding the submenu's own action.
// Separators are skipped, and an action already in out is not added again, so an action shared by
// two menus is counted once.
void AddMenuCommands(const QMenu* menu, QList<QAction*>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            continue;
        }
        if (a->menu()) {
            AddMenuCommands(a->menu(), out);
        } else if (!out.contains(a)) {
            out << a;
        }
    }
}

} // namespace

class TestRibbonIcons : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TMainF> m_main;

    TMainF& Main() { return *m_main; }

    // findChildren searches recursively, so this yields the tool buttons of every ribbon page,
    // including ones nested inside panels.
    QList<QToolButton*> RibbonButtons() { return Main().RibbonPages->findChildren<QToolButton*>(); }

    // Every command with a place on the ribbon or in the main menu, once each.
    QList<QAction*> Commands()
    {
        // The order is ribbon default actions first, then the blank-appearance action, then
        // menu-only actions. Duplicates are filtered by pointer in both the loop and
        // AddMenuCommands.
        QList<QAction*> out;
        for (QToolButton* b : RibbonButtons()) {
            if (b->defaultAction() && !out.contains(b->defaultAction())) {
                out << b->defaultAction();
            }
        }
        out << Main().Actions->acBlankAppearance; // the ribbon shows it as a check box
        AddMenuCommands(Main().MainMenu, out);
        return out;
    }

private slots:
    void initTestCase()
    {
        // Test mode redirects QStandardPaths locations, so settings and data written by the window
        // stay out of the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void init()
    {
        // A new window per test keeps changes made by one test, such as enabled actions or the
        // active page, out of the next.
        m_main = std::make_unique<TMainF>();
        m_main->resize(1280, 800);
        m_main->show();
        // Waiting for exposure makes sure layout has run before tests read geometry.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // The window is destroyed before the check, so any prompt it raises while closing is
        // counted too.
        m_main.reset();
        // Every answer scripted by a test has to have been consumed.
        QCOMPARE((*m_prompt)->Unanswered, 0);
    }

    void everyCommandIsOnTheRibbonOrInTheMenu()
    {
        // The eight partial-print switches are check boxes of their panel, not commands with icons.
        const QStringList switches = {"acPrintSeriaNumb",  "acPrintFIO",       "acPrintSchoolName",
                                      "acPrintProfession", "acPrintMarks",     "acPrintQual",
                                      "acPrintChiefs",     "acPrintDateRegNum"};
        const QList<QAction*> commands = Commands();
        // Every action in ActionList32 must reach the user, except the switches listed above.
        for (QAction* a : std::as_const(Main().Actions->ActionList32)) {
            if (!switches.contains(a->objectName())) {
                QVERIFY2(commands.contains(a), qPrintable(a->objectName()));
            }
        }
        // These four are checked by name because ActionList32 alone does not prove that they are
        // reachable.
        for (const char* name : {"acExportPdf", "acExportAllPdf", "mExit", "acUndo"}) {
            bool found = false;
            for (const QAction* a : commands) {
                found = found || a->objectName() == QLatin1String(name);
            }
            QVERIFY2(found, name);
        }
    }

    void everyIconRendersCrispAt32()
    {
        for (QAction* a : Commands()) {
            const QByteArray name = a->objectName().toUtf8();
            QVERIFY2(!a->icon().isNull(), name.constData());
            // With a threshold of a tenth of the area, a 32 px render needs at least 102 opaque
            // pixels out of 1024, and a 16 px render needs 25 out of 256.
            for (int size : {RibbonIconSize, 16}) {
                const QImage image = Render(a->icon(), size);
                // A bitmap icon drawn for 16 px comes back smaller than asked: that is the mixed-size ribbon.
                QVERIFY2(image.size() == QSize(size, size), name.constData());
                // Rejects icons that are mostly transparent or drawn only in thin, partly
                // transparent strokes.
                QVERIFY2(OpaquePixels(image) >= size * size / 10, name.constData());
            }
        }
    }

    void noTwoCommandsShareAnIcon()
    {
        const QList<QAction*> commands = Commands();
        QList<QImage> images;
        for (const QAction* a : commands) {
            // Rendering once per command keeps the pairwise loop below to image comparisons.
            images << Render(a->icon());
        }
        for (int i = 0; i < commands.size(); ++i) {
            for (int j = i + 1; j < commands.size(); ++j) {
                // Reports the first pair of commands with identical 32 px renders.
                QVERIFY2(images[i] != images[j],
                         qPrintable(commands[i]->objectName() + QStringLiteral(" = ") +
                                    commands[j]->objectName()));
            }
        }
    }

    void noCommandUsesAStandardIcon()
    {
        QList<QImage> standard;
        // Walks the StandardPixmap values from SP_TitleBarMenuButton through SP_TabCloseButton as
        // integers and skips those for which the style gives no icon.
        for (int sp = QStyle::SP_TitleBarMenuButton; sp <= int(QStyle::SP_TabCloseButton); ++sp) {
            const QIcon icon = Main().style()->standardIcon(static_cast<QStyle::StandardPixmap>(sp));
            if (!icon.isNull()) {
                standard << Render(icon);
            }
        }
        // Guards against a style that yields almost no standard icons, in which case the check
        // below would prove nothing.
        QVERIFY(standard.size() > 10);
        for (const QAction* a : Commands()) {
            // QList::contains uses QImage equality, so only a pixel-identical render counts as a
            // match.
            QVERIFY2(!standard.contains(Render(a->icon())), qPrintable(a->objectName()));
        }
    }

    void ribbonButtonsShowOneSize()
    {
        TMainF& m = Main();
        for (QToolButton* b : RibbonButtons()) {
            const QByteArray name = b->objectName().toUtf8();
            // Buttons with text beside the icon are the small kind and are checked separately
            // below.
            if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
                continue; // the small ones below
            }
            QVERIFY2(b->iconSize() == QSize(RibbonIconSize, RibbonIconSize), name.constData());
            QVERIFY2(!b->icon().isNull(), name.constData());
        }
        // The small update button carries the command's own icon, scaled.
        QVERIFY(!m.btnCheckUpdate->icon().isNull());
        // The small button's size is read from the button itself rather than fixed in the test.
        const int small = m.btnCheckUpdate->iconSize().height();
        QCOMPARE(Render(m.btnCheckUpdate->icon(), small), Render(m.Actions->acCheckUpdate->icon(), small));
        // Also compared at 32 px, so the button shares the command's full icon and not only a
        // small image.
        QCOMPARE(Render(m.btnCheckUpdate->icon()), Render(m.Actions->acCheckUpdate->icon()));
        // The blank-appearance check box has to show the same 16 px image as its action.
        QCOMPARE(Render(m.cbBlankAppearance->icon(), 16), Render(m.Actions->acBlankAppearance->icon(), 16));
    }

    void ribbonIconsStandInOneRow()
    {
        TMainF& m = Main();
        for (QWidget* page : {m.tshData, m.tshMaket, m.tshPrint, m.tshHelp}) {
            // Processing events after switching lets the page lay out before geometry is read.
            m.SetActivePage(page);
            QCoreApplication::processEvents();
            int top = -1;
            int height = -1;
            for (QToolButton* b : page->findChildren<QToolButton*>()) {
                if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
                    continue;
                }
                // The first large button on the page sets the reference top for the others.
                if (top < 0) {
                    top = b->geometry().top();
                }
                // The style draws a large button's icon at its top, so equal tops and heights mean one row.
                QVERIFY2(b->geometry().top() == top, qPrintable(b->objectName()));
                if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
                    // Only text-under-icon buttons are held to one height, and the first one sets
                    // it.
                    height = height < 0 ? b->height() : height;
                    QVERIFY2(b->height() == height, qPrintable(b->objectName()));
                }
            }
            // A negative top means the page had no large button at all, which also fails.
            QVERIFY2(top >= 0, qPrintable(page->objectName()));
        }
    }

    // On a school's 1366-pixel screen nothing of any ribbon page is cut at the right, even
    // with a long printer name in the correction label.
    void everyPageFitsASchoolScreen()
    {
        TMainF& m = Main();
        // Enabling every command first makes the widths checked here those of the fully enabled
        // ribbon.
        m.resize(1366, 768);
        for (QAction* a : Commands()) {
            a->setEnabled(true);
        }
        for (QWidget* page : {m.tshData, m.tshMaket, m.tshPrint, m.tshHelp}) {
            m.SetActivePage(page);
            QCoreApplication::processEvents();
            if (page == m.tshPrint) {
                // A long queue name, as CUPS makes them from the model.
                const QString summary = QStringLiteral("Поправка принтера «Kyocera_ECOSYS_M2040dn_KX_кабінет_12_другий_поверх_бухгалтерія»:\n"
                                                       "зсув +1,2 мм, −0,8 мм; масштаб 1,0040 × 1,0040");
                m.ShowCorrectionText(summary);
                QCoreApplication::processEvents();
                // The checks allow the label to shorten the middle of the text, but its start, its
                // end and the full text in the tooltip have to remain.
                QVERIFY(m.lblCorrection->text().startsWith(QStringLiteral("Поправка принтера «Kyocera")));
                QVERIFY(m.lblCorrection->text().endsWith(QStringLiteral("1,0040 × 1,0040")));
                QCOMPARE(m.lblCorrection->toolTip(), summary);
            }
            QVERIFY2(page->width() <= 1366, qPrintable(page->objectName()));
            // Only direct children of the page are checked, and hidden ones are skipped.
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisible()) {
                    continue;
                }
                const QString where = page->objectName() + QLatin1Char('/') + w->objectName() + QLatin1Char(' ') +
                                      QString::number(w->geometry().right()) + QLatin1Char('>') +
                                      QString::number(page->width());
                QVERIFY2(w->geometry().right() < page->width(), qPrintable(where));
                // A widget narrower than its minimum size hint has been squeezed even if it still
                // lies inside the page.
                QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(where));
                QVERIFY2(w->geometry().bottom() < page->height(), qPrintable(where));
                if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
                    // A word-wrapped label is too short when its height for its current width
                    // exceeds its actual height.
                    QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(where));
                }
            }
            // Saves each page's ribbon at this width so the layout can be inspected.
            QVERIFY(m.menuWidget()->grab().save(OutputDir() + QStringLiteral("/ribbon-%1-1366.png").arg(page->objectName())));
        }
    }

    void everyIconFileIsDrawnOn32AndUsed()
    {
        QList<QImage> used;
        for (const QAction* a : Commands()) {
            used << Render(a->icon());
        }
        int files = 0;
        // Lists every SVG file in the compiled ":/icons" resource folder, without recursing.
        QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            QSvgRenderer svg(path);
            QVERIFY2(svg.isValid(), qPrintable(path));
            // Every icon file must use a 0,0 to 32,32 view box, which is the ribbon size.
            QCOMPARE(svg.viewBoxF(), QRectF(0, 0, RibbonIconSize, RibbonIconSize));
            // A file counts as used when its 32 px render is pixel-identical to some command's
            // icon.
            QVERIFY2(used.contains(Render(QIcon(path))), qPrintable(path));
        }
        // Together with the check above, equal counts mean that no icon file is left over beyond
        // the number of commands.
        QCOMPARE(files, int(Commands().size()));
    }

    void screenshots()
    {
        TMainF& m = Main();
        const QString dir = OutputDir();
        QWidget* ribbon = m.menuWidget();
        QVERIFY(ribbon);
        const QList<QWidget*> pages = {m.tshData, m.tshMaket, m.tshPrint, m.tshHelp};
        for (QWidget* page : pages) {
            m.SetActivePage(page);
            QCoreApplication::processEvents();
            // The first set of screenshots shows the pages with actions in whatever state a fresh
            // window has.
            QVERIFY(ribbon->grab().save(dir + QStringLiteral("/ribbon-%1.png").arg(page->objectName())));
        }
        // As they look once a sheet is imported and every command can run.
        for (QAction* a : Commands()) {
            a->setEnabled(true);
        }
        for (QWidget* page : pages) {
            m.SetActivePage(page);
            QCoreApplication::processEvents();
            QVERIFY(
                ribbon->grab().save(dir + QStringLiteral("/ribbon-%1-enabled.png").arg(page->objectName())));
        }

        // Every icon side by side at the ribbon's size and at menu size, to judge them as a set.
        const QList<QAction*> commands = Commands();
        // Each command gets a 48-pixel column. The 32 px icon goes at x+8 and y=4, and the 16 px
        // icon at x+16 and y=48, which centres both in the column. The extra 24 rows of height
        // hold the small icon.
        const int cell = 48;
        QImage sheet(cell * commands.size(), cell + 24, QImage::Format_ARGB32);
        // Filling with the window colour shows the icons against the background they are seen on.
        sheet.fill(m.palette().window().color());
        QPainter p(&sheet);
        for (int i = 0; i < commands.size(); ++i) {
            p.drawPixmap(i * cell + 8, 4, commands[i]->icon().pixmap(RibbonIconSize, RibbonIconSize));
            p.drawPixmap(i * cell + 16, cell, commands[i]->icon().pixmap(16, 16));
        }
        // Ending the painter before saving makes sure all drawing has reached the image.
        p.end();
        QVERIFY(sheet.save(dir + QStringLiteral("/ribbon-icons.png")));
    }
};

QTEST_MAIN(TestRibbonIcons)
#include "tst_RibbonIcons.moc"

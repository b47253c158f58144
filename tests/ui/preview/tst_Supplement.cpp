/*
 * Tests the graduate's supplement drawn on the preview: the red outline around text that is too
 * wide, redraws on selection and on print switches, the partial-print panel with its indicator,
 * closing and Escape key, and the extra-row switch. Each test uses either a TRig that holds only a
 * preview and loads the example sheet through LoadSheet, or a whole TMainF that imports the sheet
 * through its import controller. Both helpers fail unless 12 graduates come in. The cleanup slot
 * destroys the window and the rig after every test.
 */
#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/data/ImportController.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/ImgLineView.h"
#include "ui/preview/PreviewController.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/print/PartialPrintPanel.h"
#include "ui/print/PrintController.h"
#include "ui/shell/MainF.h"
#include "core/check/Preflight.h"
#include "core/output/PdfExport.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

QString Example()
{
    // Resolved one level above the test executable's folder.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Приклад відомості.xls");
}

// Reads each row as QRgb, so the image must use a 32-bit format. Alpha is masked off, and an empty
// image counts as white.
bool AllWhite(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((row[x] & 0xffffff) != 0xffffff) {
                return false;
            }
        }
    }
    return true;
}

TPrintSwitches AllSwitches(bool on)
{
    // Eight values, one for each print switch. The panel shows eight boxes in the same order.
    return {on, on, on, on, on, on, on, on};
}

// The preview in a plain frame over its own session.
struct TRig {
    TSession session;
    TStandInShell shell;
    TPreviewController* preview = nullptr;

    TRig()
    {
        preview = AddPreview(session, shell);
    }
    // The rig owns the preview and deletes it.
    ~TRig() { delete preview; }

    TPreviewPanel* Panel() { return preview->PanelPreview; }
};

} // namespace

class TestSupplement : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TRig> m_rig;
    std::unique_ptr<TMainF> m_main;

    // The rig shown and fitted, with the example sheet's graduates, the first selected.
    bool ShowRig()
    {
        m_rig = std::make_unique<TRig>();
        QMainWindow& frame = m_rig->shell.Frame;
        frame.resize(1280, 800);
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame)) {
            return false;
        }
        // The zoom is fitted before the sheet is loaded, so the load's redraw already uses the
        // fitted scale.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m_rig->preview->FitZoom();
        m_rig->preview->RedrawPreview();
        QString error;
        // A load error is logged and fails the helper. A sheet that loads with any count other
        // than 12 fails it too.
        if (!LoadSheet(m_rig->session, Example(), &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return m_rig->session.Pupils.size() == 12;
    }
    // The whole window with the example sheet imported, for the ribbon, the
    // partial-print panel over it and the window's keys.
    bool ShowWindow()
    {
        m_main = std::make_unique<TMainF>();
        m_main->resize(1280, 800);
        m_main->show();
        if (!QTest::qWaitForWindowExposed(m_main.get())) {
            return false;
        }
        m_main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_main.get())) {
            return false;
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m_main->Import->ImportSheet(Example());
        return m_main->lbPupils->count() == 12;
    }

    TRig& Rig() { return *m_rig; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // This file sets a comma locale as the default, unlike the preview tests.
        QLocale::setDefault(CommaLocale());
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void cleanup()
    {
        m_main.reset();
        m_rig.reset();
    }

    // A text wider than its place is outlined in red on the preview, and never on paper.
    void overflowIsOutlinedOnThePreviewOnly()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        // Counts strongly red pixels in the area, with inclusive bounds clamped to the image.
        const auto redPixels = [](const QImage& img, const QRect& area) {
            int n = 0;
            for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y) {
                for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    n += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
                }
            }
            return n;
        };
        const QImage& img = r.preview->PanelPreview->ImgPreview;
        // Selecting a graduate redraws ImgPreview, and the untouched example draws no red.
        r.session.SetSelected(0);
        QCOMPARE(redPixels(img, img.rect()), 0); // nothing wrong, nothing red
        r.session.Pupils[0].FIO = QStringLiteral("Коваленко-Шевченко-Бондаренко-Левченко-Кравченко-Олійник Ірина Петрівна");
        // Reselecting after changing the name redraws with the long text.
        r.session.SetSelected(0);
        const TProblems problems = CheckPupil(r.session, 0);
        const auto wide = std::find_if(problems.begin(), problems.end(),
                                       [](const TProblem& p) { return p.Kind == TProblemKind::TooWide; });
        QVERIFY(wide != problems.end());
        const TDrawState& ds = r.preview->DrawState;
        // The reported area is widened by 1 mm on each side and converted to device pixels, so the
        // outline's stroke lies inside it.
        const QRect area(QPoint(ds.DevX(wide->AreaMm.left() - 1), ds.DevY(wide->AreaMm.top() - 1)),
                         QPoint(ds.DevX(wide->AreaMm.right() + 1), ds.DevY(wide->AreaMm.bottom() + 1)));
        QVERIFY(redPixels(img, area) > 50);
        // Every red pixel on the preview lies inside that area.
        QCOMPARE(redPixels(img, img.rect()), redPixels(img, area)); // only there
        QVERIFY(r.shell.Frame.grab().save(OutputDir() + "/preflight-overflow.png"));

        // The same supplement on paper: no outline.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("overflow.pdf"));
        QString error;
        // Exports only graduate 0, with default options.
        QVERIFY2(ExportPdf(pdf, r.session, TPdfOptions{}, {0}, error), qPrintable(error));
        QProcess render;
        // Renders the PDF at 100 dpi with pdftoppm, which must be on PATH. With these arguments
        // its first page comes out as page-1.png.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                                  pdf, dir.filePath(QStringLiteral("page"))});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page(dir.filePath(QStringLiteral("page-1.png")));
        QVERIFY(!page.isNull());
        QCOMPARE(redPixels(page, page.rect()), 0);
    }

    void selectingAGraduateDrawsTheSupplement()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        // Copied so that later redraws cannot change the reference image.
        const QImage first = r.Panel()->ImgPreview.copy();
        QVERIFY(!AllWhite(first));
        r.session.SetSelected(3);
        QVERIFY(r.Panel()->ImgPreview != first);
        // Every switch off: only the grey blank is left.
        r.session.SetPrintSwitches(AllSwitches(false));
        // ImgPreview holds only the layer over the blank, so with every switch off it is entirely
        // white.
        QVERIFY(AllWhite(r.Panel()->ImgPreview));
        r.session.SetPrintSwitches(AllSwitches(true));
        QVERIFY(!AllWhite(r.Panel()->ImgPreview));
    }

    // The panel's buttons reach the preview the window shows.
    void panelButtonsRedrawThePreview()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        TPreviewPanel* panel = m.Preview->PanelPreview;
        TPartialPrintPanel* partial = m.Print->PartialPrintPanel;
        // The Print page is made active before the panel is shown.
        m.SetActivePage(TShell::TPage::Print);
        m.Actions->acShowPartialPrintPanel->trigger();
        QTest::mouseClick(partial->btnPrintNothing, Qt::LeftButton);
        QVERIFY(AllWhite(panel->ImgPreview));
        QTest::mouseClick(partial->btnPrintAll, Qt::LeftButton);
        QVERIFY(!AllWhite(panel->ImgPreview));
    }

    void panelAndIndicator()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        TActions& a = *m.Actions;
        TPartialPrintPanel* partial = m.Print->PartialPrintPanel;
        a.acShowPartialPrintPanel->trigger();
        QVERIFY(partial->isVisible());
        QVERIFY(m.btnShowPartialPrintPanel->isChecked());
        QStringList boxes;
        for (QCheckBox* box : partial->findChildren<QCheckBox*>()) {
            boxes << box->text();
        }
        QCOMPARE(boxes, QStringList({"Серію та № диплома", "П.І.Б.", "Назву навч. закладу та дати навчання",
                                     "Професію", "Оцінки", "Кваліфікацію",
                                     "Прізвища директора та голови комісії", "Реєстр. № та дату видачі"}));
        // The indicator's usual text colour, used later to check that it is restored.
        const QColor normal = m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText);

        // Invert with only the marks off: only the marks are on, the indicator stays red and bold.
        QCheckBox* marks = partial->findChild<QCheckBox*>("cbacPrintMarks");
        // Clicks at x 6, on the box itself, which unchecks the marks switch. With any switch off,
        // the indicator turns red and bold.
        QTest::mouseClick(marks, Qt::LeftButton, {}, QPoint(6, marks->height() / 2));
        QVERIFY(!a.acPrintMarks->isChecked());
        QCOMPARE(m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        QVERIFY(m.btnShowPartialPrintPanel->font().bold());
        // Invert flips every switch, so marks is the only one left on and the indicator stays red.
        QTest::mouseClick(partial->btnPrintInvert, Qt::LeftButton);
        for (QAction* s : a.PrintSwitches) {
            QCOMPARE(s->isChecked(), s == a.acPrintMarks);
        }
        QCOMPARE(m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        // With every switch on, the indicator returns to its usual colour and normal weight.
        QTest::mouseClick(partial->btnPrintAll, Qt::LeftButton);
        QCOMPARE(m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText), normal);
        QVERIFY(!m.btnShowPartialPrintPanel->font().bold());

        // The hide button closes the panel and unchecks its action.
        QTest::mouseClick(partial->btnHidePartialPrintPanel, Qt::LeftButton);
        QVERIFY(!partial->isVisible());
        QVERIFY(!a.acShowPartialPrintPanel->isChecked());
    }

    void escapeClearsTheSwitchesOnlyWhileThePanelIsShown()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        m.lbPupils->setFocus();
        // With the panel hidden, Escape leaves the switches alone.
        QTest::keyClick(m.lbPupils, Qt::Key_Escape);
        QVERIFY(m.Actions->acPrintFIO->isChecked());
        m.Actions->acShowPartialPrintPanel->trigger();
        // Focus is set again because triggering the action may have moved it.
        m.lbPupils->setFocus();
        QTest::keyClick(m.lbPupils, Qt::Key_Escape);
        for (QAction* a : m.Actions->PrintSwitches) {
            QVERIFY(!a->isChecked());
        }
    }

    void thePanelClosesFromElsewhere()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        QAction* show = m.Actions->acShowPartialPrintPanel;
        TPartialPrintPanel* partial = m.Print->PartialPrintPanel;
        show->trigger();
        // A click on the preview closes the panel and unchecks its button.
        QTest::mouseClick(m.Preview->PanelPreview, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!partial->isVisible());
        QVERIFY(!m.btnShowPartialPrintPanel->isChecked());

        show->trigger();
        // Switching to the Data page also closes the panel.
        m.SetActivePage(TShell::TPage::Data);
        QVERIFY(!partial->isVisible());

        show->trigger();
        TImgLineView* line = m.Preview->GuideLines->ViewOf(&m.Session.BlankLayout.Line(TLineId::DayLine));
        // A right click on a guide line also closes the panel.
        QTest::mouseClick(line, Qt::RightButton, {}, QPoint(3, 4));
        QVERIFY(!partial->isVisible());
        // A closed panel stays closed.
        m.SetActivePage(TShell::TPage::Print);
        // Returning to the Print page does not check the action or reopen the panel.
        QVERIFY(!show->isChecked());
    }

    void extraRowSwitchesRedraw()
    {
        QVERIFY(ShowRig()); // 13 subjects: some go to the right page
        TRig& r = Rig();
        const QImage before = r.Panel()->ImgPreview.copy();
        // Turning on the extra top row sets AllowDopTopRow and changes the drawing.
        r.session.SetExtraRows(false, true);
        QVERIFY(r.session.AllowDopTopRow);
        QVERIFY(r.Panel()->ImgPreview != before);
        r.session.SetExtraRows(false, false);
        // Turning it off again gives an image equal to the first, so the redraw depends only on
        // the session's state.
        QCOMPARE(r.Panel()->ImgPreview, before);
    }

    // The window's menu item is what sets the switch.
    void extraRowMenuSetsTheSwitch()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        const QImage before = m.Preview->PanelPreview->ImgPreview.copy();
        // Each trigger of the menu item toggles both its check mark and the session flag, and the
        // preview is redrawn to match.
        m.mAllowDopTopRow->trigger();
        QVERIFY(m.mAllowDopTopRow->isChecked());
        QVERIFY(m.Session.AllowDopTopRow);
        QVERIFY(m.Preview->PanelPreview->ImgPreview != before);
        m.mAllowDopTopRow->trigger();
        QVERIFY(!m.Session.AllowDopTopRow);
        QCOMPARE(m.Preview->PanelPreview->ImgPreview, before);
    }

    void screenshot()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        TPreviewController& p = *m.Preview;
        m.SetActivePage(TShell::TPage::Print);
        QVERIFY(m.grab().save(OutputDir() + "/supplement-preview.png"));
        // Zoom is set directly, so ApplyZoom has to resize the panel and RedrawPreview has to
        // repaint it before the grab.
        p.DrawState.Zoom = 2.0f;
        p.ApplyZoom();
        p.RedrawPreview();
        QVERIFY(p.PanelPreview->grab().save(OutputDir() + "/supplement-zoom200.png"));
        m.Actions->acShowPartialPrintPanel->trigger();
        QVERIFY(m.grab().save(OutputDir() + "/partial-print-panel.png"));
    }
};

QTEST_MAIN(TestSupplement)
#include "tst_Supplement.moc"

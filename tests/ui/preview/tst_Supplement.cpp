#include "ui/shell/MainF.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/ImgLineView.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

QString Example()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Приклад відомості.xls");
}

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

} // namespace

class TestSupplement : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TMainF> m_main;

    TMainF& Main() { return *m_main; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(CommaLocale());
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void init()
    {
        m_main = std::make_unique<TMainF>();
        m_main->resize(1280, 800);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m_main->ImportSheet(Example());
        QCOMPARE(m_main->lbPupils->count(), 12);
    }

    void cleanup() { m_main.reset(); }

    void selectingAGraduateDrawsTheSupplement()
    {
        TMainF& m = Main();
        const QImage first = m.PanelPreview->ImgPreview.copy();
        QVERIFY(!AllWhite(first));
        m.lbPupils->setCurrentRow(3);
        QVERIFY(m.PanelPreview->ImgPreview != first);
        // Every switch off: only the grey blank is left.
        m.SetActivePage(m.tshPrint);
        m.acShowPartialPrintPanel->trigger();
        QTest::mouseClick(m.btnPrintNothing, Qt::LeftButton);
        QVERIFY(AllWhite(m.PanelPreview->ImgPreview));
        QTest::mouseClick(m.btnPrintAll, Qt::LeftButton);
        QVERIFY(!AllWhite(m.PanelPreview->ImgPreview));
    }

    void panelAndIndicator()
    {
        TMainF& m = Main();
        m.acShowPartialPrintPanel->trigger();
        QVERIFY(m.PartialPrintPanel->isVisible());
        QVERIFY(m.btnShowPartialPrintPanel->isChecked());
        QStringList boxes;
        for (QCheckBox* box : m.PartialPrintPanel->findChildren<QCheckBox*>()) {
            boxes << box->text();
        }
        QCOMPARE(boxes, QStringList({"Серію та № диплома", "П.І.Б.", "Назву навч. закладу та дати навчання",
                                     "Професію", "Оцінки", "Кваліфікацію",
                                     "Прізвища директора та голови комісії", "Реєстр. № та дату видачі"}));
        const QColor normal = m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText);

        // Invert with only the marks off: only the marks are on, the indicator stays red and bold.
        QCheckBox* marks = m.PartialPrintPanel->findChild<QCheckBox*>("cbacPrintMarks");
        QTest::mouseClick(marks, Qt::LeftButton, {}, QPoint(6, marks->height() / 2));
        QVERIFY(!m.acPrintMarks->isChecked());
        QCOMPARE(m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        QVERIFY(m.btnShowPartialPrintPanel->font().bold());
        QTest::mouseClick(m.btnPrintInvert, Qt::LeftButton);
        for (QAction* a : m.PrintSwitches) {
            QCOMPARE(a->isChecked(), a == m.acPrintMarks);
        }
        QCOMPARE(m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        QTest::mouseClick(m.btnPrintAll, Qt::LeftButton);
        QCOMPARE(m.btnShowPartialPrintPanel->palette().color(QPalette::ButtonText), normal);
        QVERIFY(!m.btnShowPartialPrintPanel->font().bold());

        QTest::mouseClick(m.btnHidePartialPrintPanel, Qt::LeftButton);
        QVERIFY(!m.PartialPrintPanel->isVisible());
        QVERIFY(!m.acShowPartialPrintPanel->isChecked());
    }

    void escapeClearsTheSwitchesOnlyWhileThePanelIsShown()
    {
        TMainF& m = Main();
        m.lbPupils->setFocus();
        QTest::keyClick(m.lbPupils, Qt::Key_Escape);
        QVERIFY(m.acPrintFIO->isChecked());
        m.acShowPartialPrintPanel->trigger();
        m.lbPupils->setFocus();
        QTest::keyClick(m.lbPupils, Qt::Key_Escape);
        for (QAction* a : m.PrintSwitches) {
            QVERIFY(!a->isChecked());
        }
    }

    void thePanelClosesFromElsewhere()
    {
        TMainF& m = Main();
        m.acShowPartialPrintPanel->trigger();
        QTest::mouseClick(m.PanelPreview, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!m.PartialPrintPanel->isVisible());
        QVERIFY(!m.btnShowPartialPrintPanel->isChecked());

        m.acShowPartialPrintPanel->trigger();
        m.SetActivePage(m.tshData);
        QVERIFY(!m.PartialPrintPanel->isVisible());

        m.acShowPartialPrintPanel->trigger();
        TImgLineView* line = m.GuideLines->ViewOf(&m.BlankLayout.Line(TLineId::DayLine));
        QTest::mouseClick(line, Qt::RightButton, {}, QPoint(3, 4));
        QVERIFY(!m.PartialPrintPanel->isVisible());
        // A closed panel stays closed.
        m.SetActivePage(m.tshPrint);
        QVERIFY(!m.acShowPartialPrintPanel->isChecked());
    }

    void extraRowSwitchesRedraw()
    {
        TMainF& m = Main(); // 13 subjects: some go to the right page
        const QImage before = m.PanelPreview->ImgPreview.copy();
        m.mAllowDopTopRow->trigger();
        QVERIFY(m.mAllowDopTopRow->isChecked());
        QVERIFY(m.PanelPreview->ImgPreview != before);
        m.mAllowDopTopRow->trigger();
        QCOMPARE(m.PanelPreview->ImgPreview, before);
    }

    void screenshot()
    {
        TMainF& m = Main();
        m.SetActivePage(m.tshPrint);
        QVERIFY(m.grab().save(OutputDir() + "/supplement-preview.png"));
        m.DrawState.Zoom = 2.0f;
        m.ApplyZoom();
        m.RedrawPreview();
        QVERIFY(m.PanelPreview->grab().save(OutputDir() + "/supplement-zoom200.png"));
        m.acShowPartialPrintPanel->trigger();
        QVERIFY(m.grab().save(OutputDir() + "/partial-print-panel.png"));
    }
};

QTEST_MAIN(TestSupplement)
#include "tst_Supplement.moc"

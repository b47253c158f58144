#include "ui/shell/MainF.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/ImgLineView.h"
#include "core/base/TextUtils.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Wheel(QWidget* w, int delta, Qt::KeyboardModifiers mods = Qt::ControlModifier)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TMainF> m_main;

    TMainF& Main() { return *m_main; }
    TImgLine& Line(TLineId id) { return Main().BlankLayout.Line(id); }
    TImgLineView* View(TLineId id) { return Main().GuideLines->ViewOf(&Line(id)); }

    // Waits for the fit that follows showing or resizing the window.
    void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(PointLocale());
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
        Settle();
    }

    void cleanup() { m_main.reset(); }

    void fitsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("byWidth");
        QTest::newRow("wide window fits the height") << QSize(1600, 700) << false;
        QTest::newRow("tall narrow window fits the width") << QSize(800, 1000) << true;
    }
    void fitsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, byWidth);
        TMainF& m = Main();
        m.resize(window);
        Settle();
        const QSize box = m.PreviewScroll->contentsRect().size();
        const QSize panel = m.PanelPreview->size();
        QCOMPARE(m.PanelPreview->pos(), QPoint(1, 1));
        const double ratio = 210.0 / 148.0;
        if (byWidth) {
            QVERIFY2(qAbs(panel.width() - (box.width() - 12)) <= 1,
                     qPrintable(QString::number(panel.width())));
            QVERIFY(qAbs(panel.height() - panel.width() / ratio) <= 1.5);
        } else {
            QVERIFY2(qAbs(panel.height() - (box.height() - 12)) <= 1,
                     qPrintable(QString::number(panel.height())));
            QVERIFY(qAbs(panel.width() - panel.height() * ratio) <= 1.5);
        }
        // The whole page fits: no scroll bar is needed.
        QVERIFY(panel.width() + 2 <= box.width() && panel.height() + 2 <= box.height());
        QCOMPARE(m.PanelPreview->ImgBlank.size(), panel);
        QCOMPARE(m.PanelPreview->ImgPreview.size(), panel);
        QCOMPARE(m.StatusText(3), QStringLiteral("Масштаб %1%").arg(qRound(m.DrawState.Zoom * 100)));
    }

    void wheelZoom()
    {
        TMainF& m = Main();
        QWidget* viewport = m.PreviewScroll->viewport();
        m.DrawState.Zoom = 1.5f;
        m.ApplyZoom();
        for (int i = 0; i < 3; ++i) {
            Wheel(viewport, -120);
        }
        QVERIFY2(qAbs(m.DrawState.Zoom - 1.47f) < 1e-4f, qPrintable(QString::number(m.DrawState.Zoom)));
        QCOMPARE(m.StatusText(3), QStringLiteral("Масштаб 147%"));
        QCOMPARE(m.PanelPreview->width(), RoundHalfEven(210 * double(m.DrawState.PxPerMmX)));
        QCOMPARE(m.PanelPreview->ImgBlank.size(), m.PanelPreview->size());

        // Without Ctrl the wheel scrolls and does not zoom.
        Wheel(viewport, -120, Qt::NoModifier);
        QVERIFY(qAbs(m.DrawState.Zoom - 1.47f) < 1e-4f);

        // Over any part of the window, not only the preview.
        Wheel(m.lbPupils->viewport(), 120);
        QVERIFY(qAbs(m.DrawState.Zoom - 1.48f) < 1e-4f);

        // Finer wheels add up to whole notches.
        Wheel(viewport, 60);
        QVERIFY(qAbs(m.DrawState.Zoom - 1.48f) < 1e-4f);
        Wheel(viewport, 60);
        QVERIFY(qAbs(m.DrawState.Zoom - 1.49f) < 1e-4f);
    }

    void zoomBounds()
    {
        TMainF& m = Main();
        m.DrawState.Zoom = 0.03f;
        m.ApplyZoom();
        m.ZoomByWheel(-1);
        QCOMPARE(m.DrawState.Zoom, 0.03f);
        m.ZoomByWheel(1);
        QCOMPARE(m.DrawState.Zoom, 0.03f + 0.01f);
        m.ZoomByWheel(-1);
        QVERIFY(m.DrawState.Zoom < 0.031f);
        m.DrawState.Zoom = 0.0305f;
        m.ZoomByWheel(-1);
        QVERIFY(qAbs(m.DrawState.Zoom - 0.0205f) < 1e-5f);
        m.ZoomByWheel(-1);
        QVERIFY(qAbs(m.DrawState.Zoom - 0.0205f) < 1e-5f);

        // Far above any fitted zoom, a notch up stops growing the preview layers.
        m.DrawState.Zoom = TMainF::MaxZoom - 0.005f;
        m.ZoomByWheel(1);
        QCOMPARE(m.DrawState.Zoom, TMainF::MaxZoom - 0.005f);
    }

    void wheelZoomLastsUntilResize()
    {
        TMainF& m = Main();
        const float fitted = m.DrawState.Zoom;
        m.ZoomByWheel(5);
        const float zoomed = m.DrawState.Zoom;
        QVERIFY(zoomed > fitted);
        // Repaints that do not change the window's size leave the zoom alone.
        m.update();
        m.PanelPreview->update();
        m.lbPupils->viewport()->update();
        m.ShowWait(true, "x");
        m.ShowWait(false);
        QTest::qWait(20);
        QCOMPARE(m.DrawState.Zoom, zoomed);
        m.resize(m.width() - 40, m.height());
        Settle();
        QVERIFY(m.DrawState.Zoom != zoomed);
    }

    void guideLinesSitOnTheirLines()
    {
        TMainF& m = Main();
        QCOMPARE(int(m.GuideLines->ImgLines().size()), 31);
        const float s = m.DrawState.PxPerMmX;
        for (TImgLineView* v : m.GuideLines->ImgLines()) {
            const TImgLine& l = v->Line();
            QCOMPARE(v->parentWidget(), m.PanelPreview);
            QVERIFY(v->isVisible());
            QCOMPARE(v->geometry(),
                     QRect(RoundHalfEven(l.X() * double(s)), RoundHalfEven(l.Y() * double(s)) - 4,
                           RoundHalfEven(l.Length() * double(s)), 9));
        }
        QCOMPARE(View(TLineId::SeriaLine)->cursor().shape(), Qt::SizeAllCursor);
        QCOMPARE(View(TLineId::Fio2Line)->cursor().shape(), Qt::SizeVerCursor);
        QCOMPARE(View(TLineId::NumberLine)->cursor().shape(), Qt::SizeHorCursor);
        QCOMPARE(View(TLineId::SeriaLine)->Hint(),
                 QStringLiteral(
                     "Зліва <b>30</b> мм;<br>Зверху <b>22.0</b> мм <p><p>Для переміщення використовуйте "
                     "<b>мишу</b> або <b>стрілки</b> клавіатури.<p>Для більш точного переміщення "
                     "утримуйте <b>Ctrl</b> разом зі стрілками."));

        // After a zoom change every line is at the same paper position.
        m.ZoomByWheel(-20);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 30);
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 22.0);
        const float s2 = m.DrawState.PxPerMmY;
        QCOMPARE(View(TLineId::SeriaLine)->y(), RoundHalfEven(22 * double(s2)) - 4);
    }

    void dragMovesOnlyTheLineUntilRelease()
    {
        TMainF& m = Main();
        TImgLineView* seria = View(TLineId::SeriaLine);
        QSignalSpy modified(m.GuideLines, &TGuideLines::lineModified);
        const int px = RoundHalfEven(3 * double(m.DrawState.PxPerMmY));
        SendMouse(seria, QEvent::MouseButtonPress, QPoint(5, 4));
        QCOMPARE(m.GuideLines->ActiveLine(), &Line(TLineId::SeriaLine));
        QVERIFY(seria->IsBlack());
        SendMouse(seria, QEvent::MouseMove, QPoint(5, 4 + px));
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 25.0);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 30);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 22.0); // partners wait for the release
        QCOMPARE(modified.count(), 0);
        QCOMPARE(m.StatusText(2), QStringLiteral("Активна линія - зліва: 30 мм; зверху: 25.0 мм"));
        SendMouse(seria, QEvent::MouseButtonRelease, QPoint(5, 4 + px));
        QCOMPARE(modified.count(), 1);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 25.0);
        QCOMPARE(m.BlankLayout.Field("edSeriaY")->Text, QStringLiteral("25"));
        QCOMPARE(m.GuideLines->GrabPos.Y, 22.0);
    }

    void linkedLineMovesOnlyInItsFreeDirection()
    {
        TMainF& m = Main();
        TImgLineView* number = View(TLineId::NumberLine);
        const int px = RoundHalfEven(4 * double(m.DrawState.PxPerMmX));
        SendMouse(number, QEvent::MouseButtonPress, QPoint(20, 4));
        SendMouse(number, QEvent::MouseMove, QPoint(20 + px, 4 + 30));
        QCOMPARE(Line(TLineId::NumberLine).X(), 49);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 22.0);
        SendMouse(number, QEvent::MouseButtonRelease, QPoint(20 + px, 34));
        QCOMPARE(Line(TLineId::NumberLine).X(), 49);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 30);
    }

    void fractionalYSnapsWhenDraggedSideways()
    {
        TMainF& m = Main();
        m.BlankLayout.Field("edSeriaY")->Text = "22.4";
        m.BlankLayout.ApplySettings();
        TImgLineView* seria = View(TLineId::SeriaLine);
        const int px = RoundHalfEven(2 * double(m.DrawState.PxPerMmX));
        SendMouse(seria, QEvent::MouseButtonPress, QPoint(5, 4));
        SendMouse(seria, QEvent::MouseMove, QPoint(5 + px, 4));
        SendMouse(seria, QEvent::MouseButtonRelease, QPoint(5 + px, 4));
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 22.0);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 32);
    }

    void pressWithoutMovementChangesNothing()
    {
        TMainF& m = Main();
        QSignalSpy modified(m.GuideLines, &TGuideLines::lineModified);
        TImgLineView* fio1 = View(TLineId::Fio1Line);
        SendMouse(fio1, QEvent::MouseButtonPress, QPoint(50, 4));
        SendMouse(fio1, QEvent::MouseMove, QPoint(50, 4));
        SendMouse(fio1, QEvent::MouseButtonRelease, QPoint(50, 4));
        SendMouse(fio1, QEvent::MouseButtonPress, QPoint(50, 4), Qt::RightButton);
        SendMouse(fio1, QEvent::MouseMove, QPoint(90, 40));
        SendMouse(fio1, QEvent::MouseButtonRelease, QPoint(90, 40), Qt::RightButton);
        QCOMPARE(modified.count(), 0);
        QCOMPARE(Line(TLineId::Fio1Line).X(), 7);
        QCOMPARE(Line(TLineId::Fio1Line).Y(), 31.0);
        QCOMPARE(m.GuideLines->ActiveLine(), &Line(TLineId::Fio1Line));
    }

    void keyboardNudge_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("y");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const int seria = int(TLineId::SeriaLine);
        const int fio2 = int(TLineId::Fio2Line);
        QTest::newRow("Ctrl+Down refines Y") << seria << int(Qt::Key_Down) << ctrl << 30 << 22.2;
        QTest::newRow("Ctrl+Shift+Down is a whole mm")
            << seria << int(Qt::Key_Down) << ctrlShift << 30 << 23.0;
        QTest::newRow("Up") << seria << int(Qt::Key_Up) << 0 << 30 << 21.0;
        QTest::newRow("Ctrl+Right moves X by 1") << seria << int(Qt::Key_Right) << ctrl << 31 << 22.0;
        QTest::newRow("Left") << seria << int(Qt::Key_Left) << 0 << 29 << 22.0;
        QTest::newRow("Up on an X-linked line") << fio2 << int(Qt::Key_Up) << 0 << 7 << 37.0;
        QTest::newRow("Left on an X-linked line does nothing") << fio2 << int(Qt::Key_Left) << 0 << 7 << 38.0;
        QTest::newRow("another key does nothing") << seria << int(Qt::Key_A) << 0 << 30 << 22.0;
    }
    void keyboardNudge()
    {
        QFETCH(int, line);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, x);
        QFETCH(double, y);
        TMainF& m = Main();
        TImgLine& l = m.BlankLayout.Line(TLineId(line));
        const int oldX = l.X();
        const double oldY = l.Y();
        m.GuideLines->SetActiveLine(&l);
        // The position before the key is what a move hands on (for undo).
        QList<TGuideLines::TPos> grabbed;
        connect(m.GuideLines, &TGuideLines::lineModified, this, [&] { grabbed << m.GuideLines->GrabPos; });
        // QTest also releases the modifier keys afterwards; they move nothing.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(l.X(), x);
        QCOMPARE(l.Y(), y);
        const bool moved = x != oldX || y != oldY;
        QCOMPARE(grabbed.size(), moved ? 1 : 0);
        if (moved) {
            QCOMPARE(grabbed[0].X, oldX);
            QCOMPARE(grabbed[0].Y, oldY);
        }
    }

    void nudgeReachesTheActiveLineFromAnyControl()
    {
        TMainF& m = Main();
        m.GuideLines->SetActiveLine(&Line(TLineId::DayLine));
        m.lbPupils->setFocus();
        QCOMPARE(QApplication::focusWidget(), m.lbPupils);
        QTest::keyRelease(m.lbPupils, Qt::Key_Down);
        QCOMPARE(Line(TLineId::DayLine).Y(), 131.0);
        // Partners follow once the move is applied.
        QCOMPARE(Line(TLineId::MonthLine).Y(), 131.0);
        // No active line: keys do nothing.
        m.GuideLines->SetActiveLine(nullptr);
        QTest::keyRelease(m.lbPupils, Qt::Key_Down);
        QCOMPARE(Line(TLineId::DayLine).Y(), 131.0);
        QCOMPARE(m.StatusText(2), QString());
    }

    void hiddenBlankHidesLinesButTheActiveOneStillMoves()
    {
        TMainF& m = Main();
        m.GuideLines->SetActiveLine(&Line(TLineId::RegNumLine));
        const qint64 blankKey = m.PanelPreview->ImgBlank.cacheKey();
        m.acBlankAppearance->trigger();
        QVERIFY(!m.acBlankAppearance->isChecked());
        QVERIFY(!m.PanelPreview->BlankVisible());
        QVERIFY(!m.PanelPreview->PreviewTransparent());
        for (TImgLineView* v : m.GuideLines->ImgLines()) {
            QVERIFY(!v->isVisible());
        }
        QCOMPARE(m.PanelPreview->ImgBlank.cacheKey(), blankKey); // nothing is redrawn
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(Line(TLineId::RegNumLine).X(), 161);
        // Still hidden after the redraw that the move caused.
        for (TImgLineView* v : m.GuideLines->ImgLines()) {
            QVERIFY(!v->isVisible());
        }
        m.acBlankAppearance->trigger();
        QVERIFY(View(TLineId::RegNumLine)->isVisible());
        QVERIFY(m.PanelPreview->BlankVisible());
    }

    void clickOnThePreviewDeactivatesTheLine()
    {
        TMainF& m = Main();
        m.GuideLines->SetActiveLine(&Line(TLineId::Qual1Line));
        QTest::mouseClick(m.PanelPreview, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(m.GuideLines->ActiveLine(), nullptr);
        for (TImgLineView* v : m.GuideLines->ImgLines()) {
            QVERIFY(!v->IsBlack());
        }
    }

    void previewShowsTheBlankOnScreen()
    {
        TMainF& m = Main();
        const QImage shot = m.PanelPreview->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A left-page rule between subject rows appears in silver where the imitation put it.
        const double s = m.DrawState.PxPerMmY;
        const int row = RoundHalfEven((99 + 38.0 / 7) * s);
        QCOMPARE(QColor(shot.pixel(RoundHalfEven(20 * s), row)), QColor(192, 192, 192));
        // The guide line of the first subject row lies above it, in its own grey.
        const int guideRow = RoundHalfEven(99 * s);
        QCOMPARE(QColor(shot.pixel(RoundHalfEven(20 * s), guideRow)), QColor(190, 190, 190));
        m.acBlankAppearance->trigger();
        const QImage hidden = m.PanelPreview->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QColor(hidden.pixel(RoundHalfEven(20 * s), row)), QColor(Qt::white));
        QCOMPARE(QColor(hidden.pixel(RoundHalfEven(20 * s), guideRow)), QColor(Qt::white));
    }

    void screenshots()
    {
        TMainF& m = Main();
        QVERIFY(m.grab().save(OutputDir() + "/preview-default.png"));
        m.GuideLines->SetActiveLine(&Line(TLineId::Fio1Line));
        QVERIFY(m.grab().save(OutputDir() + "/preview-active-line.png"));
    }
};

QTEST_MAIN(TestPreview)
#include "tst_Preview.moc"

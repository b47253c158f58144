/*
 * Tests the blank-layout preview: fitting the 210 by 148 mm page to the scroll area, wheel zoom
 * and its limits, and the guide-line views laid over the panel, which mouse drags, clicks and
 * arrow keys move. Each test builds either a TRig or a whole TMainF, shows it at 1280 by 800 and
 * lets it settle before checking. The cleanup slot destroys both after every test, so each test
 * starts from a fresh layout. Layout, Line, GuideLines and View read from the window when one is
 * shown, otherwise from the rig. In the rig, TKeyRelay does the window's work of passing key
 * releases to the preview.
 */
#include "core/base/TextUtils.h"
#include "core/layout/ImgLine.h"
#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/base/WaitPanel.h"
#include "ui/layout/LayoutController.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/ImgLineView.h"
#include "ui/preview/PreviewController.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/shell/MainF.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Sends the event straight to the widget at a widget-local position, so a move can report a held
// button. The held buttons are none on release and the given button otherwise. The event's own
// button is NoButton for a move, so a move after a press arrives as a drag with LeftButton held.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends a vertical wheel event at the widget's centre. A delta of 120 is one standard notch, and a
// negative delta turns the wheel down. The Ctrl default is what makes the preview zoom rather than
// scroll.
void Wheel(QWidget* w, int delta, Qt::KeyboardModifiers mods = Qt::ControlModifier)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// The window hands every key released in it to the preview, once, at the
// widget with the focus; the rig's frame does the same.
class TKeyRelay : public QObject {
public:
    TKeyRelay(QWidget& window, TPreviewController& preview)
        : m_window(window)
        , m_preview(preview)
    {
        // Installed on the application, so it sees key releases delivered to every widget in every
        // window. The window check below keeps only those of this frame.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* focus = QApplication::focusWidget();
            // An ignored key event is delivered again to each parent, and the filter sees every
            // delivery. Only the delivery at the focus widget is forwarded, or the one at the
            // window itself when nothing has focus, so one key moves a line once.
            if (widget && widget->window() == &m_window &&
                (widget == focus || (!focus && widget == &m_window))) {
                m_preview.KeyReleased(static_cast<QKeyEvent*>(event));
            }
        }
        // The event continues unchanged, so the focused control still gets the key as well.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    TPreviewController& m_preview;
};

// The preview in a plain frame over its own session, with the layout editing
// wired to it as the window wires it (a finished move is applied, so the
// partners of a moved line follow).
struct TRig {
    // Each rig has its own session, so a test's moves never reach the window's session or another
    // test.
    TSession session;
    TStandInShell shell;
    // Owned by the rig and deleted in its destructor.
    TPreviewController* preview = nullptr;
    TLayoutController* layout = nullptr;
    std::unique_ptr<TKeyRelay> keys;

    TRig()
    {
        // The preview is made first because the layout controller is built against it.
        preview = AddPreview(session, shell);
        layout = AddLayout(session, shell, *preview);
        keys = std::make_unique<TKeyRelay>(shell.Frame, *preview);
        // Runs only after the key relay is in place, so the blank layout's lines exist before any
        // test reaches for their views.
        layout->InitBlankLayout();
    }
    ~TRig()
    {
        // The relay goes first so that no key release reaches the preview after it has been
        // deleted. The layout is then deleted before the preview it was given.
        keys.reset();
        delete layout;
        delete preview;
    }

    TActions& Actions() { return *shell.Actions; }
    TPreviewPanel* Panel() { return preview->PanelPreview; }
    TDrawState& DrawState() { return preview->DrawState; }
    // What the window does once its surface has settled after showing or resizing.
    void Fit()
    {
        // Two passes let the resize run, and then the layout work that it posts, before the zoom
        // is fitted. FitZoom has to run before RedrawPreview because the redraw uses the new zoom.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        preview->FitZoom();
        preview->RedrawPreview();
    }
};

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private:
    // The prompt and data-folder guards live for the whole test run. The rig and the window are
    // reset after each test.
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TRig> m_rig;
    std::unique_ptr<TMainF> m_main;

    // The rig's frame shown, active and fitted.
    bool ShowRig()
    {
        // A fresh rig for each call. Key tests send keys to the focus widget, so the frame must be
        // active. A false result makes the caller's QVERIFY fail instead of going on with no
        // focus.
        m_rig = std::make_unique<TRig>();
        QMainWindow& frame = m_rig->shell.Frame;
        frame.resize(1280, 800);
        frame.show();
        frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&frame)) {
            return false;
        }
        m_rig->Fit();
        return true;
    }
    // The whole window, for what goes through it: the wheel over any of its
    // controls, keys from any control, repaints, its status bar.
    bool ShowWindow()
    {
        m_main = std::make_unique<TMainF>();
        m_main->resize(1280, 800);
        m_main->show();
        // The window must be exposed before it can be activated, and active before a control can
        // hold keyboard focus.
        if (!QTest::qWaitForWindowExposed(m_main.get())) {
            return false;
        }
        m_main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_main.get())) {
            return false;
        }
        Settle();
        return true;
    }

    TRig& Rig() { return *m_rig; }
    // Prefers the window's session when a window is shown. Otherwise the rig must exist, because
    // m_rig is dereferenced without a check.
    TBlankLayout& Layout() { return m_main ? m_main->Session.BlankLayout : m_rig->session.BlankLayout; }
    TImgLine& Line(TLineId id) { return Layout().Line(id); }
    TGuideLines* GuideLines() { return m_main ? m_main->Preview->GuideLines : m_rig->preview->GuideLines; }
    // The view drawn for the line with this id in whichever layout is current.
    TImgLineView* View(TLineId id) { return GuideLines()->ViewOf(&Line(id)); }

    // Waits for the fit that follows showing or resizing the window.
    void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // Test mode sends standard paths to test-only locations.
        QStandardPaths::setTestModeEnabled(true);
        // The default locale set here controls the number texts that the tests compare, such as
        // 22.0 and 25.0 мм.
        QLocale::setDefault(PointLocale());
        // By the name the signals use, so the spies can record the moved line.
        qRegisterMetaType<TImgLine*>("TImgLine*");
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void cleanup()
    {
        // The window is destroyed before the rig. Both are empty again before the next test's
        // ShowWindow or ShowRig.
        m_main.reset();
        m_rig.reset();
    }

    // One row for each limiting side. A wide, low window leaves height as the limit, and a tall,
    // narrow one leaves width as the limit.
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
        QVERIFY(ShowRig());
        TRig& r = Rig();
        r.shell.Frame.resize(window);
        r.Fit();
        // The fitted side must equal the scroll area's contents less 12 px, within 1 px. The other
        // side follows from the 210:148 page ratio, within 1.5 px of rounding. The panel sits at
        // (1, 1).
        const QSize box = r.preview->PreviewScroll->contentsRect().size();
        const QSize panel = r.Panel()->size();
        QCOMPARE(r.Panel()->pos(), QPoint(1, 1));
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
        // Both image layers are reallocated to the panel's new size on every fit.
        QCOMPARE(r.Panel()->ImgBlank.size(), panel);
        QCOMPARE(r.Panel()->ImgPreview.size(), panel);
        // Status field 3 shows the zoom as a rounded percentage, for example Масштаб 147% for a
        // zoom of 1.47.
        QCOMPARE(r.shell.StatusText(3), QStringLiteral("Масштаб %1%").arg(qRound(r.DrawState().Zoom * 100)));
    }

    void wheelZoom()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        TPreviewController& p = *m.Preview;
        QWidget* viewport = p.PreviewScroll->viewport();
        // Starts from a known zoom. Three notches down from 1.5 give 1.47, so each notch changes
        // the zoom by 0.01.
        p.DrawState.Zoom = 1.5f;
        p.ApplyZoom();
        for (int i = 0; i < 3; ++i) {
            Wheel(viewport, -120);
        }
        QVERIFY2(qAbs(p.DrawState.Zoom - 1.47f) < 1e-4f, qPrintable(QString::number(p.DrawState.Zoom)));
        QCOMPARE(m.StatusText(3), QStringLiteral("Масштаб 147%"));
        // The panel width is the page's 210 mm times the horizontal scale, rounded half to even.
        QCOMPARE(p.PanelPreview->width(), RoundHalfEven(210 * double(p.DrawState.PxPerMmX)));
        QCOMPARE(p.PanelPreview->ImgBlank.size(), p.PanelPreview->size());

        // Without Ctrl the wheel scrolls and does not zoom.
        Wheel(viewport, -120, Qt::NoModifier);
        QVERIFY(qAbs(p.DrawState.Zoom - 1.47f) < 1e-4f);

        // Over any part of the window, not only the preview.
        Wheel(m.lbPupils->viewport(), 120);
        QVERIFY(qAbs(p.DrawState.Zoom - 1.48f) < 1e-4f);

        // Finer wheels add up to whole notches.
        Wheel(viewport, 60);
        QVERIFY(qAbs(p.DrawState.Zoom - 1.48f) < 1e-4f);
        Wheel(viewport, 60);
        QVERIFY(qAbs(p.DrawState.Zoom - 1.49f) < 1e-4f);
    }

    void zoomBounds()
    {
        QVERIFY(ShowRig());
        TPreviewController& p = *Rig().preview;
        // At 0.03, a notch down is refused outright rather than clamped. A notch up gives 0.04,
        // and a notch down returns to 0.03.
        p.DrawState.Zoom = 0.03f;
        p.ApplyZoom();
        p.ZoomByWheel(-1);
        QCOMPARE(p.DrawState.Zoom, 0.03f);
        p.ZoomByWheel(1);
        QCOMPARE(p.DrawState.Zoom, 0.03f + 0.01f);
        p.ZoomByWheel(-1);
        QVERIFY(p.DrawState.Zoom < 0.031f);
        // From 0.0305, a notch down lands on 0.0205, and the next notch is refused. The lower
        // limit therefore lies between 0.02 and 0.0205.
        p.DrawState.Zoom = 0.0305f;
        p.ZoomByWheel(-1);
        QVERIFY(qAbs(p.DrawState.Zoom - 0.0205f) < 1e-5f);
        p.ZoomByWheel(-1);
        QVERIFY(qAbs(p.DrawState.Zoom - 0.0205f) < 1e-5f);

        // Far above any fitted zoom, a notch up stops growing the preview layers.
        p.DrawState.Zoom = TPreviewController::MaxZoom - 0.005f;
        // A notch up would pass MaxZoom by 0.005, so the zoom is left exactly where it was.
        p.ZoomByWheel(1);
        QCOMPARE(p.DrawState.Zoom, TPreviewController::MaxZoom - 0.005f);
    }

    void wheelZoomLastsUntilResize()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        TPreviewController& p = *m.Preview;
        const float fitted = p.DrawState.Zoom;
        // Five notches up from the fitted zoom.
        p.ZoomByWheel(5);
        const float zoomed = p.DrawState.Zoom;
        QVERIFY(zoomed > fitted);
        // Repaints that do not change the window's size leave the zoom alone.
        m.update();
        p.PanelPreview->update();
        m.lbPupils->viewport()->update();
        // Showing and hiding the wait panel, like the repaints above, leaves the window's size
        // unchanged. qWait gives all of them time to be processed.
        m.WaitPanel->ShowWait(true, "x");
        m.WaitPanel->ShowWait(false);
        QTest::qWait(20);
        QCOMPARE(p.DrawState.Zoom, zoomed);
        // Shrinking the window by 40 px triggers a new fit, which replaces the wheel zoom.
        m.resize(m.width() - 40, m.height());
        Settle();
        QVERIFY(p.DrawState.Zoom != zoomed);
    }

    void guideLinesSitOnTheirLines()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        // The blank layout has 31 lines, and each has its own view.
        QCOMPARE(int(GuideLines()->ImgLines().size()), 31);
        const float s = r.DrawState().PxPerMmX;
        for (TImgLineView* v : GuideLines()->ImgLines()) {
            const TImgLine& l = v->Line();
            QCOMPARE(v->parentWidget(), r.Panel());
            QVERIFY(v->isVisible());
            // Each view is a 9 px strip, with 4 px above and 4 px below the line's own pixel row.
            // Its x, y and width are the line's millimetres scaled and rounded half to even. Both
            // axes use PxPerMmX here.
            QCOMPARE(v->geometry(),
                     QRect(RoundHalfEven(l.X() * double(s)), RoundHalfEven(l.Y() * double(s)) - 4,
                           RoundHalfEven(l.Length() * double(s)), 9));
        }
        // The cursor shows which way each line can move: Seria both ways, Fio2 only vertically,
        // Number only horizontally.
        QCOMPARE(View(TLineId::SeriaLine)->cursor().shape(), Qt::SizeAllCursor);
        QCOMPARE(View(TLineId::Fio2Line)->cursor().shape(), Qt::SizeVerCursor);
        QCOMPARE(View(TLineId::NumberLine)->cursor().shape(), Qt::SizeHorCursor);
        QCOMPARE(View(TLineId::SeriaLine)->Hint(),
                 QStringLiteral(
                     "Зліва <b>30</b> мм;<br>Зверху <b>22.0</b> мм <p><p>Для переміщення використовуйте "
                     "<b>мишу</b> або <b>стрілки</b> клавіатури.<p>Для більш точного переміщення "
                     "утримуйте <b>Ctrl</b> разом зі стрілками."));

        // After a zoom change every line is at the same paper position.
        r.preview->ZoomByWheel(-20);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 30);
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 22.0);
        const float s2 = r.DrawState().PxPerMmY;
        QCOMPARE(View(TLineId::SeriaLine)->y(), RoundHalfEven(22 * double(s2)) - 4);
    }

    void dragMovesOnlyTheLineUntilRelease()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        TImgLineView* seria = View(TLineId::SeriaLine);
        QSignalSpy modified(GuideLines(), &TGuideLines::lineModified);
        // Three millimetres in pixels at the current zoom.
        const int px = RoundHalfEven(3 * double(r.DrawState().PxPerMmY));
        // Row 4 is the middle row of the 9 px view. The press alone activates the line and paints
        // it black.
        SendMouse(seria, QEvent::MouseButtonPress, QPoint(5, 4));
        QCOMPARE(GuideLines()->ActiveLine(), &Line(TLineId::SeriaLine));
        QVERIFY(seria->IsBlack());
        // Moving down by px gives Y 22 + 3 = 25.0 while the button is still held. X stays at 30
        // because the pointer did not move sideways.
        SendMouse(seria, QEvent::MouseMove, QPoint(5, 4 + px));
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 25.0);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 30);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 22.0); // partners wait for the release
        // No lineModified is emitted during the drag, and status field 2 already shows the live
        // position.
        QCOMPARE(modified.count(), 0);
        QCOMPARE(r.shell.StatusText(2), QStringLiteral("Активна линія - зліва: 30 мм; зверху: 25.0 мм"));
        SendMouse(seria, QEvent::MouseButtonRelease, QPoint(5, 4 + px));
        // The release emits lineModified once. It also moves Number to Seria's new Y and writes 25
        // into the edSeriaY field.
        QCOMPARE(modified.count(), 1);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 25.0);
        QCOMPARE(r.session.BlankLayout.Field("edSeriaY")->Text, QStringLiteral("25"));
        // GrabPos still holds the Y from before the drag.
        QCOMPARE(GuideLines()->GrabPos.Y, 22.0);
    }

    void linkedLineMovesOnlyInItsFreeDirection()
    {
        QVERIFY(ShowRig());
        TImgLineView* number = View(TLineId::NumberLine);
        // Four millimetres in pixels. The drag also moves 30 px down, and Number ignores that.
        const int px = RoundHalfEven(4 * double(Rig().DrawState().PxPerMmX));
        SendMouse(number, QEvent::MouseButtonPress, QPoint(20, 4));
        SendMouse(number, QEvent::MouseMove, QPoint(20 + px, 4 + 30));
        // Number's X goes from 45 to 49 mm, and its Y stays at 22.0.
        QCOMPARE(Line(TLineId::NumberLine).X(), 49);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 22.0);
        SendMouse(number, QEvent::MouseButtonRelease, QPoint(20 + px, 34));
        QCOMPARE(Line(TLineId::NumberLine).X(), 49);
        // After the release, Seria keeps its X, so only the coordinate the two lines share is
        // passed on.
        QCOMPARE(Line(TLineId::SeriaLine).X(), 30);
    }

    void fractionalYSnapsWhenDraggedSideways()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        // A fractional Y is set through the field and applied to the line before the drag.
        r.session.BlankLayout.Field("edSeriaY")->Text = "22.4";
        r.session.BlankLayout.ApplySettings();
        TImgLineView* seria = View(TLineId::SeriaLine);
        const int px = RoundHalfEven(2 * double(r.DrawState().PxPerMmX));
        SendMouse(seria, QEvent::MouseButtonPress, QPoint(5, 4));
        SendMouse(seria, QEvent::MouseMove, QPoint(5 + px, 4));
        SendMouse(seria, QEvent::MouseButtonRelease, QPoint(5 + px, 4));
        // A sideways drag of 2 mm sets X to 32 and snaps Y to a whole millimetre, so 22.4 becomes
        // 22.0.
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 22.0);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 32);
    }

    void pressWithoutMovementChangesNothing()
    {
        QVERIFY(ShowRig());
        QSignalSpy modified(GuideLines(), &TGuideLines::lineModified);
        TImgLineView* fio1 = View(TLineId::Fio1Line);
        // Left press, a move to the same point, and release.
        SendMouse(fio1, QEvent::MouseButtonPress, QPoint(50, 4));
        SendMouse(fio1, QEvent::MouseMove, QPoint(50, 4));
        SendMouse(fio1, QEvent::MouseButtonRelease, QPoint(50, 4));
        // Then a right-button drag of 40 px. Neither gesture moves the line or emits lineModified.
        SendMouse(fio1, QEvent::MouseButtonPress, QPoint(50, 4), Qt::RightButton);
        SendMouse(fio1, QEvent::MouseMove, QPoint(90, 40));
        SendMouse(fio1, QEvent::MouseButtonRelease, QPoint(90, 40), Qt::RightButton);
        QCOMPARE(modified.count(), 0);
        QCOMPARE(Line(TLineId::Fio1Line).X(), 7);
        QCOMPARE(Line(TLineId::Fio1Line).Y(), 31.0);
        // The left press alone was enough to make Fio1 the active line.
        QCOMPARE(GuideLines()->ActiveLine(), &Line(TLineId::Fio1Line));
    }

    // Keys and modifiers are kept as ints because the data columns hold them that way.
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
        // Ctrl+Down moves Y by 0.2 mm, and adding Shift makes the step a whole millimetre. Plain
        // Up and Down move 1 mm. X changes by 1 with or without Ctrl.
        QTest::newRow("Ctrl+Down refines Y") << seria << int(Qt::Key_Down) << ctrl << 30 << 22.2;
        QTest::newRow("Ctrl+Shift+Down is a whole mm")
            << seria << int(Qt::Key_Down) << ctrlShift << 30 << 23.0;
        QTest::newRow("Up") << seria << int(Qt::Key_Up) << 0 << 30 << 21.0;
        QTest::newRow("Ctrl+Right moves X by 1") << seria << int(Qt::Key_Right) << ctrl << 31 << 22.0;
        QTest::newRow("Left") << seria << int(Qt::Key_Left) << 0 << 29 << 22.0;
        // Fio2 starts at Y 38.0 and moves only vertically, so Left leaves it in place.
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
        QVERIFY(ShowRig());
        TImgLine& l = Line(TLineId(line));
        const int oldX = l.X();
        const double oldY = l.Y();
        // Activating a line leaves some widget with the focus. QVERIFY checks this before the key
        // is sent there.
        GuideLines()->SetActiveLine(&l);
        QVERIFY(QApplication::focusWidget());
        // The position before the key is what a move hands on (for undo).
        QList<TGuideLines::TPos> grabbed;
        // Records GrabPos each time a move is reported, so the test can check that the key
        // reported its starting position.
        connect(GuideLines(), &TGuideLines::lineModified, this, [&] { grabbed << GuideLines()->GrabPos; });
        // QTest also releases the modifier keys afterwards; they move nothing.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(l.X(), x);
        QCOMPARE(l.Y(), y);
        // A row where neither X nor Y changes must emit no lineModified.
        const bool moved = x != oldX || y != oldY;
        QCOMPARE(grabbed.size(), moved ? 1 : 0);
        if (moved) {
            QCOMPARE(grabbed[0].X, oldX);
            QCOMPARE(grabbed[0].Y, oldY);
        }
    }

    void nudgeReachesTheActiveLineFromAnyControl()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        // DayLine starts at Y 130.0, and Down moves it to 131.0.
        GuideLines()->SetActiveLine(&Line(TLineId::DayLine));
        m.lbPupils->setFocus();
        QCOMPARE(QApplication::focusWidget(), m.lbPupils);
        QTest::keyRelease(m.lbPupils, Qt::Key_Down);
        QCOMPARE(Line(TLineId::DayLine).Y(), 131.0);
        // Partners follow once the move is applied.
        QCOMPARE(Line(TLineId::MonthLine).Y(), 131.0);
        // No active line: keys do nothing.
        GuideLines()->SetActiveLine(nullptr);
        // With no active line, the key moves nothing and status field 2 is empty.
        QTest::keyRelease(m.lbPupils, Qt::Key_Down);
        QCOMPARE(Line(TLineId::DayLine).Y(), 131.0);
        QCOMPARE(m.StatusText(2), QString());
    }

    void hiddenBlankHidesLinesButTheActiveOneStillMoves()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        QAction* appearance = r.Actions().acBlankAppearance;
        GuideLines()->SetActiveLine(&Line(TLineId::RegNumLine));
        const qint64 blankKey = r.Panel()->ImgBlank.cacheKey();
        // Triggering the action unchecks it and hides the blank and every line view. The preview
        // layer is not made transparent.
        appearance->trigger();
        QVERIFY(!appearance->isChecked());
        QVERIFY(!r.Panel()->BlankVisible());
        QVERIFY(!r.Panel()->PreviewTransparent());
        for (TImgLineView* v : GuideLines()->ImgLines()) {
            QVERIFY(!v->isVisible());
        }
        // An unchanged cache key shows that ImgBlank was not repainted.
        QCOMPARE(r.Panel()->ImgBlank.cacheKey(), blankKey); // nothing is redrawn
        // The hidden active line still takes arrow keys: RegNum's X goes from 160 to 161.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(Line(TLineId::RegNumLine).X(), 161);
        // Still hidden after the redraw that the move caused.
        for (TImgLineView* v : GuideLines()->ImgLines()) {
            QVERIFY(!v->isVisible());
        }
        // Triggering again brings back the blank and the line views.
        appearance->trigger();
        QVERIFY(View(TLineId::RegNumLine)->isVisible());
        QVERIFY(r.Panel()->BlankVisible());
    }

    void clickOnThePreviewDeactivatesTheLine()
    {
        QVERIFY(ShowRig());
        GuideLines()->SetActiveLine(&Line(TLineId::Qual1Line));
        // A click at (3, 3) on the panel clears the active line, and no view stays black.
        QTest::mouseClick(Rig().Panel(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(GuideLines()->ActiveLine(), nullptr);
        for (TImgLineView* v : GuideLines()->ImgLines()) {
            QVERIFY(!v->IsBlack());
        }
    }

    void previewShowsTheBlankOnScreen()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        // Converted to RGB32 so that pixel colours compare without alpha.
        const QImage shot = r.Panel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A left-page rule between subject rows appears in silver where the imitation put it.
        const double s = r.DrawState().PxPerMmY;
        // Millimetre positions are scaled by PxPerMmY on both axes.
        const int row = RoundHalfEven((99 + 38.0 / 7) * s);
        QCOMPARE(QColor(shot.pixel(RoundHalfEven(20 * s), row)), QColor(192, 192, 192));
        // The guide line of the first subject row lies above it, in its own grey.
        const int guideRow = RoundHalfEven(99 * s);
        QCOMPARE(QColor(shot.pixel(RoundHalfEven(20 * s), guideRow)), QColor(190, 190, 190));
        r.Actions().acBlankAppearance->trigger();
        const QImage hidden = r.Panel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // With the blank hidden, both the rule and the guide line are gone, leaving white.
        QCOMPARE(QColor(hidden.pixel(RoundHalfEven(20 * s), row)), QColor(Qt::white));
        QCOMPARE(QColor(hidden.pixel(RoundHalfEven(20 * s), guideRow)), QColor(Qt::white));
    }

    void screenshots()
    {
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        // Only the saving is checked. The files are written to OutputDir for viewing.
        QVERIFY(m.grab().save(OutputDir() + "/preview-default.png"));
        GuideLines()->SetActiveLine(&Line(TLineId::Fio1Line));
        QVERIFY(m.grab().save(OutputDir() + "/preview-active-line.png"));
    }
};

// QTEST_MAIN makes the QApplication and runs the private slots in order. The moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestPreview)
#include "tst_Preview.moc"

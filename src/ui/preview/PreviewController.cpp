/*
 * Builds and drives the preview: a scroll area holding a host widget, the host holding the
 * page-sized panel, a draw state that turns millimetres into pixels, and guide lines laid over the
 * panel. A zoom change updates the scale, resizes the panel and host to the page and re-places the
 * lines. A redraw rebuilds the blank layer and then the supplement layer, with overflowing texts
 * outlined in red. Session signals trigger redraws, guide line signals become status text and
 * lineMoved, and user-started work runs through RunCommand with the shell's window.
 */
#include "ui/preview/PreviewController.h"

#include "core/base/TextUtils.h"
#include "core/check/Preflight.h"
#include "core/data/Session.h"
#include "core/render/BlankImitation.h"
#include "core/render/SupplementPage.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/PreviewPanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWheelEvent>

namespace dudavavo {

TPreviewController::TPreviewController(TSession& session, TActions& actions, TShell& shell, QWidget* parent)
    : QObject(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("PreviewController"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The logical DPI of the primary screen feeds the scale; without a screen, the draw
        // state's own value stays.
        DrawState.ScreenPpi = qRound(screen->logicalDotsPerInchY());
    }
    DrawState.Layout = &m_session.BlankLayout;
    DrawState.UpdateScale();

    PreviewScroll = new QScrollArea(parent);
    PreviewScroll->setObjectName(QStringLiteral("PreviewScroll"));
    PreviewScroll->setWidgetResizable(false);
    PreviewScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PreviewScroll->setBackgroundRole(QPalette::Dark);
    PreviewHost = new QWidget;
    PreviewHost->setObjectName(QStringLiteral("PreviewHost"));
    PanelPreview = new TPreviewPanel(PreviewHost);
    PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
    PreviewScroll->setWidget(PreviewHost);
    // The first paint fits the preview to the window.
    PanelPreview->setGeometry(1, 1, 3000, 2000);
    // The host is two pixels larger than the panel each way, which leaves a one-pixel border
    // around the panel placed at (1, 1).
    PreviewHost->resize(3002, 2002);
    connect(PanelPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit contextMenuRequested(PanelPreview->mapToGlobal(pos)); });
    connect(PanelPreview, &TPreviewPanel::previewClicked, this,
            [this] { RunCommand(m_shell.Window(), [this] { ImgPreviewClick(); }); });

    // The guide line views are children of the panel, so they paint above both image layers and
    // scroll with it.
    GuideLines = new TGuideLines(m_session.BlankLayout, DrawState, PanelPreview);
    GuideLines->CreateImgLines();
    connect(GuideLines, &TGuideLines::linePressed, this, &TPreviewController::HidePartialPrintPanel);
    connect(GuideLines, &TGuideLines::activeLineChanged, this,
            [this] { m_shell.SetStatusText(2, GuideLines->ActiveLineStatus()); });
    connect(GuideLines, &TGuideLines::lineModified, this,
            [this](TImgLine* line) { emit lineMoved(line, GuideLines->GrabPos.X, GuideLines->GrabPos.Y); });

    m_actions.acBlankAppearance->setEnabled(true);
    connect(m_actions.acBlankAppearance, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { acBlankAppearanceExecute(); }); });

    // A new selection drops the active guide line before the supplement is redrawn for the new
    // graduate.
    connect(&m_session, &TSession::selectionChanged, this, [this] {
        GuideLines->SetActiveLine(nullptr);
        RedrawSupplement();
    });
    connect(&m_session, &TSession::supplementChanged, this, &TPreviewController::RedrawSupplement);
    connect(&m_session, &TSession::blankChanged, this, &TPreviewController::RedrawPreview);
}

TPreviewController::~TPreviewController()
{
    // The guide lines must not outlive the layout they watch (unless the preview's widgets went first).
    if (GuideLines) {
        GuideLines->DestroyImgLines();
    }
}

QWidget* TPreviewController::Widget() const
{
    return PreviewScroll;
}

void TPreviewController::HidePartialPrintPanel()
{
    // Triggering the checked action unchecks it, so the panel is hidden through the action's own
    // handler.
    if (m_actions.acShowPartialPrintPanel->isChecked()) {
        m_actions.acShowPartialPrintPanel->trigger();
    }
}

void TPreviewController::ScheduleRefit()
{
    // Several requests made before the event loop runs collapse into one fit and redraw. The flag
    // is cleared before the work, so a request made during the work schedules another.
    if (m_refitPending) {
        return;
    }
    m_refitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refitPending = false;
        RunCommand(m_shell.Window(), [this] {
            FitZoom();
            RedrawPreview();
        });
    });
}

void TPreviewController::SizePanelToPage()
{
    const TBlankLayout& layout = m_session.BlankLayout;
    // Page millimetres times pixels per millimetre, rounded half to even; for example, a 210 mm
    // page at 3.5 px/mm gives 735 px.
    const QSize size(RoundHalfEven(layout.PageWidth() * double(DrawState.PxPerMmX)),
                     RoundHalfEven(layout.PageHeight() * double(DrawState.PxPerMmY)));
    PanelPreview->setGeometry(QRect(QPoint(1, 1), size));
    PreviewHost->resize(size + QSize(2, 2));
}

void TPreviewController::ApplyZoom()
{
    DrawState.UpdateScale();
    SizePanelToPage();
    GuideLines->ReScaleLines();
    m_shell.SetStatusText(3, QStringLiteral("Масштаб %1%").arg(qRound(double(DrawState.Zoom) * 100)));
}

float TPreviewController::FitZoom()
{
    // The full visible area, as if no scroll bar were shown.
    const QSize box = PreviewScroll->contentsRect().size();
    // With no visible area there is nothing to fit to, so the current zoom is only applied again.
    if (box.width() <= 0 || box.height() <= 0) {
        ApplyZoom();
        return DrawState.Zoom;
    }
    const TBlankLayout& layout = m_session.BlankLayout;
    const float boxRatio = float(box.width()) / float(box.height());
    const float pageRatio = float(layout.PageWidth()) / float(layout.PageHeight());
    const int offset = PanelPreview->y();
    int panelHeight;
    // A box that is wider than the page, relative to height, is limited by its height. Otherwise
    // the usable width is turned into a height through the page ratio. For example, a 1000 × 800
    // box and a 210 × 148 page give ratios 1.25 < 1.42, a width of 1000 − 2 − 10 = 988 and a
    // height of 696. Both branches take off the panel's offset on each side plus 10 pixels.
    if (boxRatio >= pageRatio) {
        panelHeight = box.height() - 2 * offset - 10;
    } else {
        const int panelWidth = box.width() - 2 * PanelPreview->x() - 10;
        panelHeight = RoundHalfEven(panelWidth / double(pageRatio));
    }
    // FitScale gets the target pixel height for the page's height in millimetres; ApplyZoom then
    // resizes everything to the new scale.
    DrawState.FitScale(layout.PageHeight(), panelHeight);
    ApplyZoom();
    return DrawState.Zoom;
}

void TPreviewController::RedrawPreview()
{
    // Both layers are rebuilt at the panel's size (RedrawBlank sizes it to the page first).
    SizePanelToPage();
    QImage& img = PanelPreview->ImgPreview;
    if (img.size() != PanelPreview->size()) {
        // The image is reallocated only when the panel size changed, but it is cleared to white on
        // every redraw.
        img = QImage(PanelPreview->size(), QImage::Format_RGB32);
    }
    img.fill(Qt::white);
    // The blank goes first and the supplement second, so both layers are built at the same panel
    // size.
    RedrawBlank();
    RedrawSupplement();
}

void TPreviewController::RedrawBlank()
{
    SizePanelToPage();
    QImage& img = PanelPreview->ImgBlank;
    if (img.size() != PanelPreview->size()) {
        img = QImage(PanelPreview->size(), QImage::Format_RGB32);
    }
    img.fill(Qt::white);
    GuideLines->SetLinesVisible(false);
    // The lines end up visible only while the blank appearance action is checked.
    GuideLines->SetLinesVisible(m_actions.acBlankAppearance->isChecked());
    // A zero-sized panel gives a null image, and painting on it is skipped.
    if (!img.isNull()) {
        QPainter p(&img);
        DrawBlankImitation(p, m_session.BlankLayout, DrawState);
    }
    PanelPreview->update();
}

void TPreviewController::RedrawSupplement()
{
    QImage& img = PanelPreview->ImgPreview;
    // Before the first RedrawPreview there is no image. The supplement is drawn only into an image
    // that already exists, at that image's size.
    if (img.isNull()) {
        return;
    }
    img.fill(Qt::white);
    QPainter p(&img);
    DrawSupplementPage(p, m_session, m_session.SelectedPupil(), DrawState);
    OutlineOverflow(p);
    // The painter is finished before the panel is asked to repaint from this image.
    p.end();
    PanelPreview->update();
}

// Texts wider than their place, outlined in red: on the preview only, never on paper.
void TPreviewController::OutlineOverflow(QPainter& p)
{
    const TProblems problems = OverflowsOf(m_session, m_session.Selected());
    QPen pen(QColor(220, 0, 0));
    // The pen is about 0.3 mm wide at the current scale, and never less than one pixel.
    pen.setWidth(std::max(1, qRound(DrawState.PxPerMmX * 0.3)));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const TProblem& problem : problems) {
        const QRectF& a = problem.AreaMm;
        // Each problem area is widened by 0.5 mm left and right and by 0.3 mm above and below
        // before it is converted to pixels, so the outline sits just outside the text.
        const QPoint topLeft(DrawState.DevX(a.left() - 0.5), DrawState.DevY(a.top() - 0.3));
        const QPoint bottomRight(DrawState.DevX(a.right() + 0.5), DrawState.DevY(a.bottom() + 0.3));
        p.drawRect(QRect(topLeft, bottomRight));
    }
}

void TPreviewController::ZoomByWheel(int notches)
{
    float zoom = DrawState.Zoom;
    // Each notch up adds one ZoomStep unless that would pass MaxZoom. Each notch down takes one
    // step off only while the zoom is above three steps, so the result never drops to two steps or
    // below. With a step of 0.1, for example, 0.35 becomes 0.25, and 0.25 then stays.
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
    // Notches that change nothing at a limit skip the rescale and the redraw.
    if (zoom == DrawState.Zoom) {
        return;
    }
    DrawState.Zoom = zoom;
    ApplyZoom();
    RedrawPreview();
}

bool TPreviewController::MouseWheel(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        return false; // plain turns keep scrolling the preview
    }
    // A notch is 120; finer wheels and touchpads add up to whole notches.
    m_wheelRemainder += event->angleDelta().y();
    // For example, touchpad deltas of 50, 50 and 50 add up to 50, then 100, then 150, which gives
    // one notch and carries 30. Negative deltas work the same way, because integer division
    // truncates toward zero.
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches != 0) {
        RunCommand(m_shell.Window(), [this, notches] { ZoomByWheel(notches); });
    }
    // Ctrl+wheel zooms only; it does not also scroll by pages.
    return true;
}

void TPreviewController::KeyReleased(QKeyEvent* event)
{
    // A held key gives one step.
    if (event->isAutoRepeat()) {
        return;
    }
    GuideLines->KeyReleased(event->key(), event->modifiers());
}

void TPreviewController::ImgPreviewClick()
{
    HidePartialPrintPanel();
    // Only a click on the page itself, away from any line widget, reaches here; it deselects the
    // active line.
    GuideLines->SetActiveLine(nullptr);
}

void TPreviewController::acBlankAppearanceExecute()
{
    const bool shown = m_actions.acBlankAppearance->isChecked();
    // With the blank shown, the supplement is multiplied over it so that its white lets the blank
    // through. Without it, the supplement covers the panel and the lines are hidden.
    PanelPreview->SetBlankVisible(shown);
    PanelPreview->SetPreviewTransparent(shown);
    GuideLines->SetLinesVisible(shown);
}

void TPreviewController::EchoSchoolLine(const QString& previous, const QString& text, double yMm)
{
    QImage& img = PanelPreview->ImgPreview;
    if (img.isNull()) {
        return;
    }
    QPainter p(&img);
    p.setBrush(Qt::white);
    SelectPrintFont(p, *m_session.PrintFonts.Font(TPrintFonts::School), DrawState);
    // The previous text is erased around the page centre with the white brush set above before the
    // new text is drawn, so a shorter new text leaves no remains.
    DrawState.EraseCenteredText(p, m_session.BlankLayout.CenterXmm(), previous, yMm);
    DrawState.TextOutAtCenter(p, text, yMm);
    PanelPreview->update();
}

void TPreviewController::DrawSchoolLine(const QString& text, double yMm)
{
    QImage& img = PanelPreview->ImgPreview;
    if (img.isNull()) {
        return;
    }
    QPainter p(&img);
    p.setBrush(Qt::white);
    SelectPrintFont(p, *m_session.PrintFonts.Font(TPrintFonts::School), DrawState);
    DrawState.TextOutAtCenter(p, text, yMm);
    PanelPreview->update();
}

void TPreviewController::RestoreSchoolLines()
{
    const TBlankLayout& layout = m_session.BlankLayout;
    QImage& img = PanelPreview->ImgPreview;
    if (!img.isNull()) {
        QPainter p(&img);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        SelectPrintFont(p, *m_session.PrintFonts.Font(TPrintFonts::School), DrawState);
        // Whole rows across the page width are cleared at the Y of both school lines before the
        // confirmed texts are drawn again.
        DrawState.EraseRowMm(p, 0, layout.PageWidth(), layout.Line(TLineId::School1Line).Y());
        DrawState.EraseRowMm(p, 0, layout.PageWidth(), layout.Line(TLineId::School2Line).Y());
        PanelPreview->update();
    }
    // DrawSchoolLine itself skips a null image, so these calls are safe to make without the check
    // above.
    DrawSchoolLine(m_session.SharedData.School1, layout.Line(TLineId::School1Line).Y());
    DrawSchoolLine(m_session.SharedData.School2, layout.Line(TLineId::School2Line).Y());
}

} // namespace dudavavo

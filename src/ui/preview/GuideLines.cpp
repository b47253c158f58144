/*
 * Gives every layout guide line a view on the preview panel and turns mouse drags and arrow keys
 * into whole-millimetre moves. A press makes a line active (its view black, the others grey) and
 * records GrabPoint and GrabPos; a drag repositions the line; a release or a key emits
 * lineModified only when the position differs from GrabPos, which still holds the old position
 * when the signal goes out. activeLineChanged tells listeners to read ActiveLineStatus again.
 */
#include "ui/preview/GuideLines.h"

#include "core/layout/BlankLayout.h"
#include "ui/preview/ImgLineView.h"
#include "core/render/DrawState.h"
#include "core/base/TextUtils.h"

#include <QWidget>

namespace dudavavo {

TGuideLines::TGuideLines(TBlankLayout& layout, const TDrawState& ds, QWidget* panel)
    : QObject(panel)
    , m_layout(layout)
    , m_ds(ds)
    , m_panel(panel)
{}

void TGuideLines::CreateImgLines()
{
    // Views are built only once; a later call does nothing until DestroyImgLines has run.
    if (!m_views.empty()) {
        return;
    }
    for (const auto& line : m_layout.ImgLines()) {
        auto* view = new TImgLineView(*line, m_ds, m_panel);
        // Puts the view above the panel's other children so it can be grabbed.
        view->raise();
        connect(view, &TImgLineView::pressed, this, &TGuideLines::ImgLineMouseDown);
        connect(view, &TImgLineView::moved, this, &TGuideLines::ImgLineMouseMove);
        connect(view, &TImgLineView::released, this, &TGuideLines::ImgLineMouseUp);
        // The status readout follows the active line wherever it moves.
        connect(view, &TImgLineView::lineChanged, this, [this](TImgLineView* v, bool positionChanged) {
            if (&v->Line() == m_active && positionChanged) {
                emit activeLineChanged();
            }
        });
        m_views.push_back(view);
    }
}

void TGuideLines::DestroyImgLines()
{
    // No line stays active once its view is gone, so keys and the status readout see none.
    m_active = nullptr;
    for (TImgLineView* view : m_views) {
        delete view;
    }
    m_views.clear();
}

TImgLineView* TGuideLines::ViewOf(const TImgLine* line) const
{
    for (TImgLineView* view : m_views) {
        if (&view->Line() == line) {
            return view;
        }
    }
    return nullptr;
}

void TGuideLines::SetActiveLine(TImgLine* line)
{
    // Every view turns grey; only a line that has a view turns black, and a null line leaves all
    // of them grey.
    for (TImgLineView* view : m_views) {
        view->SetGrey();
    }
    m_active = line;
    if (TImgLineView* view = ViewOf(line)) {
        m_panel->setFocus();
        view->SetBlack();
    }
    emit activeLineChanged();
}

void TGuideLines::SetLinesVisible(bool visible)
{
    for (TImgLineView* view : m_views) {
        view->setVisible(visible);
    }
}

void TGuideLines::ReScaleLines()
{
    for (TImgLineView* view : m_views) {
        view->ReScale();
    }
}

void TGuideLines::ImgLineMouseDown(TImgLineView* view, Qt::MouseButton button, QPoint pos)
{
    emit linePressed();
    SetActiveLine(&view->Line());
    // Only the left button starts a drag; other buttons just make the line active.
    if (button == Qt::LeftButton) {
        view->IsDragging = true;
        GrabPoint = pos;
        GrabPos = {view->Line().X(), view->Line().Y()};
    } else {
        view->IsDragging = false;
    }
}

void TGuideLines::ImgLineMouseMove(TImgLineView* view, QPoint pos)
{
    // Ignores moves while the pointer is still on the grab point or no drag is under way.
    if (pos == GrabPoint || !view->IsDragging) {
        return;
    }
    TImgLine& line = view->Line();
    // The grabbed spot stays under the pointer; both coordinates snap to whole millimetres.
    if (line.LineKind() != TImgLine::Kind::XLinked) {
        // With 4 px per mm, the view at x 100, grabbed at 10 and the pointer at 30: (30 + 100 -
        // 10) / 4 = 30 mm.
        line.SetX(RoundHalfEven((pos.x() + view->x() - GrabPoint.x()) / double(m_ds.PxPerMmX)));
    }
    if (line.LineKind() != TImgLine::Kind::YLinked) {
        line.SetY(RoundHalfEven((pos.y() + view->y() - GrabPoint.y() + TImgLineView::StrokeRow) /
                                double(m_ds.PxPerMmY)));
    }
}

void TGuideLines::ImgLineMouseUp(TImgLineView* view)
{
    // A click that leaves the line where it was records nothing.
    const bool moved = view->IsDragging && (view->Line().X() != GrabPos.X || view->Line().Y() != GrabPos.Y);
    view->IsDragging = false;
    if (moved) {
        emit lineModified(&view->Line());
    }
}

bool TGuideLines::KeyReleased(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_active) {
        return false;
    }
    // Only Shift, Ctrl and Alt count, so Ctrl alone gives a 0.2 mm vertical step while Ctrl+Shift
    // gives 1 mm; left and right always move 1 mm.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const double step = mods == Qt::ControlModifier ? 0.2 : 1.0;
    // Records the position before the key so a lineModified listener can store it for undo.
    GrabPos = {m_active->X(), m_active->Y()};
    const bool xFree = m_active->LineKind() != TImgLine::Kind::XLinked;
    const bool yFree = m_active->LineKind() != TImgLine::Kind::YLinked;
    switch (key) {
    case Qt::Key_Left:
        if (xFree) {
            m_active->SetX(m_active->X() - 1);
        }
        break;
    case Qt::Key_Right:
        if (xFree) {
            m_active->SetX(m_active->X() + 1);
        }
        break;
    case Qt::Key_Up:
        if (yFree) {
            m_active->SetY(m_active->Y() - step);
        }
        break;
    case Qt::Key_Down:
        if (yFree) {
            m_active->SetY(m_active->Y() + step);
        }
        break;
    default:
        break;
    }
    // Other keys, or a direction the line is linked in, leave it unchanged, and false is returned
    // with no signal.
    if (m_active->X() == GrabPos.X && m_active->Y() == GrabPos.Y) {
        return false;
    }
    emit lineModified(m_active);
    return true;
}

QString TGuideLines::ActiveLineStatus() const
{
    if (!m_active) {
        return QString();
    }
    return QStringLiteral("Активна линія - зліва: %1 мм; зверху: %2 мм")
        .arg(m_active->X())
        .arg(FloatToStrFixed(m_active->Y(), 1, 4));
}

} // namespace dudavavo

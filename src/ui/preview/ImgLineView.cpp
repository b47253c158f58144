/*
 * Keeps one preview widget in step with one layout line. The constructor hooks the line's
 * OnChanged callback so that each change re-places the widget, rebuilds its tooltip when the
 * position moved and re-emits lineChanged; the destructor unhooks it. Geometry is the line's
 * millimetres times the draw state's pixels per millimetre. Painting shows either a grey stroke or
 * the black active style. Raw mouse events go out unchanged as signals for TGuideLines to
 * interpret.
 */
#include "ui/preview/ImgLineView.h"

#include "core/base/HintText.h"
#include "core/layout/ImgLine.h"
#include "core/render/DrawState.h"
#include "core/base/TextUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace dudavavo {

TImgLineView::TImgLineView(TImgLine& line, const TDrawState& ds, QWidget* panel)
    : QWidget(panel)
    , m_line(line)
    , m_ds(ds)
{
    setObjectName(line.Name());
    hide();
    // The cursor shows the directions the line may move in: all ways for a free line, vertical
    // arrows for an XLinked one, horizontal arrows for a YLinked one.
    switch (line.LineKind()) {
    case TImgLine::Kind::Free:
        setCursor(Qt::SizeAllCursor);
        break;
    case TImgLine::Kind::XLinked:
        setCursor(Qt::SizeVerCursor);
        break;
    case TImgLine::Kind::YLinked:
        setCursor(Qt::SizeHorCursor);
        break;
    }
    // The callback captures this, so the destructor must clear it before the view is gone. The
    // tooltip shows only X and Y, so it is rebuilt only when the position changed.
    m_line.OnChanged = [this](TImgLine&, bool positionChanged) {
        ReScale();
        if (positionChanged) {
            UpdateHint();
        }
        emit lineChanged(this, positionChanged);
    };
    ReScale();
    UpdateHint();
}

TImgLineView::~TImgLineView()
{
    m_line.OnChanged = nullptr;
}

void TImgLineView::ReScale()
{
    const int left = RoundHalfEven(m_line.X() * double(m_ds.PxPerMmX));
    // Moving the widget up by StrokeRow puts its fifth pixel row on the line's Y. For example, Y
    // 50 mm at 4 px/mm gives a stroke at row 200 and a widget top of 196.
    const int top = RoundHalfEven(m_line.Y() * m_ds.PxPerMmY) - StrokeRow;
    const int width = RoundHalfEven(m_line.Length() * double(m_ds.PxPerMmX));
    // A line of zero length still gets a widget one pixel wide.
    setGeometry(left, top, std::max(width, 1), Height);
}

QString TImgLineView::Hint() const
{
    return QStringLiteral(
               "Зліва <b>%1</b> мм;<br>Зверху <b>%2</b> мм <p><p>Для переміщення використовуйте "
               "<b>мишу</b> або <b>стрілки</b> клавіатури.<p>Для більш точного переміщення утримуйте "
               "<b>Ctrl</b> разом зі стрілками.")
        .arg(m_line.X())
        .arg(FloatToStrFixed(m_line.Y(), 1, 4));
}

void TImgLineView::UpdateHint()
{
    setToolTip(HintToHtml(Hint(), QToolTip::font()));
}

void TImgLineView::SetGrey()
{
    if (m_black) {
        m_black = false;
        update();
    }
}

void TImgLineView::SetBlack()
{
    if (!m_black) {
        m_black = true;
        update();
    }
}

void TImgLineView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    if (!m_black) {
        p.fillRect(0, StrokeRow, w, 2, QColor(190, 190, 190));
        return;
    }
    p.fillRect(0, StrokeRow, w, 1, QColor(51, 51, 51));
    // The active style adds two 5 × 5 black tabs, one at each end, and a dotted frame around the
    // whole strip.
    p.fillRect(0, 2, std::min(5, w), 5, Qt::black);
    p.fillRect(std::max(0, w - 5), 2, std::min(5, w), 5, Qt::black);
    QPen dotted(Qt::black, 1, Qt::DotLine);
    p.setPen(dotted);
    p.drawRect(0, 0, w - 1, Height - 1);
}

void TImgLineView::mousePressEvent(QMouseEvent* event)
{
    emit pressed(this, event->button(), event->position().toPoint());
    event->accept();
}

void TImgLineView::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(this, event->position().toPoint());
    event->accept();
}

void TImgLineView::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(this);
    event->accept();
}

} // namespace dudavavo

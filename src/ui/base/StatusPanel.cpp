/*
 * A label that asks for its set width but may shrink to 24 pixels or less; when its text no longer
 * fits, it paints the frame itself and draws the text elided.
 */
#include "ui/base/StatusPanel.h"

#include <QPainter>
#include <QStyle>

namespace dudavavo {

TStatusPanel::TStatusPanel(int width, QWidget* parent)
    : QLabel(parent)
    , m_width(width)
{
    setMaximumWidth(width);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize TStatusPanel::sizeHint() const
{
    return {m_width, QLabel::sizeHint().height()};
}

QSize TStatusPanel::minimumSizeHint() const
{
    // min keeps a panel set narrower than 24 from asking for more than its own width.
    return {std::min(m_width, 24), QLabel::minimumSizeHint().height()};
}

void TStatusPanel::paintEvent(QPaintEvent* event)
{
    const QRect area = contentsRect().adjusted(margin() + 2, 0, -margin() - 2, 0);
    if (fontMetrics().horizontalAdvance(text()) <= area.width()) {
        QLabel::paintEvent(event);
        return;
    }
    // Too narrow: the frame as usual, the text elided instead of clipped mid-letter.
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter),
               fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace dudavavo

/*
 * Paints a pop-up menu with a strip BandWidth pixels wide on its left, filled with a left-to-right
 * gradient and carrying the caption in bold, turned to read upward.
 */
#include "ui/base/BandMenu.h"

#include <QLinearGradient>
#include <QPainter>

namespace dudavavo {

TBandMenu::TBandMenu(const QString& bandCaption, QWidget* parent)
    : QMenu(parent)
    , m_caption(bandCaption)
{
    // The left margin keeps the menu's items clear of the band painted over that edge.
    setContentsMargins(BandWidth, 0, 0, 0);
}

void TBandMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    QPainter p(this);
    const QRect band(0, 0, BandWidth, height());
    QLinearGradient gradient(band.topLeft(), band.topRight());
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    gradient.setColorAt(1, QColor(0x3a, 0x78, 0xc2));
    p.fillRect(band, gradient);

    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    p.setFont(f);
    p.setPen(Qt::white);
    // Reads bottom to top, starting at the menu's lower end.
    p.translate(0, height());
    // After these two steps x runs up the menu and y across the band, so the text box is the
    // menu's height less 8 pixels at each end, and BandWidth deep.
    p.rotate(-90);
    p.drawText(QRect(8, 0, height() - 16, BandWidth), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

} // namespace dudavavo

/*
 * Paints the white panel and its two image layers over the damaged rectangle only. A left press
 * and a left release that both fall inside the panel become previewClicked.
 */
#include "ui/preview/PreviewPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace dudavavo {

TPreviewPanel::TPreviewPanel(QWidget* parent)
    : QWidget(parent)
{
    // Opaque painting is declared because paintEvent fills every damaged rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TPreviewPanel::SetBlankVisible(bool visible)
{
    if (m_blankVisible != visible) {
        m_blankVisible = visible;
        update();
    }
}

void TPreviewPanel::SetPreviewTransparent(bool transparent)
{
    if (m_previewTransparent != transparent) {
        m_previewTransparent = transparent;
        update();
    }
}

void TPreviewPanel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    if (m_blankVisible && !ImgBlank.isNull()) {
        // The source and target rectangles are the same, since the layers are built at the panel's
        // size.
        p.drawImage(event->rect().topLeft(), ImgBlank, event->rect());
    }
    if (!ImgPreview.isNull()) {
        if (m_previewTransparent) {
            // White on the supplement layer lets the blank through.
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
        }
        p.drawImage(event->rect().topLeft(), ImgPreview, event->rect());
    }
}

void TPreviewPanel::mousePressEvent(QMouseEvent* event)
{
    // Only a left press inside the rectangle arms a click; any other press disarms it.
    m_pressedInside = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TPreviewPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click: pressed and released on the page.
    const bool click =
        m_pressedInside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The flag is reset on every release, so a later release without a new press is not a click.
    m_pressedInside = false;
    if (click) {
        emit previewClicked();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace dudavavo

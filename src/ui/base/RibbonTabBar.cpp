/*
 * Ribbon tab bar that never makes tab MenuTab current, emitting menuTabClicked for it instead, and
 * emits pageChanging before each change made by a click, an arrow key or SelectPage.
 */
#include "ui/base/RibbonTabBar.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace dudavavo {

TRibbonTabBar::TRibbonTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setFocusPolicy(Qt::TabFocus);
}

void TRibbonTabBar::SelectPage(int index)
{
    // The menu tab and out-of-range indices are ignored, so Left from page 1 (giving 0) or Right
    // from the last tab does nothing.
    if (index == MenuTab || index < 0 || index >= count()) {
        return;
    }
    if (index != currentIndex()) {
        emit pageChanging(index);
    }
    setCurrentIndex(index);
}

void TRibbonTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTabBar::mousePressEvent(event);
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index == MenuTab) {
        // Accepted and not handed to the base class, so the menu tab never becomes current.
        event->accept();
        emit menuTabClicked();
        return;
    }
    if (index >= 0 && index != currentIndex()) {
        emit pageChanging(index);
    }
    QTabBar::mousePressEvent(event);
}

void TRibbonTabBar::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0) {
        QTabBar::keyPressEvent(event);
        return;
    }
    event->accept();
    SelectPage(currentIndex() + step);
}

void TRibbonTabBar::wheelEvent(QWheelEvent* event)
{
    // The wheel belongs to the preview's zoom, not to the pages.
    event->ignore();
}

} // namespace dudavavo

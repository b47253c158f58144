#pragma once

#include <QTabBar>

namespace dudavavo {

// The ribbon's tabs. Tab 0 is a menu tab: pressing it asks for the main menu
// instead of showing a page. Every page change the user makes is announced by
// pageChanging before it happens, so the window can suspend its painting.
class TRibbonTabBar : public QTabBar {
    Q_OBJECT
public:
    static constexpr int MenuTab = 0;

    explicit TRibbonTabBar(QWidget* parent = nullptr);

    // Changes the page the way a click does: pageChanging, then the change.
    void SelectPage(int index);

signals:
    void menuTabClicked();
    void pageChanging(int newIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace dudavavo

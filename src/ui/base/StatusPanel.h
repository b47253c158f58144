#pragma once

#include <QLabel>

namespace dudavavo {

// A status-bar panel of a set width that gives way when the window is narrower
// than all panels together, so panels never overlap; its text is cut at the end.
class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    TStatusPanel(int width, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_width;
};

} // namespace dudavavo

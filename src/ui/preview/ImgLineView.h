#pragma once

#include <QWidget>

namespace dudavavo {

class TDrawState;
class TImgLine;

// A layout line on the preview: a 9-pixel-high strip whose fifth row is the
// line's stroke, placed from the line's millimetres at the preview scale.
// It follows every change of its line and reports presses, moves and
// releases; what they do to the layout is decided by TGuideLines.
class TImgLineView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 9;
    static constexpr int StrokeRow = 4;

    TImgLineView(TImgLine& line, const TDrawState& ds, QWidget* panel);
    ~TImgLineView() override;

    TImgLine& Line() const { return m_line; }
    bool IsDragging = false;

    // Geometry from the line's millimetres and the current scale.
    void ReScale();
    void SetGrey();
    void SetBlack();
    bool IsBlack() const { return m_black; }
    // Hint text with its markup, as shown.
    QString Hint() const;

signals:
    void pressed(TImgLineView* view, Qt::MouseButton button, QPoint pos);
    void moved(TImgLineView* view, QPoint pos);
    void released(TImgLineView* view);
    // The line's values changed (and the view with them).
    void lineChanged(TImgLineView* view, bool positionChanged);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateHint();

    TImgLine& m_line;
    const TDrawState& m_ds;
    bool m_black = false;
};

} // namespace dudavavo

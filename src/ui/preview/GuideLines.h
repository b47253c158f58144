#pragma once

#include <QObject>
#include <QPoint>

#include <vector>

class QWidget;

namespace dudavavo {

class TBlankLayout;
class TDrawState;
class TImgLine;
class TImgLineView;

// The 31 guide lines on the preview and what the user does with them: press
// to make a line active, drag it in its free directions in whole millimetres,
// nudge the active line with the arrow keys. A finished move is reported by
// lineModified; the layout is applied and recorded by whoever listens.
class TGuideLines : public QObject {
    Q_OBJECT
public:
    struct TPos {
        int X = 0;
        double Y = 0.0;
    };

    TGuideLines(TBlankLayout& layout, const TDrawState& ds, QWidget* panel);

    // Creates a hidden view for every layout line, in layout order, above the preview's images.
    void CreateImgLines();
    // The views watch lines the session's layout owns; they go before it.
    void DestroyImgLines();
    const std::vector<TImgLineView*>& ImgLines() const { return m_views; }
    TImgLineView* ViewOf(const TImgLine* line) const;

    TImgLine* ActiveLine() const { return m_active; }
    void SetActiveLine(TImgLine* line);
    void SetLinesVisible(bool visible);
    void ReScaleLines();

    // The position the current drag started from, or the one before the latest nudge.
    TPos GrabPos;
    QPoint GrabPoint;

    // A released arrow key; true when the active line moved.
    bool KeyReleased(int key, Qt::KeyboardModifiers modifiers);

    // "Активна линія - зліва: ... мм; зверху: ... мм", or empty without an active line.
    QString ActiveLineStatus() const;

signals:
    // A line was pressed with any button (before it became active).
    void linePressed();
    void activeLineChanged();
    // A drag or a nudge moved a line; GrabPos holds where it was.
    void lineModified(TImgLine* line);

private:
    void ImgLineMouseDown(TImgLineView* view, Qt::MouseButton button, QPoint pos);
    void ImgLineMouseMove(TImgLineView* view, QPoint pos);
    void ImgLineMouseUp(TImgLineView* view);

    TBlankLayout& m_layout;
    const TDrawState& m_ds;
    QWidget* m_panel;
    std::vector<TImgLineView*> m_views;
    TImgLine* m_active = nullptr;
};

} // namespace dudavavo

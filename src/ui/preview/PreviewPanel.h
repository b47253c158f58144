#pragma once

#include <QImage>
#include <QWidget>

namespace dudavavo {

// The white preview panel with its two stacked image layers: the grey blank
// imitation (ImgBlank) and over it the supplement (ImgPreview), whose white
// lets the blank show through while it is transparent. Guide lines are child
// widgets and so lie above both layers.
class TPreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewPanel(QWidget* parent = nullptr);

    QImage ImgBlank;
    QImage ImgPreview;

    bool BlankVisible() const { return m_blankVisible; }
    void SetBlankVisible(bool visible);
    bool PreviewTransparent() const { return m_previewTransparent; }
    void SetPreviewTransparent(bool transparent);

signals:
    // A left click on the page.
    void previewClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressedInside = false;
    bool m_blankVisible = true;
    bool m_previewTransparent = true;
};

} // namespace dudavavo

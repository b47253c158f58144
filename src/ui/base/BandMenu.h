#pragma once

#include <QMenu>

namespace dudavavo {

// A pop-up menu with a vertical band along its left side showing a caption.
class TBandMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int BandWidth = 26;

    explicit TBandMenu(const QString& bandCaption, QWidget* parent = nullptr);
    const QString& BandCaption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

} // namespace dudavavo

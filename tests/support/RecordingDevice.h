#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

namespace dudavavo::test {

// A paint device that draws nothing and remembers every text drawn on it, with
// its baseline position and font, so tests can check where a composition puts
// its items without trusting the drawing code twice.
struct TDrawnText {
    QString Text;
    QPointF Baseline;
    QFont Font;
    QColor Color;
    double Width = 0;
    double Descent = 0;
};

class TRecordingDevice : public QPaintDevice {
public:
    TRecordingDevice(int dpi, QSize size);
    ~TRecordingDevice() override;
    QPaintEngine* paintEngine() const override;
    std::vector<TDrawnText>& Texts();
    int Dpi() const { return m_dpi; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_dpi;
    QSize m_size;
    std::unique_ptr<QPaintEngine> m_engine;
};

} // namespace dudavavo::test

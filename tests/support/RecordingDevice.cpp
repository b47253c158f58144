/*
 * Provides a paint device whose engine ignores every drawing call except text, which it records. A
 * QPainter opened on TRecordingDevice gets the TRecordingEngine the device owns through
 * paintEngine, and each drawTextItem appends a TDrawnText to that engine's list, which Texts
 * exposes. Size, millimetres and resolution come from metric, so fonts are measured at the chosen
 * dpi.
 */
#include "RecordingDevice.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextItem>

namespace dudavavo::test {

namespace {

class TRecordingEngine : public QPaintEngine {
public:
    explicit TRecordingEngine(const TRecordingDevice* device)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_device(device)
    {}
    std::vector<TDrawnText> Texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Measured against the device, so width and descent follow its dpi rather than the
        // screen's.
        const QFontMetricsF fm(painter()->font(), m_device);
        Texts.push_back({item.text(), p, painter()->font(), painter()->pen().color(),
                         fm.horizontalAdvance(item.text()), fm.descent()});
    }
    Type type() const override { return User; }

private:
    const TRecordingDevice* m_device;
};

} // namespace

TRecordingDevice::TRecordingDevice(int dpi, QSize size)
    : m_dpi(dpi)
    , m_size(size)
    , m_engine(std::make_unique<TRecordingEngine>(this))
{}

TRecordingDevice::~TRecordingDevice() = default;

QPaintEngine* TRecordingDevice::paintEngine() const
{
    return m_engine.get();
}

std::vector<TDrawnText>& TRecordingDevice::Texts()
{
    // m_engine is set only in the constructor, to a TRecordingEngine, so the downcast holds; the
    // reference lets a test read or clear the list.
    return static_cast<TRecordingEngine*>(m_engine.get())->Texts;
}

int TRecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Truncated: 800 pixels at 96 dpi give 800 × 25.4 / 96 = 211.67, so 211 mm.
        return int(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return int(m_size.height() * 25.4 / m_dpi);
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace dudavavo::test

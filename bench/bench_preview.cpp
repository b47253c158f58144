// Full preview redraw at the size the wheel zoom works on: 210 x 148 mm at zoom 1.5.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_preview
#include "ui/preview/PreviewController.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/shell/MainF.h"
#include "core/layout/BlankLayout.h"
#include "core/render/BlankImitation.h"
#include "core/render/DrawState.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace dudavavo;

namespace {

void BM_BlankImitation(benchmark::State& state)
{
    TBlankLayout layout;
    TDrawState ds;
    ds.ScreenPpi = 96;
    ds.Zoom = 1.5f;
    ds.UpdateScale();
    ds.Layout = &layout;
    // 210 x 148 mm at 96 ppi and zoom 1.5: 210 / 25.4 * 144 ≈ 1190.6 gives 1191 px, and 148 / 25.4
    // * 144 ≈ 839.1 gives 839 px.
    QImage img(1191, 839, QImage::Format_RGB32);
    for (auto _ : state) {
        // Cleared on each iteration so every draw starts on white; the painter ends when it leaves
        // scope at the iteration's end.
        img.fill(Qt::white);
        QPainter p(&img);
        DrawBlankImitation(p, layout, ds);
    }
}
BENCHMARK(BM_BlankImitation)->Unit(benchmark::kMillisecond);

// What one Ctrl+wheel notch costs: zoom, re-place the lines, redraw both layers.
void BM_WheelNotch(benchmark::State& state)
{
    TMainF mainF;
    mainF.show();
    QCoreApplication::processEvents();
    TPreviewController& preview = *mainF.Preview;
    preview.DrawState.ScreenPpi = 96;
    bool up = true;
    for (auto _ : state) {
        // Alternating the zoom gives each iteration a value different from the one before.
        preview.DrawState.Zoom = up ? 1.5f : 1.49f;
        up = !up;
        preview.ApplyZoom();
        preview.RedrawPreview();
    }
    // The panel's width after the last notch.
    state.counters["width_px"] = preview.PanelPreview->width();
}
BENCHMARK(BM_WheelNotch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

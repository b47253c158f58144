/*
 * Implements TDrawState's conversion of paper millimetres into device units and its text and line
 * primitives. On the preview a position is millimetres times PxPerMm, rounded half to even. On
 * paper, the position is first passed through Correction, converted to inches, reduced by the
 * printable area's offset and multiplied by the printer's dpi. Every text call ends in
 * DrawTextCell, which measures and draws through the TTextCache when Texts is set and through the
 * painter's font metrics otherwise, so both ways give the same width and height. The erase calls
 * work on the preview only.
 */
#include "core/render/DrawState.h"

#include "core/layout/BlankLayout.h"
#include "core/base/TextUtils.h"
#include "core/data/PrintFonts.h"
#include "core/render/TextCache.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dudavavo {

namespace {

int TextHeight(const QPainter& canvas)
{
    const QFontMetrics fm = canvas.fontMetrics();
    return fm.ascent() + fm.descent();
}

} // namespace

void TDrawState::UpdateScale()
{
    // With 96 ppi and a zoom of 1.5 this gives 144 / 25.4, about 5.67 pixels per millimetre, on
    // both axes.
    PxPerMmY = static_cast<float>(static_cast<long double>(ScreenPpi) * Zoom / 25.4L);
    PxPerMmX = PxPerMmY;
}

float TDrawState::FitScale(int pageHeightMm, int panelHeightPx)
{
    if (pageHeightMm <= 0 || panelHeightPx <= 0) {
        return Zoom; // nothing sensible to fit to
    }
    // The scale makes the page's height fill the panel, and the zoom is derived back from it: a
    // 297 mm page in a 1188 px panel gives 4 px/mm and a zoom of 4 × 25.4 / 96, about 1.06.
    const float scale = static_cast<float>(static_cast<double>(panelHeightPx) / pageHeightMm);
    PxPerMmX = scale;
    PxPerMmY = scale;
    Zoom = static_cast<float>(static_cast<double>(scale) * 25.4 / ScreenPpi);
    return Zoom;
}

int TDrawState::MmToPrinterX(double x) const
{
    // For example, a corrected x of 25.4 mm is 1 inch; with a 0.25 inch offset at 600 dpi that
    // gives (1 − 0.25) × 600 = 450 dots.
    return RoundHalfEven((Correction.X(x) / 25.4 - PrinterOffsetX) * PrinterDpiX);
}

int TDrawState::MmToPrinterY(double y) const
{
    return RoundHalfEven((Correction.Y(y) / 25.4 - PrinterOffsetY) * PrinterDpiY);
}

int TDrawState::DevX(double xMm) const
{
    return PrintMode ? MmToPrinterX(xMm) : RoundHalfEven(xMm * PxPerMmX);
}

int TDrawState::DevY(double yMm) const
{
    return PrintMode ? MmToPrinterY(yMm) : RoundHalfEven(yMm * PxPerMmY);
}

int TDrawState::TextWidth(const QPainter& canvas, const QString& text) const
{
    return Texts ? Texts->Get(canvas.font(), text).Width : canvas.fontMetrics().horizontalAdvance(text);
}

void TDrawState::DrawTextCell(QPainter& canvas, int x, int bottom, const QString& text) const
{
    // Both paths measure the cell as ascent plus descent and put the baseline that far above the
    // bottom; the cached path also reuses shaping done for earlier pages.
    if (Texts) {
        const TTextCache::TShaped& shaped = Texts->Get(canvas.font(), text);
        const int height = shaped.Ascent + shaped.Descent;
        const int top = bottom - height;
        // A brush is set on the preview, so each text sits in a filled box; on paper the brush is
        // none and nothing is filled under the text.
        if (canvas.brush().style() != Qt::NoBrush) {
            canvas.fillRect(QRect(x, top, shaped.Width, height), canvas.brush());
        }
        Texts->Draw(canvas, x, top + shaped.Ascent, shaped);
        return;
    }
    const QFontMetrics fm = canvas.fontMetrics();
    const int height = fm.ascent() + fm.descent();
    const int top = bottom - height;
    if (canvas.brush().style() != Qt::NoBrush) {
        canvas.fillRect(QRect(x, top, fm.horizontalAdvance(text), height), canvas.brush());
    }
    canvas.drawText(QPoint(x, top + fm.ascent()), text);
}

void TDrawState::TextOutMm(QPainter& canvas, int X, const QString& text, double Y) const
{
    DrawTextCell(canvas, DevX(X), DevY(Y), text);
}

void TDrawState::TextOutAtCenter(QPainter& canvas, const QString& text, double Y) const
{
    // Without a layout the centre is at 0 mm, so the text straddles the paper's left edge.
    const int center = Layout ? Layout->CenterXmm() : 0;
    const int w = TextWidth(canvas, text);
    // On paper only the centre goes through correction and offset; the half-width is already in
    // dots and is subtracted afterwards.
    const int x = PrintMode ? MmToPrinterX(center) - RoundHalfEven(w / 2.0)
                            : RoundHalfEven(center * double(PxPerMmX) - w / 2.0);
    DrawTextCell(canvas, x, DevY(Y), text);
}

void TDrawState::TextOutCenteredOnLine(QPainter& canvas, const TLineGeometry& line, const QString& text,
                                       double Y) const
{
    // The centre is rounded to whole millimetres, half to even: a 25 mm line starting at 30 mm
    // centres at 30 + 12 = 42 mm.
    const int c = line.FXmm + RoundHalfEven(line.FLmm / 2.0);
    const int w = TextWidth(canvas, text);
    const int x =
        PrintMode ? MmToPrinterX(c) - RoundHalfEven(w / 2.0) : RoundHalfEven(c * double(PxPerMmX) - w / 2.0);
    DrawTextCell(canvas, x, DevY(Y), text);
}

void TDrawState::TextOutOverLine(QPainter& canvas, const TLineGeometry& line, const QString& text) const
{
    const int w = TextWidth(canvas, text);
    int x;
    if (PrintMode) {
        // The half-length is a length, so the printable-area offset applies only once.
        x = MmToPrinterX(line.FXmm) + RoundHalfEven(line.FLmm / 2.0 / 25.4 * PrinterDpiX - w / 2.0);
    } else {
        const double sx = PxPerMmX;
        x = RoundHalfEven(line.FLmm * sx / 2.0 + line.FXmm * sx - w / 2.0);
    }
    DrawTextCell(canvas, x, DevY(line.FYmm), text);
}

void TDrawState::LineMm(QPainter& canvas, const TLineGeometry& line) const
{
    HLineMm(canvas, line.FXmm, line.FLmm, line.FYmm);
}

void TDrawState::HLineMm(QPainter& canvas, int X, int L, double Y) const
{
    const int x1 = DevX(X);
    const int x2 = DevX(double(X) + L);
    const int y = DevY(Y);
    // A horizontal run of the pen's width centred on row y, covering x1 up to but
    // not including x2: the end point is not painted.
    const QPen& pen = canvas.pen();
    if (pen.style() == Qt::NoPen || x1 == x2) {
        return;
    }
    // A pen width of 0 still paints one device row.
    const int w = pen.width() < 1 ? 1 : pen.width();
    // The run is centred on y, with any extra row below: a width of 3 covers y − 1 to y + 1, and a
    // width of 4 covers y − 1 to y + 2.
    const int top = y - (w - 1) / 2;
    canvas.fillRect(QRect(std::min(x1, x2), top, std::abs(x2 - x1), w), pen.brush());
}

void TDrawState::EraseRowMm(QPainter& canvas, int X1, int X2, double Y) const
{
    if (PrintMode) {
        return;
    }
    const int left = RoundHalfEven(X1 * double(PxPerMmX));
    const int right = RoundHalfEven(X2 * double(PxPerMmX));
    const int bottom = RoundHalfEven(Y * PxPerMmY);
    // The text extent of "l" is the full cell height, like that of any text in the font.
    const int cell = TextHeight(canvas);
    // The box has the current font's cell height, so the font must be selected before the row is
    // erased.
    canvas.fillRect(QRect(left, bottom - cell, right - left, cell), canvas.brush());
}

void TDrawState::EraseCenteredText(QPainter& canvas, int X, const QString& text, double Y) const
{
    if (PrintMode) {
        return;
    }
    // The two added spaces make the erased box wider than the text alone, so it covers the text's
    // edges as well.
    const QString t = text + QStringLiteral("  ");
    const int wt = TextWidth(canvas, t);
    const int left = RoundHalfEven(X * double(PxPerMmX) - (wt / 2));
    const int bottom = RoundHalfEven(Y * PxPerMmY);
    const int top = bottom - TextHeight(canvas);
    canvas.fillRect(QRect(left, top, wt, bottom - top), canvas.brush());
}

int PreviewPixelHeight(int points, int screenPpi, float zoom)
{
    // The screen height rounds halves away from zero, the zoomed one to even.
    const double screen = std::round(double(points) * screenPpi / 72.0);
    // For example, 11 pt at 96 ppi is 14.67 and rounds to 15 screen pixels; at a zoom of 1.5 that
    // is 22.5, which rounds to even, 22.
    return RoundHalfEven(screen * double(zoom));
}

void SelectPrintFont(QPainter& canvas, const TDtkFont& font, const TDrawState& ds)
{
    QFont f = font.ToQFont();
    if (!ds.PrintMode) {
        // On paper the font keeps its point size, which the printer resolves at its own dpi; the
        // preview uses a pixel size of at least 1, so even a tiny zoom leaves a usable font.
        f.setPixelSize(std::max(1, PreviewPixelHeight(font.Size, ds.ScreenPpi, ds.Zoom)));
    }
    canvas.setFont(f);
    canvas.setPen(font.Color);
}

} // namespace dudavavo

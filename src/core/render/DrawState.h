#pragma once

#include "core/data/PrintCorrection.h"
#include "core/layout/LineGeometry.h"

#include <QString>

class QPainter;

namespace dudavavo {

class TBlankLayout;
class TDtkFont;
class TTextCache;

// Millimetre drawing: converts paper positions (mm from the paper's top-left
// corner) into preview pixels or printer dots and draws the few shapes a
// supplement needs. The same calls draw the preview and the paper; only
// PrintMode decides which conversion applies, so the two cannot disagree.
//
// Every operation uses the painter's current font, pen and brush and leaves them
// as they were. Text is placed by its full cell height (ascent + descent): its
// left edge at X, the bottom of its cell resting on Y.
class TDrawState {
public:
    bool PrintMode = false;
    float Zoom = 1.5f;
    float ZoomStep = 0.01f;
    float PxPerMmX = 0.0f;
    float PxPerMmY = 0.0f;
    int PrinterDpiX = 0;
    int PrinterDpiY = 0;
    double PrinterOffsetX = 0.0; // inches from the paper corner to the printable area
    double PrinterOffsetY = 0.0;
    int ScreenPpi = 96; // the screen's logical pixels per inch
    // The printer's own misplacement made good (paper only; the preview is never corrected).
    TPrintCorrection Correction;

    // CenterXmm for the centred school lines comes from here.
    const TBlankLayout* Layout = nullptr;
    // Text shaped once for a whole document (a PDF of many pages); none shapes at each call.
    TTextCache* Texts = nullptr;

    void UpdateScale();
    float FitScale(int pageHeightMm, int panelHeightPx);

    int MmToPrinterX(double x) const;
    int MmToPrinterY(double y) const;
    // Device coordinates of a paper position under the current mode.
    int DevX(double xMm) const;
    int DevY(double yMm) const;

    void TextOutMm(QPainter& canvas, int X, const QString& text, double Y) const;
    void TextOutAtCenter(QPainter& canvas, const QString& text, double Y) const;
    void TextOutCenteredOnLine(QPainter& canvas, const TLineGeometry& line, const QString& text,
                               double Y) const;
    void TextOutOverLine(QPainter& canvas, const TLineGeometry& line, const QString& text) const;
    void LineMm(QPainter& canvas, const TLineGeometry& line) const;
    void HLineMm(QPainter& canvas, int X, int L, double Y) const;
    // Preview only: nothing happens while PrintMode is on.
    void EraseRowMm(QPainter& canvas, int X1, int X2, double Y) const;
    void EraseCenteredText(QPainter& canvas, int X, const QString& text, double Y) const;

private:
    // Text cell with its top-left corner at (x, bottom - height), background in the brush colour.
    void DrawTextCell(QPainter& canvas, int x, int bottom, const QString& text) const;
    int TextWidth(const QPainter& canvas, const QString& text) const;
};

// Puts the print font on the canvas: at its point size on paper, and on the
// preview at the screen's pixel height multiplied by the zoom (ties to even).
// The font's colour becomes the pen's.
void SelectPrintFont(QPainter& canvas, const TDtkFont& font, const TDrawState& ds);
// The preview pixel height of a font of the given points.
int PreviewPixelHeight(int points, int screenPpi, float zoom);

} // namespace dudavavo

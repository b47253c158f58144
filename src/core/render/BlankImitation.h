#pragma once

class QPainter;

namespace dudavavo {

class TBlankLayout;
class TDrawState;

// Silver on white: the blank's fixed captions and the rules between subject
// rows, placed from the layout lines. Shown on the preview only, never printed.
inline constexpr unsigned BlankSilver = 0xC0C0C0;

// Draws the grey imitation of the blank through the millimetre primitives.
// Caption heights follow the zoom but not the screen resolution.
void DrawBlankImitation(QPainter& canvas, const TBlankLayout& layout, const TDrawState& ds);

// The blank's own printed lines, one per layout line: on the preview the guide
// lines stand for them; a trial print on plain paper draws them.
void DrawBlankLines(QPainter& canvas, const TBlankLayout& layout, const TDrawState& ds);

// Pixel height of a caption of the given design height at the current zoom.
int BlankCaptionHeight(int designHeight, float zoom);

} // namespace dudavavo

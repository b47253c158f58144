#pragma once

class QPrinter;

namespace dudavavo {

class TDrawState;

// The printer set-up a print job needs, on the current printer. GetDeviceMode
// throws a sentence for the user when the printer cannot be set up at all.
void GetDeviceMode(QPrinter& printer);
// User-defined paper: widthMm the short side, lengthMm the long one.
void SetPaperSizeMm(QPrinter& printer, int widthMm, int lengthMm);
// 2 is landscape, anything else portrait.
void SetPaperOrientation(QPrinter& printer, int orientation);
void ReadPrinterResolution(const QPrinter& printer, TDrawState& ds);
// The printable area's distance from the paper's corner, in inches.
void ReadPrinterOffsets(const QPrinter& printer, TDrawState& ds);

} // namespace dudavavo

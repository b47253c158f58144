#pragma once

#include "core/data/PrintCorrection.h"

#include <QString>

#include <array>

class QPainter;

namespace dudavavo {

class TDrawState;

// The calibration page: four vernier scales, two near the top-left corner and two
// near the bottom-right one, one along each axis. A ruler laid with its zero on the
// paper's left (or top) edge reads where each scale's "0" tick was printed, to a
// tenth of a millimetre: the whole millimetres before the "0" tick, and the number
// of the vernier tick that lines up with a millimetre mark of the ruler. Two readings
// per axis, far apart, give the printer's offset and its scale along that axis.
struct TCalibrationScale {
    QChar Name;       // A-D, as the page and the dialog call it
    bool AlongX;      // ticks along the paper's width, read from its left edge
    double NominalMm; // where the "0" tick is meant to be, from the left (top) edge
    double AcrossMm;  // where the ticks stand on the other axis
};

// Vernier ticks are this far apart: ten of them span nine millimetres.
inline constexpr double VernierPitch = 0.9;
inline constexpr int VernierTicks = 11; // 0..10
// A reading further than this from where the tick is meant to be is off the scale.
inline constexpr double MaxReadingOffset = 10.0;

std::array<TCalibrationScale, 4> CalibrationScales(int pageWidthMm, int pageHeightMm);

// The page, on a printer's drawing state without correction: what is measured is the printer itself.
void DrawCalibrationPage(QPainter& canvas, const TDrawState& ds, int pageWidthMm, int pageHeightMm,
                         const QString& printerName);

// The correction that makes good what the readings show (A..D, in mm from the edges).
// False, with a Ukrainian reason, for a reading off its scale.
bool CorrectionFromReadings(const std::array<double, 4>& readings, int pageWidthMm, int pageHeightMm,
                            TPrintCorrection& correction, QString* error = nullptr);
// Whether a correction is so large that the user should confirm it (a few mm, or 2 %).
bool IsLargeCorrection(const TPrintCorrection& correction);

} // namespace dudavavo

#pragma once

#include <QString>

namespace dudavavo {

// How much one printer misplaces what it prints: every position on the paper
// (mm from its corner) goes to position * scale + offset. Text sizes stay.
struct TPrintCorrection {
    double DX = 0.0; // mm
    double DY = 0.0;
    double SX = 1.0;
    double SY = 1.0;

    bool IsNone() const { return DX == 0.0 && DY == 0.0 && SX == 1.0 && SY == 1.0; }
    double X(double xMm) const { return xMm * SX + DX; }
    double Y(double yMm) const { return yMm * SY + DY; }
    bool operator==(const TPrintCorrection& other) const = default;

    // Offsets beyond this many millimetres, or scales beyond this fraction, are refused.
    static constexpr double MaxOffset = 20.0;
    static constexpr double MaxScaleError = 0.05;
};

// "DX,DY" or "DX,DY,SX,SY", decimals with a point ("1.5,-0.8,1.004,1.004"); the
// settings file keeps the same text. False, with a Ukrainian reason, for anything else.
bool ParsePrintCorrection(const QString& text, TPrintCorrection& correction, QString* error = nullptr);
QString FormatPrintCorrection(const TPrintCorrection& correction);

} // namespace dudavavo

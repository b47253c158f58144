/*
 * Prints a calibration page of four vernier-style scales and turns ruler readings of them into a
 * print correction. CalibrationScales is the one source of each scale's nominal and across
 * positions, used both to draw and to read, so the two agree for the same page size.
 * CorrectionFromReadings checks the four readings, fits an offset and a scale per axis from a near
 * and a far scale, rounds them, and validates the result by formatting and parsing it again.
 * IsLargeCorrection flags corrections beyond fixed thresholds.
 */
#include "core/render/Calibration.h"

#include "core/render/DrawState.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace dudavavo {

namespace {

constexpr double NearMm = 20.0;     // the near scales' "0" ticks from the edges they are read from
constexpr double FarMm = 40.0;      // the far scales' "0" ticks from the opposite edges
constexpr double BaseMm = 10.0;     // every scale's ticks start this far in from the nearest edge
constexpr double TickMm = 3.0;      // a tick's length; every fifth is longer
// Thresholds for IsLargeCorrection: an offset over 3 mm, or a scale more than 2% away from 1.
constexpr double LargeOffset = 3.0; // mm
constexpr double LargeScale = 0.02;

// One decimal with a decimal comma for the Ukrainian text; for example, 20 becomes "20,0".
QString Mm(double v)
{
    return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The baseline is adjusted by hand. Horizontal centring subtracts half the bounding width, and
// vertical centring lowers the baseline by half of ascent minus descent, so the glyphs straddle
// the given y.
void Text(QPainter& canvas, const TDrawState& ds, double xMm, double yMm, const QString& text, int flags)
{
    const QFontMetrics fm = canvas.fontMetrics();
    const QRect box = fm.boundingRect(text);
    int x = ds.DevX(xMm);
    int y = ds.DevY(yMm);
    if (flags & Qt::AlignHCenter) {
        x -= box.width() / 2;
    }
    if (flags & Qt::AlignVCenter) {
        y += fm.ascent() / 2 - fm.descent() / 2;
    }
    canvas.drawText(QPoint(x, y), text);
}

void Line(QPainter& canvas, const TDrawState& ds, double x1, double y1, double x2, double y2)
{
    canvas.drawLine(QPoint(ds.DevX(x1), ds.DevY(y1)), QPoint(ds.DevX(x2), ds.DevY(y2)));
}

} // namespace

// A and C run along x, and B and D along y. On a 297 by 210 page, C's "0" tick is at x 257 and its
// line at y 200, while D's "0" tick is at y 170 and its line at x 287.
std::array<TCalibrationScale, 4> CalibrationScales(int w, int h)
{
    return {{{QLatin1Char('A'), true, NearMm, BaseMm},
             {QLatin1Char('B'), false, NearMm, BaseMm},
             {QLatin1Char('C'), true, w - FarMm, h - BaseMm},
             {QLatin1Char('D'), false, h - FarMm, w - BaseMm}}};
}

void DrawCalibrationPage(QPainter& canvas, const TDrawState& ds, int w, int h, const QString& printerName)
{
    canvas.save();
    QPen pen(Qt::black);
    pen.setWidth(std::max(1, ds.DevX(0.15) - ds.DevX(0))); // thin: a tenth of a millimetre is read
    canvas.setPen(pen);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPointSizeF(6);
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPointSizeF(9);
    label.setBold(true);

    for (const TCalibrationScale& s : CalibrationScales(w, h)) {
        // Ticks point away from the nearer edge; the ruler lies along their outer ends.
        const bool nearEdge = s.Name == QLatin1Char('A') || s.Name == QLatin1Char('B');
        const double dir = nearEdge ? 1.0 : -1.0;
        // The ruler's edge goes along this line, its millimetre marks against the ticks.
        const double start = s.NominalMm - 2;
        const double end = s.NominalMm + (VernierTicks - 1) * VernierPitch + 2;
        if (s.AlongX) {
            Line(canvas, ds, start, s.AcrossMm, end, s.AcrossMm);
        } else {
            Line(canvas, ds, s.AcrossMm, start, s.AcrossMm, end);
        }
        canvas.setFont(small);
        for (int k = 0; k < VernierTicks; ++k) {
            const double at = s.NominalMm + k * VernierPitch;
            // Every fifth tick is 1.6 times as long, 4.8 mm instead of 3.
            const double len = (k % 5 == 0) ? TickMm * 1.6 : TickMm;
            const double from = s.AcrossMm;
            const double to = s.AcrossMm + dir * len;
            // Numbered at 0, 5 and 10, as on a calliper: the ticks between are counted.
            const bool numbered = k % 5 == 0;
            if (s.AlongX) {
                Line(canvas, ds, at, from, at, to);
                if (numbered) {
                    Text(canvas, ds, at, to + dir * 1.6, QString::number(k), Qt::AlignHCenter | Qt::AlignVCenter);
                }
            } else {
                Line(canvas, ds, from, at, to, at);
                if (numbered) {
                    Text(canvas, ds, to + dir * 1.8, at, QString::number(k), Qt::AlignHCenter | Qt::AlignVCenter);
                }
            }
        }
        canvas.setFont(label);
        // The letter sits 4.5 mm along from the "0" tick and 10.8 mm out from the base line, 6 mm
        // beyond the long ticks.
        const double mid = s.NominalMm + 4.5;
        if (s.AlongX) {
            Text(canvas, ds, mid, s.AcrossMm + dir * (TickMm * 1.6 + 6), QString(s.Name),
                 Qt::AlignHCenter | Qt::AlignVCenter);
        } else {
            Text(canvas, ds, s.AcrossMm + dir * (TickMm * 1.6 + 6), mid, QString(s.Name),
                 Qt::AlignHCenter | Qt::AlignVCenter);
        }
    }

    canvas.setFont(label);
    const double left = 35;
    // Instructions start 35 mm from the left and 30 mm from the top, and each further line is 5 mm
    // lower.
    double y = 30;
    Text(canvas, ds, left, y, QStringLiteral("Калібрування принтера «%1»").arg(printerName), 0);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(7.5);
    canvas.setFont(body);
    const QStringList lines = {
        QStringLiteral("Шкали A і C вимірюйте від лівого краю аркуша, шкали B і D — від верхнього."),
        QStringLiteral("1. Прикладіть лінійку нулем точно до краю аркуша, краєм уздовж лінії при рисках шкали."),
        QStringLiteral("2. Запишіть ціле число міліметрів лінійки перед рискою «0» шкали."),
        QStringLiteral("3. Знайдіть рисочку шкали, що точно збігається з поділкою лінійки; її номер (рахуючи від «0»)"),
        QStringLiteral("   — це десяті."),
        QStringLiteral("   Наприклад, 12 мм і рисочка 3 — це 12,3."),
        QStringLiteral("4. Введіть чотири числа у вікні калібрування і збережіть поправку."),
        QStringLiteral("Задумано: A %1, B %2, C %3, D %4 мм.")
            .arg(Mm(NearMm), Mm(NearMm), Mm(w - FarMm), Mm(h - FarMm)),
    };
    for (const QString& line : lines) {
        y += 5;
        Text(canvas, ds, left, y, line, 0);
    }
    canvas.restore();
}

bool CorrectionFromReadings(const std::array<double, 4>& readings, int w, int h, TPrintCorrection& correction,
                            QString* error)
{
    // A NaN, an infinity or any reading more than MaxReadingOffset from its nominal rejects the
    // whole set before any fit.
    const std::array<TCalibrationScale, 4> scales = CalibrationScales(w, h);
    for (size_t i = 0; i < scales.size(); ++i) {
        if (!std::isfinite(readings[i]) || std::abs(readings[i] - scales[i].NominalMm) > MaxReadingOffset) {
            if (error) {
                *error = QStringLiteral("Відлік шкали %1 (%2 мм) поза шкалою: риска «0» мала стати близько %3 мм "
                                        "від краю. Перевірте, від якого краю виміряно і чи правильно введено число.")
                             .arg(scales[i].Name)
                             .arg(Mm(readings[i]), Mm(scales[i].NominalMm));
            }
            return false;
        }
    }
    // Printed where asked p lands at k*p + o; a correction c makes it c.X(p)*k + o == p.
    const auto axis = [](double n1, double a1, double n2, double a2, double& offset, double& scale) {
        const double k = (a2 - a1) / (n2 - n1);
        const double o = a1 - k * n1;
        scale = 1.0 / k;
        offset = -o / k;
    };
    TPrintCorrection c;
    // X is fitted from A and C, and Y from B and D, so the index order in CalibrationScales
    // matters here.
    axis(scales[0].NominalMm, readings[0], scales[2].NominalMm, readings[2], c.DX, c.SX);
    axis(scales[1].NominalMm, readings[1], scales[3].NominalMm, readings[3], c.DY, c.SY);
    // Kept to the precision the readings have.
    c.DX = std::round(c.DX * 10) / 10;
    c.DY = std::round(c.DY * 10) / 10;
    c.SX = std::round(c.SX * 100000) / 100000;
    c.SY = std::round(c.SY * 100000) / 100000;
    QString why;
    // The round trip applies the parser's own checks to the rounded values. On failure, correction
    // is left as it was.
    if (!ParsePrintCorrection(FormatPrintCorrection(c), c, &why)) {
        if (error) {
            *error = QStringLiteral("Ці відліки дають поправку, якої не може бути (%1). Перевірте їх.").arg(why);
        }
        return false;
    }
    correction = c;
    return true;
}

bool IsLargeCorrection(const TPrintCorrection& c)
{
    return std::abs(c.DX) > LargeOffset || std::abs(c.DY) > LargeOffset || std::abs(c.SX - 1) > LargeScale ||
           std::abs(c.SY - 1) > LargeScale;
}

} // namespace dudavavo

/*
 * Turns the text form of one printer's correction into a TPrintCorrection and back. Parsing splits
 * on commas, reads each part as a number, and refuses anything beyond the offset and scale limits.
 * Formatting always writes all four numbers, so "1.5,-0.8" read and written again comes back as
 * "1.5,-0.8,1,1".
 */
#include "core/data/PrintCorrection.h"

#include <QStringList>

#include <cmath>

namespace dudavavo {

bool ParsePrintCorrection(const QString& text, TPrintCorrection& correction, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    // An empty text splits into one part and three parts are refused, so only the two forms pass.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2 && parts.size() != 4) {
        return fail(QStringLiteral("поправка має бути «DX,DY» або «DX,DY,SX,SY» (мм і масштаби, десяткова "
                                   "крапка), а не «%1»")
                        .arg(text));
    }
    // With two parts the loop fills only DX and DY, and the scales keep these 1.0 defaults.
    double values[4] = {0.0, 0.0, 1.0, 1.0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok); // C locale: always a point
        if (!ok || !std::isfinite(values[i])) {
            return fail(QStringLiteral("«%1» у поправці — не число").arg(parts[i].trimmed()));
        }
    }
    TPrintCorrection c{values[0], values[1], values[2], values[3]};
    // 1.05 - 1.0 comes out slightly above 0.05 in doubles, so without the slack a scale typed
    // exactly at the limit would be refused.
    constexpr double Slack = 1e-9; // a limit typed as such is within it
    if (std::abs(c.DX) > TPrintCorrection::MaxOffset + Slack || std::abs(c.DY) > TPrintCorrection::MaxOffset + Slack) {
        return fail(QStringLiteral("зсув поправки більший за %1 мм").arg(TPrintCorrection::MaxOffset));
    }
    if (std::abs(c.SX - 1.0) > TPrintCorrection::MaxScaleError + Slack ||
        std::abs(c.SY - 1.0) > TPrintCorrection::MaxScaleError + Slack) {
        return fail(QStringLiteral("масштаб поправки відрізняється від 1 більш ніж на %1 %")
                        .arg(TPrintCorrection::MaxScaleError * 100));
    }
    // The output is written only when every check passed; on failure it keeps its old value.
    correction = c;
    return true;
}

QString FormatPrintCorrection(const TPrintCorrection& c)
{
    // Ten significant digits in 'g' form drop trailing zeros, so 1.004 gives "1.004" and 1.0 gives
    // "1".
    const auto n = [](double v) { return QString::number(v, 'g', 10); };
    return n(c.DX) + QLatin1Char(',') + n(c.DY) + QLatin1Char(',') + n(c.SX) + QLatin1Char(',') + n(c.SY);
}

} // namespace dudavavo

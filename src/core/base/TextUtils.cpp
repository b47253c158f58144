#include "core/base/TextUtils.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace dudavavo {

namespace {

QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

int RoundHalfEven(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // nearbyint follows the current rounding mode, which is ties-to-even unless someone changed it.
    const double r = std::nearbyint(v);
    if (r <= lo) {
        return std::numeric_limits<int>::min();
    }
    if (r >= hi) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(r);
}

double StrToFloatAnySep(const QString& text, double def)
{
    const QLocale locale = NumberLocale();
    const QString sep = locale.decimalPoint();
    QString t = text;
    if (sep == QLatin1String(",")) {
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    } else if (sep == QLatin1String(".")) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double v = locale.toDouble(t.trimmed(), &ok);
    if (!ok || !std::isfinite(v)) {
        return def;
    }
    return v;
}

bool TryStrToInt(const QString& text, int& value)
{
    if (text.isEmpty()) {
        return false;
    }
    qsizetype i = 0;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        i = 1;
    }
    if (i >= text.size()) {
        return false;
    }
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9')) {
            return false;
        }
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

int StrToIntDef(const QString& text, int def)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

QString FloatToStrGeneral(double v)
{
    if (v == 0.0) {
        return QStringLiteral("0"); // no "-0"
    }
    return NumberLocale().toString(v, 'g', 15);
}

QString FloatToStrFixed(double v, int decimals, int width)
{
    QString s = NumberLocale().toString(v, 'f', decimals);
    if (s.size() < width) {
        s = s.rightJustified(width, QLatin1Char(' '));
    }
    return s;
}

QString TakeToken(QChar delimiter, QString& text, bool remove)
{
    const qsizetype pos = text.indexOf(delimiter);
    if (pos < 0) {
        const QString token = text;
        if (remove) {
            text.clear();
        }
        return token;
    }
    const QString token = text.left(pos);
    if (remove) {
        text.remove(0, pos + 1);
    }
    return token;
}

QString AfterFirst(const QString& delimiter, const QString& text)
{
    const qsizetype pos = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    return pos < 0 ? QString() : text.mid(pos + delimiter.size());
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty()) {
        return text;
    }
    QString out = text;
    return out.replace(search, replacement);
}

} // namespace dudavavo

#include "core/base/TextUtils.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace dudavavo {

namespace {

// The default locale without group separators, and what a whole number needs of it.
struct TNumberLocale {
    QLocale Default;
    QLocale Numbers;
    bool PlainDigits = false; // digits 0-9, so a whole number is written without the locale
    QString Minus;

    explicit TNumberLocale(const QLocale& locale)
        : Default(locale)
        , Numbers(locale)
        , PlainDigits(locale.zeroDigit() == QLatin1String("0"))
        , Minus(locale.negativeSign())
    {
        Numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    }
};

// Built once per default locale: making a QLocale and setting its options costs more than
// writing a mark. QLocale::setDefault may change the default at any time, so it is compared.
const TNumberLocale& CurrentNumberLocale()
{
    thread_local TNumberLocale cached{QLocale()};
    const QLocale current;
    if (current != cached.Default) {
        cached = TNumberLocale(current);
    }
    return cached;
}

const QLocale& NumberLocale()
{
    return CurrentNumberLocale().Numbers;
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
    const QLocale& locale = NumberLocale();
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
    const TNumberLocale& locale = CurrentNumberLocale();
    // Marks and numbers are whole: below 10^15 'g' with 15 digits writes them digit for digit.
    if (locale.PlainDigits && std::abs(v) < 1e15 && v == std::trunc(v)) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, qint64(std::abs(v))).ptr;
        const QString number = QString::fromLatin1(digits, end - digits);
        return v < 0 ? locale.Minus + number : number;
    }
    return locale.Numbers.toString(v, 'g', 15);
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

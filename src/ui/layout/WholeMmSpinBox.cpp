/*
 * Catches text with a decimal separator before QSpinBox parses it. Fraction recognises such text;
 * validate lets it stand as Intermediate while in range, valueFromText rounds it, and fixup
 * rewrites it to the rounded, clamped whole number when editing ends. Text without a fraction goes
 * to QSpinBox unchanged.
 */
#include "ui/layout/WholeMmSpinBox.h"

#include "core/base/TextUtils.h"

#include <QRegularExpression>

#include <algorithm>

namespace dudavavo {

TWholeMmSpinBox::TWholeMmSpinBox(QWidget* parent)
    : QSpinBox(parent)
{}

bool TWholeMmSpinBox::Fraction(const QString& text, double& mm) const
{
    // Optional spaces, optional minus, digits, a point or comma, optional digits: "25," and "-3.7"
    // match, ".5" does not.
    static const QRegularExpression fraction(QStringLiteral(R"(^\s*-?\d+[.,]\d*\s*$)"));
    if (!fraction.match(text).hasMatch()) {
        return false;
    }
    mm = StrToFloatAnySep(QString(text).remove(QLatin1Char(' ')), 0.0);
    return true;
}

QValidator::State TWholeMmSpinBox::validate(QString& text, int& pos) const
{
    double mm = 0;
    if (Fraction(text, mm)) {
        // Typed on, settled when the field is left.
        return mm >= minimum() && mm <= maximum() ? QValidator::Intermediate : QValidator::Invalid;
    }
    return QSpinBox::validate(text, pos);
}

int TWholeMmSpinBox::valueFromText(const QString& text) const
{
    double mm = 0;
    if (Fraction(text, mm)) {
        return RoundHalfEven(mm);
    }
    return QSpinBox::valueFromText(text);
}

void TWholeMmSpinBox::fixup(QString& input) const
{
    double mm = 0;
    if (Fraction(input, mm)) {
        // "25,7" becomes 26 and is written back as "26"; the result is clamped into the range.
        input = textFromValue(std::clamp(RoundHalfEven(mm), minimum(), maximum()));
        return;
    }
    QSpinBox::fixup(input);
}

} // namespace dudavavo

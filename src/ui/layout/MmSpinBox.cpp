#include "ui/layout/MmSpinBox.h"

#include "core/base/TextUtils.h"

namespace dudavavo {

TMmSpinBox::TMmSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(1);
    setSingleStep(0.1);
    setGroupSeparatorShown(false);
}

void TMmSpinBox::SetExact(double value, const QString& text)
{
    setValue(value);
    m_shownValue = this->value();
    m_exactText = text;
    m_hasExact = true;
}

QString TMmSpinBox::ExactText() const
{
    if (m_hasExact && value() == m_shownValue) {
        return m_exactText;
    }
    return FloatToStrGeneral(value());
}

QString TMmSpinBox::WithLocaleSeparator(QString text) const
{
    const QString sep = locale().decimalPoint();
    if (sep == QLatin1String(",")) {
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    } else if (sep == QLatin1String(".")) {
        // Under such a locale a comma would pass for a group separator: 25,5 -> 255.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return text;
}

QValidator::State TMmSpinBox::validate(QString& text, int& pos) const
{
    // Same length, so the cursor stays where it was; the field shows the locale's sign.
    text = WithLocaleSeparator(text);
    return QDoubleSpinBox::validate(text, pos);
}

double TMmSpinBox::valueFromText(const QString& text) const
{
    return QDoubleSpinBox::valueFromText(WithLocaleSeparator(text));
}

void TMmSpinBox::fixup(QString& input) const
{
    input = WithLocaleSeparator(input);
    QDoubleSpinBox::fixup(input);
}

} // namespace dudavavo

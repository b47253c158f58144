#pragma once

#include <QSpinBox>

namespace dudavavo {

// A distance in whole millimetres. A fraction typed with either separator
// ("25.5", "25,5") is rounded to the nearest whole millimetre when the field is
// left, instead of the separator being dropped and 25.5 turning into 255.
class TWholeMmSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TWholeMmSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

private:
    // The typed text as a number of millimetres, when it has a fraction.
    bool Fraction(const QString& text, double& mm) const;
};

} // namespace dudavavo

#pragma once

#include <QDoubleSpinBox>

namespace dudavavo {

// A distance in millimetres with one decimal on screen. Takes "." and "," as
// the decimal separator whatever the locale (a point typed under a comma locale
// must not vanish), and hands back a value the user did not touch exactly as
// it was given, so a save never rounds what nobody edited.
class TMmSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TMmSpinBox(QWidget* parent = nullptr);

    // Shows value; ExactText() gives text back while the shown value stays.
    void SetExact(double value, const QString& text);
    QString ExactText() const;

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

private:
    QString WithLocaleSeparator(QString text) const;

    QString m_exactText;
    double m_shownValue = 0.0;
    bool m_hasExact = false;
};

} // namespace dudavavo

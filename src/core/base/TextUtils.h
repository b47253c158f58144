#pragma once

#include <QString>

namespace dudavavo {

// Nearest integer, halves to the even neighbour (22.5 -> 22, 23.5 -> 24).
// Values beyond the int range are clamped and NaN gives 0, so a hostile
// number in a file can never reach undefined behaviour.
int RoundHalfEven(double v);

// A number from text that may use either "." or "," as the decimal separator;
// returns def when the text is not a finite number.
double StrToFloatAnySep(const QString& text, double def);

// The whole text must be an optionally signed decimal integer within int range.
bool TryStrToInt(const QString& text, int& value);
int StrToIntDef(const QString& text, int def);

// Shortest general format with up to 15 significant digits, the locale's decimal
// separator and no group separator: 22 -> "22", 22.6 -> "22,6" under a comma locale.
QString FloatToStrGeneral(double v);

// Fixed format with the locale's decimal separator, right-aligned in width.
QString FloatToStrFixed(double v, int decimals, int width = 0);

// The token before the first delimiter (the whole text when there is none); with
// remove, the token and the delimiter are cut from the text.
QString TakeToken(QChar delimiter, QString& text, bool remove);
// The text after the first occurrence of the delimiter; empty when it does not occur.
QString AfterFirst(const QString& delimiter, const QString& text);
// Every occurrence, left to right, without overlaps; replacements are not searched again.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);

} // namespace dudavavo

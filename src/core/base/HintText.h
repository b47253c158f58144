#pragma once

#include <QFont>
#include <QString>

namespace dudavavo {

// Hints use a small markup: <b> bold, <u> underline, <br> line break, <p>
// paragraph break. Returns tooltip rich text that renders it, at most maxWidth
// pixels wide in the given font: short hints keep their lines, long ones wrap.
QString HintToHtml(const QString& hint, const QFont& font, int maxWidth = 500);

} // namespace dudavavo

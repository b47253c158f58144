#pragma once

#include <QByteArrayView>
#include <QString>

namespace dudavavo {

// The text of a workbook written before Unicode (Excel 5.0/95), in the code page
// its CODEPAGE record names. The tables are our own: Qt reads these code pages
// only when it is built with ICU.

// Code page identifiers run from 37 to 65001; a number outside is no code page.
bool IsCodePageNumber(int codePage);
// The bytes as text. 1200 is UTF-16 (little-endian); 1251, 1252, 866, 10007 (Mac Cyrillic),
// 20866 (KOI8-R) and 21866 (KOI8-U) have tables; any other code page reads as 1251.
QString DecodeCodePage(QByteArrayView bytes, int codePage);

} // namespace dudavavo

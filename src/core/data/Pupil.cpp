/*
 * Fills the two lookup lists a session needs for printing: the words for marks as "name=word"
 * pairs, and the month names in the genitive case.
 */
#include "core/data/Pupil.h"

namespace dudavavo {

void FillDictionaries(QStringList& markWords, QStringList& monthNames)
{
    // Entries are appended, not replaced, so calling this twice on the same lists doubles every
    // entry. Each abbreviation appears with and without its final point so both spellings map to
    // the same word.
    markWords << QStringLiteral("1=один") << QStringLiteral("2=два") << QStringLiteral("3=три")
              << QStringLiteral("4=чотири") << QStringLiteral("5=п'ять") << QStringLiteral("6=шість")
              << QStringLiteral("7=сім") << QStringLiteral("8=вісім") << QStringLiteral("9=дев'ять")
              << QStringLiteral("10=десять") << QStringLiteral("11=одинадцять")
              << QStringLiteral("12=дванадцять") << QStringLiteral("на=не атестован")
              << QStringLiteral("зв=звільнен") << QStringLiteral("зар=зараховано")
              << QStringLiteral("зв.=звільнен") << QStringLiteral("зар.=зараховано")
              << QStringLiteral("зарах=зараховано") << QStringLiteral("зарах.=зараховано")
              << QStringLiteral("звільн=звільнен") << QStringLiteral("звільн.=звільнен");
    // The blank at index 0 lets a month number 1..12 index the list directly.
    monthNames << QStringLiteral(" ") << QStringLiteral("січня") << QStringLiteral("лютого")
               << QStringLiteral("березня") << QStringLiteral("квітня") << QStringLiteral("травня")
               << QStringLiteral("червня") << QStringLiteral("липня") << QStringLiteral("серпня")
               << QStringLiteral("вересня") << QStringLiteral("жовтня") << QStringLiteral("листопада")
               << QStringLiteral("грудня");
}

} // namespace dudavavo

/*
 * Builds the Ukrainian wording of printed items from plain text: a mark as a word from a
 * dictionary with a gender ending, verb endings by gender, a name split into surname and the rest,
 * a subject name split into rows, and a date in three pieces. Each function depends only on its
 * arguments and the current locale's lowercasing.
 */
#include "core/render/Wording.h"

#include "core/base/TextUtils.h"

#include <QLocale>

namespace dudavavo {

bool IsFemale(const QString& gender)
{
    return QLocale().toLower(gender) == QStringLiteral("ж");
}

QString MarkToWord(const QString& mark, const QString& gender, const QStringList& markWords)
{
    QString word;
    for (const QString& entry : markWords) {
        QString rest = entry;
        // The part before the first '=' is the key and what stays in rest is the word, so an entry
        // is matched by its key alone.
        const QString key = TakeToken(QLatin1Char('='), rest, true);
        if (key.compare(mark, Qt::CaseInsensitive) == 0) {
            word = rest;
            break;
        }
    }
    // A mark with no dictionary entry is printed as it stands.
    if (word.isEmpty()) {
        word = mark;
    }
    // Only these two stems take an ending, e.g. "звільнен" with gender "Ж" becomes "звільнена".
    if (word == QStringLiteral("звільнен") || word == QStringLiteral("не атестован")) {
        word += IsFemale(gender) ? QStringLiteral("а") : QStringLiteral("ий");
    }
    return word;
}

TGenderEndings GenderEndings(const QString& gender)
{
    if (IsFemale(gender)) {
        return {QStringLiteral("лась"), QStringLiteral("ла")};
    }
    return {QStringLiteral("вся"), QStringLiteral("в")};
}

TFioLines SplitFio(const QString& fio)
{
    QString rest = fio;
    const QString first = TakeToken(QLatin1Char(' '), rest, true);
    return {ReplaceAll(first, QStringLiteral("_"), QStringLiteral(" ")), rest};
}

QStringList SplitSubjectName(const QString& name)
{
    QStringList rows;
    QString rest = name;
    // A name with no '*' gives one row; "a*b*c" gives three.
    while (rest.contains(QLatin1Char('*'))) {
        rows << TakeToken(QLatin1Char('*'), rest, true);
    }
    rows << rest;
    return rows;
}

TDatePieces DatePieces(const QDate& date, const QStringList& monthNames)
{
    const int month = date.month();
    // The list is indexed by date.month() as it is, so entry 1 holds January's name; an index
    // outside the list prints no month.
    return {date.toString(QStringLiteral("dd")),
            month >= 0 && month < monthNames.size() ? monthNames[month] : QString(),
            date.toString(QStringLiteral("yy"))};
}

} // namespace dudavavo

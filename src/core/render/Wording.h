#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace dudavavo {

// The Ukrainian wording of printed items: marks in words, gender-dependent
// endings, the name over two lines, subject names over several rows, dates in
// three pieces. Pure functions of text.

// "ж" in either case; anything else, the empty code included, is not female.
bool IsFemale(const QString& gender);

// The word for a mark from the mark dictionary ("name=word" entries, first match,
// case ignored, the mark not trimmed); participles get their gender ending.
QString MarkToWord(const QString& mark, const QString& gender, const QStringList& markWords);

struct TGenderEndings {
    QString AfterNavcha;  // "навча" + ending
    QString AfterOpanuva; // "опанува" + ending
};
TGenderEndings GenderEndings(const QString& gender);

struct TFioLines {
    QString First;  // surname, "_" printed as a blank
    QString Second; // given name and patronymic, as typed
};
TFioLines SplitFio(const QString& fio);

// Rows of a subject name broken at every "*"; the mark goes on the last row.
QStringList SplitSubjectName(const QString& name);

struct TDatePieces {
    QString Day;   // "dd"
    QString Month; // genitive month name
    QString Year;  // "yy"
};
TDatePieces DatePieces(const QDate& date, const QStringList& monthNames);

} // namespace dudavavo

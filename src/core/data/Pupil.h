#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace dudavavo {

// One graduate as the evaluation sheet gives it.
struct TPupil {
    QString FIO;    // full name as typed
    QString Gender; // the first character of the gender cell; empty when the cell is
    QString Seria;
    QString Number;
    QString RegNum;
    QStringList Marks; // one per subject of Subjects, "" where there is no mark
    int SubjCount = 0; // non-empty marks
};

using TPupils = std::vector<TPupil>;

// The mark words ("name=word", 21 pairs) and the month names in the genitive
// (13 entries, a blank at index 0).
void FillDictionaries(QStringList& markWords, QStringList& monthNames);

} // namespace dudavavo

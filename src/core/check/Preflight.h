#pragma once

#include <QRectF>
#include <QString>

#include <vector>

namespace dudavavo {

class TSession;

// What would print wrong or not at all, found before a blank is spent.
enum class TProblemKind {
    TooWide,          // a text wider than the room the blank gives it
    UnknownMark,      // neither a dictionary key nor a whole number 1-12: printed as typed
    MissingMark,      // a named subject without a mark: left out
    SubjectsDoNotFit, // subjects that run below the table
    MissingSeria,
    MissingNumber,
    MissingRegNum,
    DuplicateNumber,  // the same series and number as another graduate
    ShortNumber,      // shorter than the group's others: lost leading zeros?
    ShortRegNum,
    UnknownGender,    // an empty or unknown gender cell
    DateMissing,      // a shared-data date not set
    DatesOutOfOrder,  // the end of study before its beginning, the commission after the issue
};

struct TProblem {
    TProblemKind Kind;
    QString Text;  // for the user, in Ukrainian
    QRectF AreaMm; // where an overflowing text stands on the page; empty for the others
};

using TProblems = std::vector<TProblem>;

struct TPreflightReport {
    TProblems Shared;              // of the shared data: every graduate prints them
    std::vector<TProblems> Pupils; // each graduate's own, in list order

    // The shared problems, then the graduate's own.
    TProblems ProblemsOf(int index) const;
    int PupilsWithProblems() const;
};

// Every graduate of the session, as it would print now (switched-off groups are not
// checked: they are not printed). Texts are measured with the print fonts' metrics
// at their print size.
TPreflightReport CheckSession(const TSession& session);
// One graduate: the shared problems and its own, group checks included.
TProblems CheckPupil(const TSession& session, int index);
// Only the texts wider than their room (shared and the graduate's own), for the preview's outline.
TProblems OverflowsOf(const TSession& session, int index);

// "Рядок 5, Коваленко Ірина Петрівна: ..." lines, one per problem, for the command line.
QStringList ReportLines(const TSession& session, const TPreflightReport& report);

} // namespace dudavavo

/*
 * Reads an evaluation sheet through TExcelApp: subject names from row 2 starting at column 6, then
 * one TPupil per row from row 3 down. ReadSheetSubjects must run first, since its count decides
 * how many mark columns ReadSheetPupils reads for each pupil.
 */
#include "EvaluationSheet.h"

namespace dudavavo {

namespace {

constexpr int SubjectRow = 2;
constexpr int FirstPupilRow = 3;
constexpr int FirstMarkColumn = 6;

QString Text(const TExcelApp& app, int column, int row)
{
    return CellValueToText(app.ReadCell(column, row));
}

} // namespace

QStringList ReadSheetSubjects(const TExcelApp& app, const std::function<void()>& pump)
{
    QStringList subjects;
    const int lastColumn = app.LastUsedColumn(SubjectRow);
    int c = FirstMarkColumn;
    QString text = Text(app, c, SubjectRow);
    // Stops at the "*" cell or past the row's last used column; pump, when set, runs after each
    // subject.
    while (text != QLatin1String("*") && c <= lastColumn) {
        subjects << text;
        ++c;
        text = Text(app, c, SubjectRow);
        if (pump) {
            pump();
        }
    }
    return subjects;
}

void ReadSheetPupils(const TExcelApp& app, qsizetype subjectCount, const std::function<bool()>& keepGoing,
                     const std::function<void(TPupil&&)>& onPupil)
{
    int r = FirstPupilRow;
    QString name = Text(app, 2, r);
    // keepGoing is asked before each row; the first row with an empty name in column 2 ends the
    // list.
    while (!name.isEmpty() && keepGoing()) {
        TPupil pupil;
        pupil.FIO = name;
        pupil.Gender = Text(app, 3, r).left(1);
        pupil.Seria = Text(app, 4, r);
        pupil.Number = Text(app, 5, r);
        pupil.RegNum = Text(app, 1, r);
        for (qsizetype k = 0; k < subjectCount; ++k) {
            const QString mark = Text(app, FirstMarkColumn + int(k), r);
            pupil.Marks << mark;
            // Empty marks are kept so that Marks stays aligned with the subjects, but only filled
            // ones are counted.
            if (!mark.isEmpty()) {
                ++pupil.SubjCount;
            }
        }
        onPupil(std::move(pupil));
        ++r;
        name = Text(app, 2, r);
    }
}

} // namespace dudavavo

/*
 * Reads an evaluation sheet through TExcelApp cell reads at fixed positions: subject names in row
 * 2 from column 6, and one graduate per row from row 3 with the name in column 2. CheckSheetSize
 * counts subjects and graduates up to one past their limits and refuses a sheet that goes beyond.
 * ReadSheetSubjects and ReadSheetPupils then read the same layout, each stopping at its limit. The
 * subject count passed to ReadSheetPupils decides how many marks each graduate gets.
 */
#include "core/import/EvaluationSheet.h"

namespace dudavavo {

namespace {

constexpr int SubjectRow = 2;
constexpr int FirstPupilRow = 3;
constexpr int FirstMarkColumn = 6;
// One row and one column past the limits are read to tell a sheet that goes beyond them.
static_assert(FirstPupilRow + TImportLimits::MaxPupils < TImportLimits::MaxReadRows);
// With these limits, the last graduate row is 10003 and the last mark column is 306, both inside
// the 10100 rows and 400 columns that are read.
static_assert(FirstMarkColumn + TImportLimits::MaxSubjects < TImportLimits::MaxReadColumns);

QString Text(const TExcelApp& app, int column, int row)
{
    return CellValueToText(app.ReadCell(column, row));
}

// Subject columns from F up to "*" or the last used one, counted up to one past the limit.
int CountSubjects(const TExcelApp& app)
{
    const int lastColumn = app.LastUsedColumn(SubjectRow);
    int count = 0;
    // The loop runs while count is at most MaxSubjects, so it can finish at 301, which is enough
    // for CheckSheetSize to see the overflow. A "*" ends it before the count grows, and a row with
    // no used column gives 0.
    for (int c = FirstMarkColumn; c <= lastColumn && count <= TImportLimits::MaxSubjects; ++c, ++count) {
        if (Text(app, c, SubjectRow) == QLatin1String("*")) {
            break;
        }
    }
    return count;
}

int CountPupils(const TExcelApp& app)
{
    int count = 0;
    // Stops at the first empty name in column B or after MaxPupils + 1 rows, which is enough to
    // detect a sheet over the limit.
    while (count <= TImportLimits::MaxPupils && !Text(app, 2, FirstPupilRow + count).isEmpty()) {
        ++count;
    }
    return count;
}

} // namespace

int PupilSheetRow(int index)
{
    return FirstPupilRow + index;
}

bool CheckSheetSize(const TExcelApp& app, QString& error)
{
    // Subjects are checked before graduates, so a sheet that is over both limits reports the
    // subjects.
    if (CountSubjects(app) > TImportLimits::MaxSubjects) {
        error = QStringLiteral("у рядку 2 понад %1 предметів: це не схоже на оціночну відомість "
                               "(чи не забули «*» після останнього предмета?)")
                    .arg(TImportLimits::MaxSubjects);
        return false;
    }
    if (CountPupils(app) > TImportLimits::MaxPupils) {
        error = QStringLiteral("у відомості понад %1 випускників (рядків з прізвищами у стовпці B): "
                               "розділіть її на кілька менших")
                    .arg(TImportLimits::MaxPupils);
        return false;
    }
    return true;
}

QStringList ReadSheetSubjects(const TExcelApp& app, const std::function<void()>& pump)
{
    QStringList subjects;
    const int lastColumn = app.LastUsedColumn(SubjectRow);
    int c = FirstMarkColumn;
    // Column F is read even when the row ends before it, and the loop then stops at once. Empty
    // names between filled ones are kept, so list positions stay in step with the columns.
    QString text = Text(app, c, SubjectRow);
    while (text != QLatin1String("*") && c <= lastColumn && subjects.size() < TImportLimits::MaxSubjects) {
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
    // keepGoing is called only after the name and limit checks pass, so it is never asked about
    // the empty row that ends the list.
    while (!name.isEmpty() && r - FirstPupilRow < TImportLimits::MaxPupils && keepGoing()) {
        TPupil pupil;
        pupil.FIO = name;
        // Only the first character of the gender cell is kept.
        pupil.Gender = Text(app, 3, r).left(1);
        pupil.Seria = Text(app, 4, r);
        pupil.Number = Text(app, 5, r);
        pupil.RegNum = Text(app, 1, r);
        // One mark is stored per subject, empty ones included, so Marks[k] belongs to the k-th
        // subject; SubjCount counts only filled marks.
        for (qsizetype k = 0; k < std::min<qsizetype>(subjectCount, TImportLimits::MaxSubjects); ++k) {
            const QString mark = Text(app, FirstMarkColumn + int(k), r);
            pupil.Marks << mark;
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

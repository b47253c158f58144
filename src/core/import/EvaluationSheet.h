#pragma once

#include "core/import/ExcelApp.h"
#include "core/data/Pupil.h"

#include <functional>

namespace dudavavo {

// The layout of an evaluation sheet: subject names in row 2 from column F up to
// the cell "*", one graduate per row from row 3 until column B is empty
// (A registration number, B full name, C gender, D series, E number, F… marks).

// False, with the reason in words for the user, when the sheet holds more subjects
// or graduates than TImportLimits allows: the marks of every graduate for every
// subject are kept, and a page is printed per graduate.
bool CheckSheetSize(const TExcelApp& app, QString& error);

// The subject names, at most TImportLimits::MaxSubjects. A row without "*" ends at its last used column. pump
// runs after each subject so the window can keep up.
QStringList ReadSheetSubjects(const TExcelApp& app, const std::function<void()>& pump = {});

// Reads the graduates in sheet order, at most TImportLimits::MaxPupils. keepGoing is asked before every row
// and ends the reading when it says no; onPupil receives each graduate.
void ReadSheetPupils(const TExcelApp& app, qsizetype subjectCount, const std::function<bool()>& keepGoing,
                     const std::function<void(TPupil&&)>& onPupil);

// The sheet row of the graduate read index-th (0 = the first, in row 3).
int PupilSheetRow(int index);

} // namespace dudavavo

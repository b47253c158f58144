#pragma once

namespace dudavavo {

// The eight groups of a supplement that can be left out of a print.
struct TPrintSwitches {
    bool SeriaNumb = true;
    bool FIO = true;
    bool SchoolName = true;
    bool Profession = true;
    bool Marks = true;
    bool Qual = true;
    bool Chiefs = true;
    bool DateRegNum = true;
};

} // namespace dudavavo

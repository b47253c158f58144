#pragma once

#include "core/data/SharedData.h"
#include "core/data/Pupil.h"

#include <QStringList>

class QPainter;

namespace dudavavo {

class TBlankLayout;
class TDrawState;
class TPrintFonts;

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

// Everything one supplement is drawn from, read at the moment of drawing.
struct TComposeInput {
    const TBlankLayout& Layout;
    const TDrawState& DS;
    const TPrintFonts& Fonts;
    const TSharedData& Shared;
    const TPupil* Pupil = nullptr; // the selected graduate, or none
    bool HasPupils = false;        // the graduate list is not empty
    const QStringList& Subjects;
    const QStringList& MarkWords;
    const QStringList& MonthNames;
    TPrintSwitches Switches;
    bool AllowDopBottomRow = false; // one more row below the left page's last line
    bool AllowDopTopRow = false;    // the right page starts one row higher
};

// The data common to all graduates. Draws through the millimetre primitives
// only, so the same call serves the preview and the paper.
void ComposeSharedData(QPainter& canvas, const TComposeInput& in);
// The shared data, then the selected graduate's own items and subject table.
void ComposeSupplement(QPainter& canvas, const TComposeInput& in);

} // namespace dudavavo

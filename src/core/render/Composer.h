#pragma once

#include "core/data/PrintSwitches.h"
#include "core/data/SharedData.h"
#include "core/data/Pupil.h"

#include <QStringList>

class QPainter;

namespace dudavavo {

class TBlankLayout;
class TDrawState;
class TPrintFonts;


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

#pragma once

class QPainter;

namespace dudavavo {

class TDrawState;
class TSession;
struct TPupil;

struct TPageOptions {
    // The grey blank under the data, for a trial on plain paper (paper only: the
    // preview shows the blank on a layer of its own).
    bool WithBlank = false;
};

// The one page of a supplement: the shared data and the graduate's own items
// (only the shared data without a graduate). Preview, printer, PDF and the
// command line all draw through here, each with its own drawing state; on the
// preview the data sits in white boxes, on paper it must not hide the blank's print.
void DrawSupplementPage(QPainter& canvas, const TSession& session, const TPupil* graduate,
                        const TDrawState& ds, const TPageOptions& options = {});

} // namespace dudavavo

#pragma once

namespace dudavavo {

// A value copy of one layout line; drawing code may move the copy row by row
// without touching the layout.
struct TLineGeometry {
    int FXmm = 0;      // left end, whole mm from the paper's left edge
    int FLmm = 0;      // length, whole mm
    double FYmm = 0.0; // mm from the paper's top edge
};

} // namespace dudavavo

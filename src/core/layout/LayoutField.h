#pragma once

#include <QString>

namespace dudavavo {

// One layout field: the text a user can type for one value in the layout
// dialog. ApplySettings reads it; a text that is not a number gives Fallback.
struct TLayoutField {
    enum class Kind { Integer, Decimal };

    QString Name; // the dialog's edit control, e.g. "edSeriaX"
    Kind FieldKind = Kind::Integer;
    QString Initial; // the text at start
    double Fallback = 0.0;
    QString Text;

    int IntValue() const;
    double FloatValue() const;
};

} // namespace dudavavo

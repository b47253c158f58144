/*
 * Turns a field's typed text into a number, giving Fallback when the text is not one.
 */
#include "core/layout/LayoutField.h"

#include "core/base/TextUtils.h"

namespace dudavavo {

int TLayoutField::IntValue() const
{
    return StrToIntDef(Text, static_cast<int>(Fallback));
}

double TLayoutField::FloatValue() const
{
    return StrToFloatAnySep(Text, Fallback);
}

} // namespace dudavavo

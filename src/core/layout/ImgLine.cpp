/*
 * Stores one line's position and length, calls OnChanged from the setters, and copies values
 * between the line and its layout fields. A linked subclass takes its partner's field pointer at
 * construction, so both lines read one field.
 */
#include "core/layout/ImgLine.h"

#include "core/base/TextUtils.h"

namespace dudavavo {

TImgLine::TImgLine(const QString& name, TLayoutField* edX, TLayoutField* edY, int length)
    : FName(name)
{
    FedX = edX;
    FedY = edY;
    // FLmm starts at 10, so a length of 10 raises no notification here.
    SetLength(length);
}

void TImgLine::SetX(int value)
{
    FXmm = value;
    Notify(true);
}

void TImgLine::SetY(double value)
{
    if (value == FYmm) {
        return;
    }
    FYmm = value;
    Notify(true);
}

void TImgLine::SetLength(int value)
{
    if (value == FLmm) {
        return;
    }
    FLmm = value;
    Notify(false);
}

void TImgLine::Notify(bool positionChanged)
{
    if (OnChanged) {
        OnChanged(*this, positionChanged);
    }
}

void TImgLine::SetFromEdits()
{
    if (FedX) {
        SetX(FedX->IntValue());
    }
    if (FedY) {
        SetY(FedY->FloatValue());
    }
}

void TImgLine::DisplayToEdits()
{
    // A linked line never writes the field it shares with its partner.
    if (FedX && LineKind() != Kind::XLinked) {
        FedX->Text = QString::number(FXmm);
    }
    if (FedY && LineKind() != Kind::YLinked) {
        FedY->Text = FloatToStrGeneral(FYmm);
    }
}

// The partner must already have its fields set. Passing its edX makes SetFromEdits read the
// partner's X field.
TXLnkImgLine::TXLnkImgLine(const QString& name, TImgLine* assoc, TLayoutField* edY, int length)
    : TImgLine(name, assoc->edX(), edY, length)
    , FAssocIL(assoc)
{}

TYLnkImgLine::TYLnkImgLine(const QString& name, TImgLine* assoc, TLayoutField* edX, int length)
    : TImgLine(name, edX, assoc->edY(), length)
    , FAssocIL(assoc)
{}

} // namespace dudavavo

#pragma once

#include "core/layout/LayoutField.h"
#include "core/layout/LineGeometry.h"

#include <QString>

#include <functional>

namespace dudavavo {

// One layout line: where one printed item lies on the blank. X and Length are
// whole millimetres, Y may hold fractions. Values change only through the
// setters, so whatever shows the line on screen (OnChanged) follows.
class TImgLine {
public:
    enum class Kind { Free, XLinked, YLinked };

    TImgLine(const QString& name, TLayoutField* edX, TLayoutField* edY, int length);
    virtual ~TImgLine() = default;
    TImgLine(const TImgLine&) = delete;
    TImgLine& operator=(const TImgLine&) = delete;

    const QString& Name() const { return FName; }
    virtual Kind LineKind() const { return Kind::Free; }
    // The partner of a linked line; none for a free one.
    virtual TImgLine* AssocIL() const { return nullptr; }

    int X() const { return FXmm; }
    double Y() const { return FYmm; }
    int Length() const { return FLmm; }
    // X always notifies, even unchanged; Y and Length only when they change.
    void SetX(int value);
    void SetY(double value);
    void SetLength(int value);

    TLayoutField* edX() const { return FedX; }
    TLayoutField* edY() const { return FedY; }

    TLineGeometry Geometry() const { return {FXmm, FLmm, FYmm}; }

    // This line's share of ApplySettings / DisplaySettings.
    void SetFromEdits();
    void DisplayToEdits();

    // Called after a setter changed what the line shows; the bool tells whether X or Y changed.
    std::function<void(TImgLine&, bool positionChanged)> OnChanged;

protected:
    int FXmm = 10;
    int FLmm = 10;
    double FYmm = 10.0;
    TLayoutField* FedX = nullptr;
    TLayoutField* FedY = nullptr;

private:
    void Notify(bool positionChanged);

    QString FName;
};

// X comes from the partner: the line can only move vertically.
class TXLnkImgLine : public TImgLine {
public:
    TXLnkImgLine(const QString& name, TImgLine* assoc, TLayoutField* edY, int length);
    Kind LineKind() const override { return Kind::XLinked; }
    TImgLine* AssocIL() const override { return FAssocIL; }

private:
    TImgLine* FAssocIL;
};

// Y comes from the partner: the line can only move horizontally.
class TYLnkImgLine : public TImgLine {
public:
    TYLnkImgLine(const QString& name, TImgLine* assoc, TLayoutField* edX, int length);
    Kind LineKind() const override { return Kind::YLinked; }
    TImgLine* AssocIL() const override { return FAssocIL; }

private:
    TImgLine* FAssocIL;
};

} // namespace dudavavo

/*
 * Draws the silver imitation of the printed blank and the blank's own lines for trial prints.
 * Every caption and extra rule is placed relative to line geometries read from the layout, not at
 * absolute coordinates. In print mode, pen widths and caption sizes scale from 96 ppi to the
 * printer's dpi; on screen they follow only the zoom. DrawBlankImitation sets a font before each
 * group of captions, so the order of the groups decides which font each caption uses.
 */
#include "core/render/BlankImitation.h"

#include "core/layout/BlankLayout.h"
#include "core/render/DrawState.h"
#include "core/base/TextUtils.h"

#include <QPainter>

namespace dudavavo {

namespace {

// Caption size in pixels. At 600 dpi, a design height of 13 gives round(13*600/96) = round(81.25)
// = 81; on screen at zoom 1.5 it gives 19.5, which half-even rounding makes 20.
void SetCaptionFont(QPainter& canvas, const TDrawState& ds, int designHeight, bool bold, bool italic)
{
    QFont f(QStringLiteral("Times New Roman"));
    // On paper the caption keeps the size it has on a 96-ppi screen at the page scale.
    const int height = ds.PrintMode ? RoundHalfEven(designHeight * ds.PrinterDpiY / 96.0)
                                    : BlankCaptionHeight(designHeight, ds.Zoom);
    // At least 1, so that a tiny zoom never hands QFont a zero pixel size.
    f.setPixelSize(std::max(1, height));
    f.setBold(bold);
    f.setItalic(italic);
    canvas.setFont(f);
}

} // namespace

void DrawBlankLines(QPainter& canvas, const TBlankLayout& layout, const TDrawState& ds)
{
    // One 96-ppi pixel wide on paper: at 600 dpi, round(6.25) = 6 device dots. It is never thinner
    // than 1.
    canvas.setPen(QPen(QColor::fromRgb(BlankSilver),
                       ds.PrintMode ? std::max(1, RoundHalfEven(ds.PrinterDpiY / 96.0)) : 1));
    for (const auto& line : layout.ImgLines()) {
        ds.LineMm(canvas, line->Geometry());
    }
}

int BlankCaptionHeight(int designHeight, float zoom)
{
    // Half-even rounding: 12 at zoom 1.125 is 13.5, which becomes 14, and 11 at zoom 1.5 is 16.5,
    // which becomes 16.
    return RoundHalfEven(designHeight * double(zoom));
}

void DrawBlankImitation(QPainter& canvas, const TBlankLayout& layout, const TDrawState& ds)
{
    using L = TLineId;
    // Geometries are copied by value, so the rules lambda below can move its copies without
    // touching the layout.
    const auto line = [&](L id) { return layout.Line(id).Geometry(); };
    const TLineGeometry seria = line(L::SeriaLine);
    const TLineGeometry fio1 = line(L::Fio1Line);
    const TLineGeometry beginDay = line(L::BeginDayLine);
    const TLineGeometry beginMonth = line(L::BeginMonthLine);
    const TLineGeometry beginYear = line(L::BeginYearLine);
    const TLineGeometry endDay = line(L::EndDayLine);
    const TLineGeometry school1 = line(L::School1Line);
    const TLineGeometry prof1 = line(L::Profession1Line);
    const TLineGeometry prof3 = line(L::Profession3Line);
    const TLineGeometry lowerGender = line(L::LowerGenderLine);
    const TLineGeometry leftSubj = line(L::LeftFirstSubjLine);
    const TLineGeometry leftMark = line(L::LeftFirstMarkLine);
    const TLineGeometry rightSubj = line(L::RightFirstSubjLine);
    const TLineGeometry rightMark = line(L::RightFirstMarkLine);
    const TLineGeometry qual1 = line(L::Qual1Line);
    const TLineGeometry qual4 = line(L::Qual4Line);
    const TLineGeometry comissiaDay = line(L::ComissiaDayLine);
    const TLineGeometry comissiaYear = line(L::ComissiaYearLine);
    const TLineGeometry golova = line(L::GolovaLine);
    const TLineGeometry director = line(L::DirectorLine);
    const TLineGeometry year = line(L::YearLine);
    const TLineGeometry regNum = line(L::RegNumLine);
    const QColor silver = QColor::fromRgb(BlankSilver);
    // A screen pixel's width on paper, so a trial print looks like the preview.
    canvas.setPen(QPen(silver, ds.PrintMode ? std::max(1, RoundHalfEven(ds.PrinterDpiY / 96.0)) : 1));
    canvas.setBrush(Qt::white);

    SetCaptionFont(canvas, ds, 13, true, false);
    ds.TextOutAtCenter(canvas, QStringLiteral("ДОДАТОК ДО СВІДОЦТВА"), 9);
    ds.TextOutAtCenter(canvas, QStringLiteral("про присвоєння (підвищення)"), 13);
    ds.TextOutAtCenter(canvas, QStringLiteral("робітничої кваліфікації"), 17);
    // The "№" sits 1 mm past the right end of the series line.
    ds.TextOutMm(canvas, seria.FXmm + seria.FLmm + 1, QStringLiteral("№"), seria.FYmm);
    ds.TextOutMm(canvas, fio1.FXmm, QStringLiteral("навча"), beginDay.FYmm);
    ds.TextOutMm(canvas, beginDay.FXmm - 5, QStringLiteral("з"), beginDay.FYmm);
    ds.TextOutMm(canvas, beginYear.FXmm - 5, QStringLiteral("20"), beginYear.FYmm);
    // Short rules in the end-date row, under the start-date row's month and year, for the end
    // month and year.
    ds.HLineMm(canvas, beginMonth.FXmm, 28, endDay.FYmm);
    ds.HLineMm(canvas, beginYear.FXmm, 7, endDay.FYmm);
    ds.TextOutMm(canvas, endDay.FXmm - 5, QStringLiteral("по"), endDay.FYmm);
    ds.TextOutMm(canvas, beginYear.FXmm - 5, QStringLiteral("20"), endDay.FYmm);
    ds.TextOutMm(canvas, school1.FXmm, QStringLiteral("у"), school1.FYmm);
    ds.TextOutMm(canvas, fio1.FXmm, QStringLiteral("за професією"), prof1.FYmm);
    // A rule halfway between the first and third profession lines stands for the unnumbered middle
    // one.
    ds.HLineMm(canvas, fio1.FXmm, 93, (prof1.FYmm + prof3.FYmm) / 2);
    ds.TextOutCenteredOnLine(canvas, leftSubj, QStringLiteral("назва предмета"), leftSubj.FYmm - 7);
    ds.TextOutCenteredOnLine(canvas, leftMark, QStringLiteral("оцінка"), leftMark.FYmm - 7);

    SetCaptionFont(canvas, ds, 12, true, false);
    ds.TextOutMm(canvas, fio1.FXmm, QStringLiteral("і під час навчання опанува"), lowerGender.FYmm);
    ds.TextOutMm(canvas, lowerGender.FXmm + 6, QStringLiteral("такі предмети (навчальні курси):"),
                 lowerGender.FYmm);

    SetCaptionFont(canvas, ds, 11, false, false);
    ds.TextOutCenteredOnLine(canvas, leftSubj, QStringLiteral("(навчального курсу)"), leftSubj.FYmm - 4);
    ds.TextOutCenteredOnLine(canvas, leftMark, QStringLiteral("(навчальний час)"), leftMark.FYmm - 4);

    // Rules between subject rows: 8 rows on the left page, 9 on the right; the
    // first and last rows are guide lines themselves.
    const auto rules = [&](TLineGeometry subj, TLineGeometry mark, double lastY, int rows) {
        // The copies move down a step at a time, as the composer's rows do.
        const double step = (lastY - subj.FYmm) / (rows - 1);
        for (int k = 1; k <= rows - 2; ++k) {
            subj.FYmm += step;
            mark.FYmm += step;
            ds.LineMm(canvas, subj);
            ds.LineMm(canvas, mark);
        }
        // Only the subject column has a layout line at lastY, so the mark column needs its own
        // last rule.
        mark.FYmm += step;
        ds.LineMm(canvas, mark);
    };
    rules(leftSubj, leftMark, layout.Line(L::LeftLastLine).Y(), 8);
    rules(rightSubj, rightMark, layout.Line(L::RightLastLine).Y(), 9);

    SetCaptionFont(canvas, ds, 13, true, false);
    // q is one row pitch of the qualification block, a third of the Qual1-to-Qual4 span; for
    // example, 30 mm apart gives q = 10. The commission and signature captions are stacked by it.
    const double q = (qual4.FYmm - qual1.FYmm) / 3;
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("Рішенням державної кваліфікаційної комісії"),
                 comissiaDay.FYmm - q);
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("від"), comissiaDay.FYmm);
    ds.TextOutMm(canvas, comissiaYear.FXmm - 5, QStringLiteral("20"), comissiaYear.FYmm);
    ds.TextOutMm(canvas, comissiaYear.FXmm + 10, QStringLiteral("р. йому (їй)"), comissiaYear.FYmm);
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("присвоєно кваліфікацію"), qual1.FYmm);
    // Two rules fill the gap between the qualification lines, one and two pitches from Qual4Line.
    ds.HLineMm(canvas, qual4.FXmm, qual4.FLmm, qual4.FYmm - q);
    ds.HLineMm(canvas, qual4.FXmm, qual4.FLmm, qual4.FYmm - 2 * q);

    // The signature captions are set in bold italic, and the next group goes back to upright bold.
    SetCaptionFont(canvas, ds, 13, true, true);
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("Голова державної"), golova.FYmm - q);
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("кваліфікаційної комісії"), golova.FYmm);
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("Керівник"), director.FYmm - 2 * q);
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("(навчального закладу"), director.FYmm - q);
    ds.TextOutMm(canvas, qual4.FXmm, QStringLiteral("підприємства, організації)"), director.FYmm);

    SetCaptionFont(canvas, ds, 13, true, false);
    ds.TextOutMm(canvas, year.FXmm - 5, QStringLiteral("20"), year.FYmm);
    ds.TextOutMm(canvas, year.FXmm + year.FLmm + 1, QStringLiteral("р."), year.FYmm);
    ds.TextOutMm(canvas, regNum.FXmm - 35, QStringLiteral("Реєстраційний номер"), regNum.FYmm);
}

} // namespace dudavavo

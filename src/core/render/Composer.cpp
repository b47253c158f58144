/*
 * Draws one supplement's data onto a painter through TDrawState's millimetre primitives, at
 * positions taken from the blank layout's lines. ComposeSupplement first runs ComposeSharedData
 * for the items common to all graduates, then, if a graduate is selected, draws that graduate's
 * series and number, name, gender endings and subject table. Each group is drawn only when its
 * print switch is on. Every group selects its font first with SelectPrintFont, which also sets the
 * pen to the font's colour, so a group's output depends on the font state left by the calls before
 * it.
 */
#include "core/render/Composer.h"

#include "core/layout/BlankLayout.h"
#include "core/render/DrawState.h"
#include "core/data/PrintFonts.h"
#include "core/base/TextUtils.h"
#include "core/render/Wording.h"

#include <QPainter>

namespace dudavavo {

namespace {

using L = TLineId;

// A date in three pieces: the day centred over its line, the month 2 mm and the
// year 1 mm right of the start of theirs.
void DrawDate(QPainter& canvas, const TComposeInput& in, const QDate& date, const TLineGeometry& day,
              const TLineGeometry& month, double monthY, const TLineGeometry& year, double yearY)
{
    // The month and year get their own Y so a caller can put them on the day's row rather than on
    // their own lines; the day alone is centred over the whole length of its line.
    const TDatePieces p = DatePieces(date, in.MonthNames);
    in.DS.TextOutOverLine(canvas, day, p.Day);
    in.DS.TextOutMm(canvas, month.FXmm + 2, p.Month, monthY);
    in.DS.TextOutMm(canvas, year.FXmm + 1, p.Year, yearY);
}

// 11 pt bold in the given face and the canvas's colour, zoomed on the preview.
void SetElevenPointBold(QPainter& canvas, const TDrawState& ds, const QString& face)
{
    TDtkFont f;
    f.Name = face;
    f.Size = 11;
    f.Bold = true;
    f.Italic = false;
    // SelectPrintFont replaces the pen with the font's colour, so the colour is saved first and
    // restored afterwards; the caller decides the colour by the pen it has set.
    const QColor color = canvas.pen().color();
    SelectPrintFont(canvas, f, ds);
    canvas.setPen(color);
}

// Lays out subject names and their mark words in rows across the blank's left page and then its
// right page, keeping subjects and marks paired by index.
void SubjectTable(QPainter& canvas, const TComposeInput& in, const TPupil& g)
{
    // A graduate with no subjects gets no table, even when marks are present.
    if (g.SubjCount == 0) {
        return;
    }
    const TBlankLayout& lay = in.Layout;
    // Only indices that have both a subject and a mark are drawn, so extra entries in the longer
    // list are ignored.
    const qsizetype count = std::min(in.Subjects.size(), g.Marks.size());
    qsizetype i = 0;

    // Draws subject i at the running row; returns the rows it took (0 when skipped).
    const auto drawSubject = [&](qsizetype index, TLineGeometry& row, const TLineGeometry& subj,
                                 const TLineGeometry& mark, double step) {
        const QString& name = in.Subjects[index];
        const QString word = MarkToWord(g.Marks[index], g.Gender, in.MarkWords);
        // A subject with an empty name, or a mark that MarkToWord turns into an empty word, takes
        // no row, but the loop still moves on to the next index.
        if (name.isEmpty() || word.isEmpty()) {
            return 0;
        }
        // A long name may split over several rows: the row advances between name rows, and the
        // mark word is drawn on the name's last row, so name and mark end on the same line.
        const QStringList rows = SplitSubjectName(name);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            in.DS.TextOutMm(canvas, subj.FXmm + 1, rows[r], row.FYmm);
            if (r + 1 < rows.size()) {
                row.FYmm += step;
            }
        }
        in.DS.TextOutMm(canvas, mark.FXmm + 1, word, row.FYmm);
        row.FYmm += step;
        return int(rows.size());
    };

    // Left page: 8 rows (9 with the extra bottom row); a subject starts only in a free row.
    {
        const TLineGeometry subj = lay.Line(L::LeftFirstSubjLine).Geometry();
        const TLineGeometry mark = lay.Line(L::LeftFirstMarkLine).Geometry();
        // Eight rows fit from the first line to the last, so there are seven gaps: for example, a
        // first line at 100 mm and a last at 135 mm give a step of 5 mm.
        const double step = (lay.Line(L::LeftLastLine).Y() - subj.FYmm) / 7;
        TLineGeometry row = subj;
        // The budget counts rows, not subjects. A two-row name takes two; a subject may start with
        // one row left and run below it, after which the budget is zero or less and the loop stops
        // with i at the first undrawn subject.
        int budget = in.AllowDopBottomRow ? 9 : 8;
        for (; i < count && budget > 0; ++i) {
            budget -= drawSubject(i, row, subj, mark, step);
        }
    }
    // Right page: everything that is left, running on below its last line if need be.
    {
        const TLineGeometry subj = lay.Line(L::RightFirstSubjLine).Geometry();
        const TLineGeometry mark = lay.Line(L::RightFirstMarkLine).Geometry();
        // The right page has nine rows from its first line to its last (eight gaps), and anything
        // beyond them keeps stepping down past the last line.
        const double step = (lay.Line(L::RightLastLine).Y() - subj.FYmm) / 8;
        TLineGeometry row = subj;
        if (in.AllowDopTopRow) {
            // Starting one step above the first line gives the right page an extra row at its top.
            row.FYmm -= step;
        }
        for (; i < count; ++i) {
            drawSubject(i, row, subj, mark, step);
        }
    }
}

} // namespace

void ComposeSharedData(QPainter& canvas, const TComposeInput& in)
{
    const TBlankLayout& lay = in.Layout;
    const TDrawState& ds = in.DS;
    const TSharedData& s = in.Shared;
    const auto line = [&](L id) { return lay.Line(id).Geometry(); };

    if (in.Switches.SchoolName) {
        // The study period always in the blank's own face, whatever fonts were chosen.
        canvas.setPen(Qt::black);
        SetElevenPointBold(canvas, ds, QStringLiteral("Times New Roman"));
        const TLineGeometry beginDay = line(L::BeginDayLine);
        const TLineGeometry endDay = line(L::EndDayLine);
        DrawDate(canvas, in, s.BeginDate, beginDay, line(L::BeginMonthLine), beginDay.FYmm,
                 line(L::BeginYearLine), line(L::BeginYearLine).FYmm);
        DrawDate(canvas, in, s.EndDate, endDay, line(L::BeginMonthLine), endDay.FYmm, line(L::BeginYearLine),
                 endDay.FYmm);
        SelectPrintFont(canvas, *in.Fonts.Font(TPrintFonts::School), ds);
        ds.TextOutAtCenter(canvas, s.School1, line(L::School1Line).FYmm);
        ds.TextOutAtCenter(canvas, s.School2, line(L::School2Line).FYmm);
    }
    if (in.Switches.Profession) {
        SelectPrintFont(canvas, *in.Fonts.Font(TPrintFonts::Profession), ds);
        const TLineGeometry p1 = line(L::Profession1Line);
        const TLineGeometry p3 = line(L::Profession3Line);
        ds.TextOutMm(canvas, p1.FXmm + 1, s.Profession1, p1.FYmm);
        // The second profession line has no line of its own: it sits halfway between the first and
        // third lines' Y, at the third line's X.
        ds.TextOutMm(canvas, p3.FXmm, s.Profession2, (p1.FYmm + p3.FYmm) / 2);
        ds.TextOutMm(canvas, p3.FXmm, s.Profession3, p3.FYmm);
    }
    // The font is selected whether or not the qualification is printed, because the chiefs' block
    // below changes it straight away.
    SelectPrintFont(canvas, *in.Fonts.Font(TPrintFonts::Qualification), ds);
    if (in.Switches.Qual) {
        const TLineGeometry comissiaYear = line(L::ComissiaYearLine);
        DrawDate(canvas, in, s.ComissiaDate, line(L::ComissiaDayLine), line(L::ComissiaMonthLine),
                 line(L::ComissiaMonthLine).FYmm, comissiaYear, comissiaYear.FYmm);
        const TLineGeometry q1 = line(L::Qual1Line);
        const TLineGeometry q4 = line(L::Qual4Line);
        const double q = (q4.FYmm - q1.FYmm) / 3;
        const auto qualLine = [&](int k) {
            // Qualification lines that are missing from the list print as empty text, so a short
            // list leaves its trailing lines blank.
            return k < s.Qualification.size() ? s.Qualification[k] : QString();
        };
        ds.TextOutMm(canvas, q1.FXmm + 1, qualLine(0), q1.FYmm);
        for (int k = 1; k <= 4; ++k) {
            ds.TextOutMm(canvas, q4.FXmm + 1, qualLine(k), q1.FYmm + k * q);
        }
    }
    SelectPrintFont(canvas, *in.Fonts.Font(TPrintFonts::Chiefs), ds);
    if (in.Switches.Chiefs) {
        ds.TextOutMm(canvas, line(L::GolovaLine).FXmm + 1, s.Golova, line(L::GolovaLine).FYmm);
        ds.TextOutMm(canvas, line(L::DirectorLine).FXmm + 1, s.Director, line(L::DirectorLine).FYmm);
    }
    if (in.Switches.DateRegNum) {
        // The registration number belongs to a graduate, so it is drawn only when one is selected;
        // the issue date is drawn in any case.
        if (in.HasPupils && in.Pupil) {
            ds.TextOutMm(canvas, line(L::RegNumLine).FXmm + 1, in.Pupil->RegNum, line(L::RegNumLine).FYmm);
        }
        const TLineGeometry year = line(L::YearLine);
        DrawDate(canvas, in, s.IssueDate, line(L::DayLine), line(L::MonthLine), line(L::MonthLine).FYmm, year,
                 year.FYmm);
    }
}

void ComposeSupplement(QPainter& canvas, const TComposeInput& in)
{
    ComposeSharedData(canvas, in);
    // Without a selected graduate only the shared data is on the page.
    if (!in.HasPupils || !in.Pupil) {
        return;
    }
    const TPupil& g = *in.Pupil;
    const TBlankLayout& lay = in.Layout;
    const TDrawState& ds = in.DS;
    if (in.Switches.SeriaNumb) {
        SelectPrintFont(canvas, *in.Fonts.Font(TPrintFonts::SeriaNumb), ds);
        ds.TextOutMm(canvas, lay.Line(L::SeriaLine).X() + 1, g.Seria, lay.Line(L::SeriaLine).Y());
        ds.TextOutMm(canvas, lay.Line(L::NumberLine).X() + 3, g.Number, lay.Line(L::NumberLine).Y());
    }
    const TDtkFont& fio = *in.Fonts.Font(TPrintFonts::FIO);
    // The name's font is selected even when the name is switched off, and its face is reused for
    // the gender endings below.
    SelectPrintFont(canvas, fio, ds);
    if (in.Switches.FIO) {
        const TFioLines lines = SplitFio(g.FIO);
        ds.TextOutAtCenter(canvas, lines.First, lay.Line(L::Fio1Line).Y());
        ds.TextOutAtCenter(canvas, lines.Second, lay.Line(L::Fio2Line).Y());
        // The endings complete the blank's printed verbs: 11 pt bold in the name's face and colour.
        SetElevenPointBold(canvas, ds, fio.Name);
        const TGenderEndings endings = GenderEndings(g.Gender);
        ds.TextOutMm(canvas, lay.Line(L::TopGenderLine).X(), endings.AfterNavcha,
                     lay.Line(L::TopGenderLine).Y());
        ds.TextOutMm(canvas, lay.Line(L::LowerGenderLine).X(), endings.AfterOpanuva,
                     lay.Line(L::LowerGenderLine).Y());
    }
    if (in.Switches.Marks) {
        SelectPrintFont(canvas, *in.Fonts.Font(TPrintFonts::SubjMark), ds);
        SubjectTable(canvas, in, g);
    }
}

} // namespace dudavavo

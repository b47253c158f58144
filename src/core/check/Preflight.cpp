/*
 * Checks a session's data before printing for what would print wrong or be left out. It looks for
 * texts wider than their room on the blank, missing or unknown marks, subjects running below the
 * table, missing or duplicate document numbers, numbers shorter than the group's usual length, an
 * unknown gender, and missing or out-of-order dates. A TChecker holds the session, its layout and
 * its print switches: Shared() checks the data every graduate prints, and Pupil(index) checks one
 * graduate's own. Widths come from a TTextMeter using the font metrics of a 600 dpi PDF writer,
 * and the checker also caches subject rows, mark words and the group's numbers, so one checker can
 * serve a whole group. CheckSession, CheckPupil and OverflowsOf each build a fresh checker, and
 * OverflowsOf keeps only TooWide problems.
 */
#include "core/check/Preflight.h"

#include "core/data/Session.h"
#include "core/import/EvaluationSheet.h"
#include "core/render/Wording.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPdfWriter>

#include <algorithm>
#include <map>

namespace dudavavo {

namespace {

using L = TLineId;

constexpr int MeasureDpi = 600; // the PDF's resolution: texts are measured as they are laid out there

QString Mm(double mm)
{
    // Always a comma with one decimal, whatever the locale: 3.14 gives "3,1".
    return QString::number(mm, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Widths and heights of texts in millimetres, in a print font at its point size. Subject
// names and mark words repeat on every graduate: each is measured once per font.
class TTextMeter {
public:
    // The writer draws into an in-memory QBuffer, so measuring creates no file on disk.
    TTextMeter()
        : m_writer(&m_buffer)
    {
        // Set before any metrics are made, because QFontMetricsF bound to this writer then reports
        // its sizes in 600 dpi device units.
        m_writer.setResolution(MeasureDpi);
    }

    // The font must stay alive and unchanged while the meter is used.
    QSizeF Size(const TDtkFont& font, const QString& text)
    {
        // Entries are keyed by the font object's address, so two TDtkFont objects with equal
        // settings each get their own entry.
        auto cache = m_fonts.find(&font);
        if (cache == m_fonts.end()) {
            // The metrics are built once per font, with the writer as their paint device.
            cache = m_fonts.emplace(&font, TFontCache{QFontMetricsF(font.ToQFont(), &m_writer), {}}).first;
        }
        TFontCache& c = cache->second;
        const auto known = c.Sizes.constFind(text);
        if (known != c.Sizes.constEnd()) {
            return *known;
        }
        // Device units to millimetres: 600 units at 600 dpi are 25.4 mm.
        const double toMm = 25.4 / MeasureDpi;
        // Height is ascent plus descent, without the leading. An advance of 1200 units gives 50.8
        // mm.
        const QSizeF size(c.Metrics.horizontalAdvance(text) * toMm, (c.Metrics.ascent() + c.Metrics.descent()) * toMm);
        c.Sizes.insert(text, size);
        return size;
    }

private:
    struct TFontCache {
        QFontMetricsF Metrics;
        QHash<QString, QSizeF> Sizes;
    };
    QBuffer m_buffer;
    QPdfWriter m_writer;
    std::map<const TDtkFont*, TFontCache> m_fonts;
};

// A mark is known when it equals, ignoring case, the part of some entry before its first '='. For
// an entry without '=', indexOf gives -1 and left(-1) yields the whole entry, so the whole entry
// is compared.
bool IsKnownMark(const QString& mark, const QStringList& markWords)
{
    for (const QString& entry : markWords) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (QStringView(entry).left(eq).compare(mark, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The length most values of the group have; 0 when there are fewer than two.
int UsualLength(const TPupils& pupils, QString TPupil::*field)
{
    // Counts values by length. Empty values are not counted, so they neither vote nor make up the
    // two values needed.
    std::map<qsizetype, int> lengths;
    int values = 0;
    for (const TPupil& p : pupils) {
        const QString& v = p.*field;
        if (!v.isEmpty()) {
            ++lengths[v.size()];
            ++values;
        }
    }
    if (values < 2) {
        return 0;
    }
    qsizetype best = 0;
    int bestCount = 0;
    // The map runs in ascending length, and an equal count replaces the best, so ties go to the
    // longer length. For lengths 4, 5, 5, 6, 6 the counts are {4:1, 5:2, 6:2}, and the result is
    // 6.
    for (const auto& [length, n] : lengths) {
        if (n > bestCount || (n == bestCount && length > best)) {
            best = length;
            bestCount = n;
        }
    }
    // A result of 0 turns the short-value check off for this field.
    return int(best);
}

// The caches are filled on first use and never cleared, so a checker must not be used after its
// session changes. The session must also outlive the checker, which keeps references into it.
class TChecker {
public:
    // Texts only: what the preview outlines, without the whole group's numbers gathered per redraw.
    bool OverflowOnly = false;

    explicit TChecker(const TSession& session)
        : s(session)
        , lay(session.BlankLayout)
        , sw(session.PrintSwitches)
    {
    }

    TProblems Shared();
    TProblems Pupil(int index);

private:
    // A text whose left edge is at xMm, with room up to rightMm.
    void Fits(TProblems& out, const TDtkFont& font, const QString& text, double xMm, double rightMm, double yMm,
              const QString& place)
    {
        // An empty text prints nothing, so it is never reported.
        if (text.isEmpty()) {
            return;
        }
        const QSizeF size = meter.Size(font, text);
        // How far the right end passes the room. The 0.05 mm margin ignores rounding: x 20, width
        // 85.3 and right edge 105 give an overshoot of 0.3, shown as "0,3".
        const double over = xMm + size.width() - rightMm;
        if (over > 0.05) {
            // The area rises by the text's height from yMm, so yMm is taken as the line the text
            // stands on.
            out.push_back({TProblemKind::TooWide,
                           QStringLiteral("«%1» не вміщується в %2: ширше на %3 мм").arg(text, place, Mm(over)),
                           QRectF(xMm, yMm - size.height(), size.width(), size.height())});
        }
    }
    // A text centred on the page's centre, with room along the line.
    void FitsCentred(TProblems& out, const TDtkFont& font, const QString& text, L line, const QString& place)
    {
        if (text.isEmpty()) {
            return;
        }
        const TImgLine& l = lay.Line(line);
        const QSizeF size = meter.Size(font, text);
        const double left = lay.CenterXmm() - size.width() / 2;
        // The larger overshoot on either side. With the centre at 105 and a width of 120, left is
        // 45; a line from 50 with length 110 ends at 160, so both sides give 5.
        const double over = std::max(l.X() - left, left + size.width() - (l.X() + l.Length()));
        if (over > 0.05) {
            out.push_back({TProblemKind::TooWide,
                           QStringLiteral("«%1» не вміщується в %2: виходить за рядок на %3 мм")
                               .arg(text, place, Mm(over)),
                           QRectF(left, l.Y() - size.height(), size.width(), size.height())});
        }
    }
    const TDtkFont& Font(int tag) const { return *s.PrintFonts.Font(tag); }
    void Subjects(TProblems& out, const TPupil& g);
    // The same subjects and marks come back on every graduate: worked out once each.
    const QString& ShownName(qsizetype subject)
    {
        // subject must be a valid index into s.Subjects, since the vectors are filled in the same
        // order.
        PrepareSubjects();
        return m_shownNames[size_t(subject)];
    }
    const QStringList& SubjectRows(qsizetype subject)
    {
        PrepareSubjects();
        return m_subjectRows[size_t(subject)];
    }
    void PrepareSubjects()
    {
        // The vectors start empty, so the first call fills them with one entry per subject.
        if (m_subjectRows.size() == size_t(s.Subjects.size())) {
            return;
        }
        for (const QString& name : s.Subjects) {
            m_subjectRows.push_back(SplitSubjectName(name));
            // The raw name, with any '*', goes to SplitSubjectName for the row split. Messages
            // show the name with each '*' turned into a space.
            m_shownNames.push_back(QString(name).replace(QLatin1Char('*'), QLatin1Char(' ')));
        }
    }
    bool KnownMark(const QString& mark)
    {
        auto known = m_knownMarks.constFind(mark);
        if (known == m_knownMarks.constEnd()) {
            // Memoised per exact mark string: "Добре" and "добре" get separate entries, even
            // though IsKnownMark ignores case.
            known = m_knownMarks.insert(mark, IsKnownMark(mark, s.MarkWords));
        }
        return *known;
    }
    const QString& Word(const QString& mark, const QString& gender)
    {
        // MarkToWord takes the gender, so words are cached in two tables. Any gender that IsFemale
        // rejects, including an empty one, shares table 0.
        QHash<QString, QString>& words = m_words[IsFemale(gender) ? 1 : 0];
        auto word = words.find(mark);
        if (word == words.end()) {
            word = words.insert(mark, MarkToWord(mark, gender, s.MarkWords));
        }
        return *word;
    }
    void GroupChecks(TProblems& out, int index);

    const TSession& s;
    const TBlankLayout& lay;
    const TPrintSwitches& sw;
    TTextMeter meter;
    std::vector<QStringList> m_subjectRows;
    std::vector<QString> m_shownNames;
    QHash<QString, bool> m_knownMarks;
    QHash<QString, QString> m_words[2]; // by mark, for men and for women
    // Set on the first GroupChecks, which runs only when OverflowOnly is off.
    bool m_groupKnown = false;
    QHash<QString, QList<int>> m_numbers; // series and number -> the graduates that have them
    // Usual lengths of Number and RegNum over the group; 0 means there are too few values to
    // judge.
    int m_usualNumber = 0;
    int m_usualRegNum = 0;
};

TProblems TChecker::Shared()
{
    TProblems out;
    const TSharedData& d = s.SharedData;
    if (sw.SchoolName) {
        const TDtkFont& school = Font(TPrintFonts::School);
        FitsCentred(out, school, d.School1, L::School1Line, QStringLiteral("перший рядок назви закладу"));
        FitsCentred(out, school, d.School2, L::School2Line, QStringLiteral("другий рядок назви закладу"));
    }
    if (sw.Profession) {
        const TDtkFont& f = Font(TPrintFonts::Profession);
        const TImgLine& p1 = lay.Line(L::Profession1Line);
        const TImgLine& p3 = lay.Line(L::Profession3Line);
        const QString place = QStringLiteral("рядок професії");
        Fits(out, f, d.Profession1, p1.X() + 1, p1.X() + p1.Length(), p1.Y(), place);
        Fits(out, f, d.Profession2, p3.X(), p3.X() + p3.Length(), (p1.Y() + p3.Y()) / 2, place);
        Fits(out, f, d.Profession3, p3.X(), p3.X() + p3.Length(), p3.Y(), place);
    }
    if (sw.Qual) {
        const TDtkFont& f = Font(TPrintFonts::Qualification);
        const TImgLine& q1 = lay.Line(L::Qual1Line);
        const TImgLine& q4 = lay.Line(L::Qual4Line);
        const double step = (q4.Y() - q1.Y()) / 3;
        const QString place = QStringLiteral("рядок кваліфікації");
        for (int k = 0; k < std::min<qsizetype>(5, d.Qualification.size()); ++k) {
            const TImgLine& line = k == 0 ? q1 : q4;
            Fits(out, f, d.Qualification[k], line.X() + 1, line.X() + line.Length(), q1.Y() + k * step, place);
        }
    }
    // Dates of the groups that print them.
    const auto missing = [&](const QDate& date, const QString& what) {
        if (!date.isValid()) {
            out.push_back({TProblemKind::DateMissing, QStringLiteral("Не вказано дату %1").arg(what), {}});
        }
    };
    // The start and end dates are checked under the school-name switch, not under a switch of
    // their own.
    if (sw.SchoolName) {
        missing(d.BeginDate, QStringLiteral("початку навчання"));
        missing(d.EndDate, QStringLiteral("закінчення навчання"));
        // Order is compared only when both dates are valid, so a missing date is reported once, as
        // missing.
        if (d.BeginDate.isValid() && d.EndDate.isValid() && d.EndDate < d.BeginDate) {
            out.push_back({TProblemKind::DatesOutOfOrder,
                           QStringLiteral("Дата закінчення навчання (%1) раніша за дату початку (%2)")
                               .arg(d.EndDate.toString(QStringLiteral("dd.MM.yyyy")),
                                    d.BeginDate.toString(QStringLiteral("dd.MM.yyyy"))),
                           {}});
        }
    }
    if (sw.Qual) {
        missing(d.ComissiaDate, QStringLiteral("рішення кваліфікаційної комісії"));
    }
    if (sw.DateRegNum) {
        missing(d.IssueDate, QStringLiteral("видачі документа"));
    }
    // Commission after issue counts only when both the qualification and the issue groups print.
    if (sw.Qual && sw.DateRegNum && d.ComissiaDate.isValid() && d.IssueDate.isValid() &&
        d.ComissiaDate > d.IssueDate) {
        out.push_back({TProblemKind::DatesOutOfOrder,
                       QStringLiteral("Дата рішення комісії (%1) пізніша за дату видачі (%2)")
                           .arg(d.ComissiaDate.toString(QStringLiteral("dd.MM.yyyy")),
                                d.IssueDate.toString(QStringLiteral("dd.MM.yyyy"))),
                       {}});
    }
    return out;
}

// The table as the composer fills it: the left page's rows (a subject starts only in a
// free row), then the right page's, running on below its last line.
void TChecker::Subjects(TProblems& out, const TPupil& g)
{
    const TDtkFont& f = Font(TPrintFonts::SubjMark);
    const TImgLine& lSubj = lay.Line(L::LeftFirstSubjLine);
    const TImgLine& lMark = lay.Line(L::LeftFirstMarkLine);
    const TImgLine& rSubj = lay.Line(L::RightFirstSubjLine);
    const TImgLine& rMark = lay.Line(L::RightFirstMarkLine);
    // The left table's first and last lines span 8 rows, so the step is a seventh of the distance;
    // the right spans 9 rows, an eighth. A left table from 100 to 135 gives 5 mm rows.
    const double lStep = (lay.Line(L::LeftLastLine).Y() - lSubj.Y()) / 7;
    const double rStep = (lay.Line(L::RightLastLine).Y() - rSubj.Y()) / 8;
    // Free rows left on the left page; the extra bottom row adds one.
    int leftBudget = s.AllowDopBottomRow ? 9 : 8;
    // Rows in the right table; the extra top row makes 10.
    const int rightRows = s.AllowDopTopRow ? 10 : 9;
    int leftRow = 0;
    int rightRow = 0;
    QStringList outside;
    // Only positions that have both a subject name and a mark slot; extras on either side are
    // skipped.
    const qsizetype count = std::min(s.Subjects.size(), g.Marks.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& name = s.Subjects[i];
        const QString& mark = g.Marks[i];
        if (name.isEmpty()) {
            continue;
        }
        const QString& shownName = ShownName(i);
        if (mark.isEmpty()) {
            out.push_back({TProblemKind::MissingMark,
                           QStringLiteral("Немає оцінки з предмета «%1»: предмет не надрукується").arg(shownName),
                           {}});
            continue;
        }
        if (!KnownMark(mark)) {
            out.push_back({TProblemKind::UnknownMark,
                           QStringLiteral("Оцінка «%1» з предмета «%2» — не число від 1 до 12 і не слово "
                                          "словника: надрукується як є")
                               .arg(mark, shownName),
                           {}});
        }
        const QStringList& rows = SubjectRows(i);
        const QString& word = Word(mark, g.Gender);
        // A subject goes left while any free row remains, even when it needs more rows than are
        // left.
        const bool left = leftBudget > 0;
        const TImgLine& subj = left ? lSubj : rSubj;
        const TImgLine& markLine = left ? lMark : rMark;
        const double step = left ? lStep : rStep;
        int& row = left ? leftRow : rightRow;
        // With the extra top row, the right table starts one step above its first subject line.
        const double firstY = left ? subj.Y() : subj.Y() - (s.AllowDopTopRow ? step : 0);
        // Subject names up to the mark column; marks up to the next page's table or the paper's edge.
        const double nameRoom = markLine.X();
        // A left-page mark may reach the right page's subject column, and a right-page mark may
        // reach the paper's edge.
        const double markRoom = left ? rSubj.X() : lay.PageWidth();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            Fits(out, f, rows[r], subj.X() + 1, nameRoom, firstY + (row + r) * step,
                 QStringLiteral("стовпчик назв предметів"));
        }
        // The mark word stands on the subject's last row.
        const int lastRow = row + int(rows.size()) - 1;
        Fits(out, f, word, markLine.X() + 1, markRoom, firstY + lastRow * step,
             QStringLiteral("стовпчик оцінок"));
        if (left) {
            // With 1 free row and a 2-row subject, that subject runs below the table. The budget
            // then drops to -1, so later subjects go right.
            if (int(rows.size()) > leftBudget) {
                outside << shownName; // starts in the last free row and runs below it
            }
            leftBudget -= int(rows.size());
        } else if (lastRow >= rightRows) {
            outside << shownName;
        }
        row += int(rows.size());
    }
    // A single problem names every subject that runs below the table.
    if (!outside.isEmpty()) {
        out.push_back({TProblemKind::SubjectsDoNotFit,
                       QStringLiteral("Не вміщуються в таблицю бланка й надрукуються нижче за неї: «%1» "
                                      "(увімкніть додаткові рядки або скоротіть назви)")
                           .arg(outside.join(QStringLiteral("», «"))),
                       {}});
    }
}

void TChecker::GroupChecks(TProblems& out, int index)
{
    // The group's numbers and usual lengths, gathered once for all its graduates.
    if (!m_groupKnown) {
        // Set first, so the whole group is scanned once per checker.
        m_groupKnown = true;
        for (size_t k = 0; k < s.Pupils.size(); ++k) {
            const TPupil& p = s.Pupils[k];
            if (!p.Seria.isEmpty() && !p.Number.isEmpty()) {
                // A newline joins series and number, which keeps "AB" with "12" apart from "A"
                // with "B12".
                m_numbers[p.Seria + QLatin1Char('\n') + p.Number].push_back(int(k));
            }
        }
        m_usualNumber = UsualLength(s.Pupils, &TPupil::Number);
        m_usualRegNum = UsualLength(s.Pupils, &TPupil::RegNum);
    }
    const TPupil& g = s.Pupils[size_t(index)];
    if (sw.SeriaNumb && !g.Seria.isEmpty() && !g.Number.isEmpty()) {
        // Only the first other graduate with the same pair is reported. The graduate's own index
        // is skipped.
        for (const int k : m_numbers.value(g.Seria + QLatin1Char('\n') + g.Number)) {
            if (k != index) {
                out.push_back({TProblemKind::DuplicateNumber,
                               QStringLiteral("Серія й номер %1 %2 ті самі, що в «%3» (рядок %4)")
                                   .arg(g.Seria, g.Number, s.Pupils[size_t(k)].FIO)
                                   .arg(PupilSheetRow(k)),
                               {}});
                break;
            }
        }
    }
    // Only values shorter than the usual length are flagged, never longer ones; a usual length of
    // 0 skips the check.
    const auto shortValue = [&](const QString& v, int usual, TProblemKind kind, const QString& what) {
        if (!v.isEmpty() && usual > 0 && v.size() < usual) {
            out.push_back({kind,
                           QStringLiteral("%1 «%2» коротший за інші в групі (%3 знаків): чи не загубилися нулі "
                                          "на початку? У шаблоні стовпчик має бути текстовим")
                               .arg(what, v)
                               .arg(usual),
                           {}});
        }
    };
    if (sw.SeriaNumb) {
        shortValue(g.Number, m_usualNumber, TProblemKind::ShortNumber, QStringLiteral("Номер"));
    }
    if (sw.DateRegNum) {
        shortValue(g.RegNum, m_usualRegNum, TProblemKind::ShortRegNum, QStringLiteral("Реєстраційний номер"));
    }
}

TProblems TChecker::Pupil(int index)
{
    TProblems out;
    const TPupil& g = s.Pupils[size_t(index)];
    if (sw.SeriaNumb) {
        // Blank-only cells count as missing here. The group checks compare the untrimmed values.
        if (g.Seria.trimmed().isEmpty()) {
            out.push_back({TProblemKind::MissingSeria, QStringLiteral("Не вказано серію документа"), {}});
        }
        if (g.Number.trimmed().isEmpty()) {
            out.push_back({TProblemKind::MissingNumber, QStringLiteral("Не вказано номер документа"), {}});
        }
    }
    if (sw.DateRegNum && g.RegNum.trimmed().isEmpty()) {
        out.push_back({TProblemKind::MissingRegNum, QStringLiteral("Не вказано реєстраційний номер"), {}});
    }
    // Skipped for the preview, so a redraw does not scan the whole group.
    if (!OverflowOnly) {
        GroupChecks(out, index);
    }
    // Gender is checked under every switch setting, since mark words and endings depend on it.
    if (g.Gender.isEmpty()) {
        out.push_back({TProblemKind::UnknownGender,
                       QStringLiteral("Не вказано стать (стовпчик C: «ч» або «ж»): закінчення слів будуть "
                                      "чоловічого роду"),
                       {}});
    } else if (g.Gender.compare(QStringLiteral("ч"), Qt::CaseInsensitive) != 0 &&
               g.Gender.compare(QStringLiteral("ж"), Qt::CaseInsensitive) != 0) {
        out.push_back({TProblemKind::UnknownGender,
                       QStringLiteral("Невідома стать «%1» (має бути «ч» або «ж»): закінчення слів будуть "
                                      "чоловічого роду")
                           .arg(g.Gender),
                       {}});
    }
    if (sw.FIO) {
        // SplitFio gives two lines, each centred on its own layout line.
        const TFioLines lines = SplitFio(g.FIO);
        const TDtkFont& f = Font(TPrintFonts::FIO);
        FitsCentred(out, f, lines.First, L::Fio1Line, QStringLiteral("рядок прізвища"));
        FitsCentred(out, f, lines.Second, L::Fio2Line, QStringLiteral("рядок імені та по батькові"));
    }
    if (sw.Marks) {
        Subjects(out, g);
    }
    return out;
}

} // namespace

TProblems TPreflightReport::ProblemsOf(int index) const
{
    TProblems all = Shared;
    // An index out of range returns the shared problems alone.
    if (index >= 0 && size_t(index) < Pupils.size()) {
        all.insert(all.end(), Pupils[size_t(index)].begin(), Pupils[size_t(index)].end());
    }
    return all;
}

int TPreflightReport::PupilsWithProblems() const
{
    // Shared problems print on every graduate, so every graduate counts as having problems.
    if (!Shared.empty()) {
        return int(Pupils.size());
    }
    int n = 0;
    for (const TProblems& p : Pupils) {
        n += p.empty() ? 0 : 1;
    }
    return n;
}

TPreflightReport CheckSession(const TSession& session)
{
    // One checker for the whole loop, so its measurements and group data are shared by all
    // graduates; Shared runs first.
    TChecker checker(session);
    TPreflightReport report;
    report.Shared = checker.Shared();
    report.Pupils.reserve(session.Pupils.size());
    for (int i = 0; i < int(session.Pupils.size()); ++i) {
        report.Pupils.push_back(checker.Pupil(i));
    }
    return report;
}

TProblems CheckPupil(const TSession& session, int index)
{
    // A fresh checker, so the group scan still covers every graduate even when only one is
    // checked.
    TChecker checker(session);
    TProblems all = checker.Shared();
    if (index >= 0 && size_t(index) < session.Pupils.size()) {
        const TProblems own = checker.Pupil(index);
        all.insert(all.end(), own.begin(), own.end());
    }
    return all;
}

TProblems OverflowsOf(const TSession& session, int index)
{
    TChecker checker(session);
    // Set before Pupil, so the group checks are skipped. The other checks still run, and the
    // filter below drops what they find.
    checker.OverflowOnly = true;
    TProblems all = checker.Shared();
    if (index >= 0 && size_t(index) < session.Pupils.size()) {
        const TProblems own = checker.Pupil(index);
        all.insert(all.end(), own.begin(), own.end());
    }
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const TProblem& p) { return p.Kind != TProblemKind::TooWide; }),
              all.end());
    return all;
}

QStringList ReportLines(const TSession& session, const TPreflightReport& report)
{
    QStringList lines;
    for (const TProblem& p : report.Shared) {
        lines << QStringLiteral("Спільні дані: %1").arg(p.Text);
    }
    // Report entries are matched to session.Pupils by index, so the report must come from this
    // same session.
    for (size_t i = 0; i < report.Pupils.size(); ++i) {
        for (const TProblem& p : report.Pupils[i]) {
            lines << QStringLiteral("Рядок %1, %2: %3").arg(PupilSheetRow(int(i))).arg(session.Pupils[i].FIO, p.Text);
        }
    }
    return lines;
}

} // namespace dudavavo

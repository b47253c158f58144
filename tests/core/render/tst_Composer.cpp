/*
 * Checks where, and in which fonts, ComposeSupplement places each printed item of the supplement.
 * Compose draws into a recording device at 600 dpi, and the test reads back each drawn text's
 * baseline, width, descent and font. Fixture holds every input a TComposeInput takes; each test
 * changes a few fields and then calls Compose, which builds a fresh device and painter on every
 * call. Dot positions are turned into millimetres and compared with the expected layout figures
 * within 0.1 mm, measured either at the text's left edge or at its middle. Find returns the first
 * exact match, so the tests rely on each looked-up string being drawn only once.
 */
#include "core/data/Pupil.h"
#include "core/layout/BlankLayout.h"
#include "core/render/Composer.h"
#include "core/render/DrawState.h"
#include "core/data/PrintFonts.h"
#include "support/RecordingDevice.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

constexpr int Dpi = 600;
// A position two dots off (0.085 mm) still passes, while three dots off (0.127 mm) fails.
constexpr double Tolerance = 0.1; // mm; a device unit is 0.04 mm

// Converts 600 dpi dots to millimetres: 600 dots give 25.4 mm, and one dot is about 0.042 mm.
double Mm(double dots)
{
    return dots / Dpi * 25.4;
}

// Bundles the composer's inputs with working defaults: one pupil, two marked subjects and the
// shared school data. ds.Layout points at this object's own layout, so a copied Fixture would
// still point at the source's layout.
struct Fixture {
    TBlankLayout layout;
    TDrawState ds;
    TPrintFonts fonts;
    TSharedData shared;
    TPupil pupil;
    QStringList subjects;
    QStringList markWords;
    QStringList monthNames;
    TPrintSwitches switches;
    // When false, Compose passes a null pupil together with the false flag.
    bool hasPupil = true;
    bool dopBottom = false;
    bool dopTop = false;

    Fixture()
    {
        // Fills the mark-word and month-name tables that the composer uses to spell marks and
        // months.
        FillDictionaries(markWords, monthNames);
        ds.PrintMode = true;
        // Print mode at the same 600 dpi as the recording device, so the composer's
        // millimetre-to-dot conversion matches Mm().
        ds.PrinterDpiX = ds.PrinterDpiY = Dpi;
        ds.Layout = &layout;
        shared.School1 = QStringLiteral("Державному ліцеї");
        shared.School2 = QStringLiteral("ресторанного сервісу");
        shared.Profession1 = QStringLiteral("Кухар;");
        shared.Profession2 = QStringLiteral("кондитер");
        shared.Profession3 = QStringLiteral("офіціант");
        // The three parts are drawn on three rows, 14/3 mm apart, as the expected positions of
        // "4-го" and "розряду" show.
        shared.Qualification = {QStringLiteral("кухар"), QStringLiteral("4-го"), QStringLiteral("розряду")};
        shared.Golova = QStringLiteral("Петренко");
        shared.Director = QStringLiteral("Коваль");
        shared.BeginDate = QDate(2022, 9, 1);
        shared.EndDate = QDate(2025, 6, 28);
        shared.ComissiaDate = QDate(2025, 6, 20);
        shared.IssueDate = QDate(2025, 7, 3);
        pupil.FIO = QStringLiteral("Коваленко Ірина Петрівна");
        pupil.Gender = QStringLiteral("ж");
        pupil.Seria = QStringLiteral("ВА");
        pupil.Number = QStringLiteral("123456");
        pupil.RegNum = QStringLiteral("00123");
        // Two subjects by default, whose marks are 2 and 3.
        SetSubjects(2);
    }

    // n one-row subjects, all with marks.
    void SetSubjects(int n)
    {
        // Replaces the subject names and marks, so it can be called again after construction.
        subjects.clear();
        pupil.Marks.clear();
        for (int i = 1; i <= n; ++i) {
            subjects << QStringLiteral("Предмет%1").arg(i);
            // Mark of subject i is i % 12 + 1: subject 1 gets 2, subject 2 gets 3, subject 11 gets
            // 12 and subject 12 gets 1, so every mark is non-empty.
            pupil.Marks << QString::number(i % 12 + 1);
        }
        // SubjCount equals the number of marked subjects; subjectBudget lowers it when it clears a
        // mark.
        pupil.SubjCount = n;
    }

    std::vector<TDrawnText> Compose()
    {
        // 5000 x 3500 dots is about 211.7 x 148.2 mm at 600 dpi, enough for a 210 x 148 mm page.
        TRecordingDevice device(Dpi, QSize(5000, 3500));
        QPainter p(&device);
        p.setBrush(Qt::NoBrush);
        // The pupil pointer is null whenever hasPupil is false, so the flag and the pointer always
        // agree.
        const TComposeInput in{layout,    ds,       fonts,     shared,     hasPupil ? &pupil : nullptr,
                               hasPupil,  subjects, markWords, monthNames, switches,
                               dopBottom, dopTop};
        ComposeSupplement(p, in);
        // Painting ends before the recorded texts are read.
        p.end();
        return device.Texts();
    }
};

// Linear search that returns the first text equal to the argument, or nullptr when none matches.
const TDrawnText* Find(const std::vector<TDrawnText>& texts, const QString& text)
{
    for (const TDrawnText& t : texts) {
        if (t.Text == text) {
            return &t;
        }
    }
    return nullptr;
}

// Drops empty strings. The result serves as a failure message and, in switches(), as proof that
// nothing visible was drawn.
QStringList AllTexts(const std::vector<TDrawnText>& texts)
{
    QStringList out;
    for (const TDrawnText& t : texts) {
        if (!t.Text.isEmpty()) {
            out << t.Text;
        }
    }
    return out;
}

// Baseline plus descent is the bottom of the text cell, which is the line a text rests on, in mm.
double Bottom(const TDrawnText& t)
{
    return Mm(t.Baseline.y() + t.Descent);
}

} // namespace

class TestComposer : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a text, the anchor it is measured at, and the expected x and cell-bottom y in
    // mm. Both qualification rows step 14/3 ≈ 4.67 mm down from 79, and the second subject sits
    // one left-page step of 38/7 ≈ 5.43 mm below 99.
    void everyItemAtItsPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("anchor"); // "left" or "centre"
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        const auto row = [](const char* t, const char* anchor, double x, double y) {
            QTest::newRow(t) << QString::fromUtf8(t) << QString::fromLatin1(anchor) << x << y;
        };
        row("01", "centre", 37, 45);    // begin day over BeginDayLine (32 + 10 / 2)
        row("вересня", "left", 47, 45); // BeginMonthLine.X + 2
        row("22", "left", 81, 45);      // BeginYearLine.X + 1
        row("28", "centre", 37, 51);    // end day over EndDayLine
        row("червня", "left", 47, 51);  // in the begin date's month column
        row("Державному ліцеї", "centre", 53, 57);
        row("ресторанного сервісу", "centre", 53, 63);
        row("Кухар;", "left", 32, 69);    // Profession1Line.X + 1
        row("кондитер", "left", 7, 74.5); // halfway, not offset
        row("офіціант", "left", 7, 80);
        row("20", "centre", 128.5, 73); // commission day over ComissiaDayLine
        row("кухар", "left", 160, 79);  // Qual1Line.X + 1
        row("4-го", "left", 120, 79 + 14.0 / 3);
        row("розряду", "left", 120, 79 + 28.0 / 3);
        row("Петренко", "left", 179, 103);
        row("Коваль", "left", 179, 118);
        row("00123", "left", 161, 137); // registration number
        row("03", "centre", 125, 130);  // issue day over DayLine
        row("липня", "left", 137, 130); // MonthLine.X + 2
        row("ВА", "left", 31, 22);
        row("123456", "left", 48, 22); // NumberLine.X + 3
        row("Коваленко", "centre", 53, 31);
        row("Ірина Петрівна", "centre", 53, 38);
        row("лась", "left", 16, 45); // no offset
        row("ла", "left", 46, 86);
        row("Предмет1", "left", 8, 99);
        row("три", "left", 72, 99 + 38.0 / 7); // second subject's mark: 3 -> "три"
    }
    void everyItemAtItsPlace()
    {
        QFETCH(QString, text);
        QFETCH(QString, anchor);
        QFETCH(double, x);
        QFETCH(double, y);
        Fixture f;
        const auto texts = f.Compose();
        const TDrawnText* t = Find(texts, text);
        QVERIFY2(t, qPrintable(AllTexts(texts).join(" | ")));
        // A left anchor checks the baseline start; a centre anchor checks start plus half the
        // width. For example, a 236-dot-wide "01" starting at 756 dots has its middle at 874 dots,
        // which is about 37.0 mm.
        const double drawnX = anchor == "left" ? Mm(t->Baseline.x()) : Mm(t->Baseline.x() + t->Width / 2);
        QVERIFY2(qAbs(drawnX - x) < Tolerance, qPrintable(QString("x %1 mm").arg(drawnX)));
        QVERIFY2(qAbs(Bottom(*t) - y) < Tolerance, qPrintable(QString("bottom %1 mm").arg(Bottom(*t))));
    }

    // Changes the School face and the Chiefs size, then checks that each group follows its own
    // font setting while the study period stays fixed.
    void fontsOfTheGroups()
    {
        Fixture f;
        f.fonts.Font(TPrintFonts::School)->Name = QStringLiteral("Liberation Sans");
        f.fonts.Font(TPrintFonts::Chiefs)->Size = 9;
        const auto texts = f.Compose();
        // The study period always in Times New Roman 11 pt bold.
        const TDrawnText* day = Find(texts, "вересня");
        QCOMPARE(day->Font.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(day->Font.pointSize(), 11);
        QVERIFY(day->Font.bold() && !day->Font.italic());
        QCOMPARE(Find(texts, "Державному ліцеї")->Font.family(), QStringLiteral("Liberation Sans"));
        // The registration number and the issue date in the chiefs' font.
        QCOMPARE(Find(texts, "00123")->Font.pointSize(), 9);
        QCOMPARE(Find(texts, "липня")->Font.pointSize(), 9);
        // The endings: 11 pt bold in the name's face, no italic.
        const TDrawnText* ending = Find(texts, "лась");
        QCOMPARE(ending->Font.pointSize(), 11);
        QVERIFY(ending->Font.bold() && !ending->Font.italic());
        QVERIFY(Find(texts, "Коваленко")->Font.italic());
    }

    // Both cases of the female code give the female endings; any other code, including an empty
    // one, gives the other pair.
    void genderEndings_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("lower");
        QTest::newRow("ж") << "ж"
                           << "лась"
                           << "ла";
        QTest::newRow("Ж") << "Ж"
                           << "лась"
                           << "ла";
        QTest::newRow("ч") << "ч"
                           << "вся"
                           << "в";
        QTest::newRow("empty") << ""
                               << "вся"
                               << "в";
    }
    void genderEndings()
    {
        QFETCH(QString, gender);
        QFETCH(QString, top);
        QFETCH(QString, lower);
        Fixture f;
        f.pupil.Gender = gender;
        const auto texts = f.Compose();
        QVERIFY(Find(texts, top));
        QVERIFY(Find(texts, lower));
        // Either top ending starts at 16 mm, so its length does not move its start.
        QVERIFY(qAbs(Mm(Find(texts, top)->Baseline.x()) - 16) < Tolerance);
    }

    // 10 plain subjects leave 8 on the left page and 2 on the right. An extra bottom row keeps one
    // more subject on the left. An unmarked subject takes no row at all, and 8 subjects need no
    // right page.
    void subjectBudget_data()
    {
        QTest::addColumn<int>("subjects");
        QTest::addColumn<bool>("dopBottom");
        QTest::addColumn<bool>("dopTop");
        QTest::addColumn<int>("emptyMark"); // 1-based, 0 for none
        QTest::addColumn<QStringList>("rightPage");
        QTest::newRow("10 subjects: 9 and 10 go right")
            << 10 << false << false << 0 << QStringList{"Предмет9", "Предмет10"};
        QTest::newRow("extra bottom row keeps 9 left")
            << 10 << true << false << 0 << QStringList{"Предмет10"};
        QTest::newRow("subject 3 without a mark takes no row")
            << 10 << false << false << 3 << QStringList{"Предмет10"};
        QTest::newRow("8 subjects all fit left") << 8 << false << false << 0 << QStringList{};
        QTest::newRow("extra top row") << 10 << false << true << 0 << QStringList{"Предмет9", "Предмет10"};
    }
    void subjectBudget()
    {
        QFETCH(int, subjects);
        QFETCH(bool, dopBottom);
        QFETCH(bool, dopTop);
        QFETCH(int, emptyMark);
        QFETCH(QStringList, rightPage);
        Fixture f;
        f.SetSubjects(subjects);
        f.dopBottom = dopBottom;
        f.dopTop = dopTop;
        if (emptyMark) {
            // Clears one mark (1-based) and lowers SubjCount to match, so the composer sees one
            // fewer marked subject.
            f.pupil.Marks[emptyMark - 1].clear();
            --f.pupil.SubjCount;
        }
        const auto texts = f.Compose();
        // The right page has 9 rows from 16 to 62 mm, 5.75 mm apart. The left page has 8 rows from
        // 99 to 137 mm, about 5.43 mm apart.
        const double rightStep = (62.0 - 16) / 8;
        const double leftStep = (137.0 - 99) / 7;
        QStringList right;
        int leftRow = 0;
        for (const TDrawnText& t : texts) {
            if (!t.Text.startsWith("Предмет")) {
                continue;
            }
            // Any subject starting beyond 100 mm is counted as being on the right page.
            if (Mm(t.Baseline.x()) > 100) {
                right << t.Text;
                // The k-th right-page subject (0-based) is expected at 16 + k·5.75 mm. With dopTop
                // the index drops by one, so the first right-page subject is expected at 10.25 mm.
                const double y = 16 + (right.size() - 1 - (dopTop ? 1 : 0)) * rightStep;
                QVERIFY2(qAbs(Bottom(t) - y) < Tolerance, qPrintable(t.Text));
            } else {
                // Left-page rows are counted in drawing order, so this check assumes subjects are
                // drawn from top to bottom.
                QVERIFY2(qAbs(Bottom(t) - (99 + leftRow * leftStep)) < Tolerance, qPrintable(t.Text));
                ++leftRow;
            }
        }
        QCOMPARE(right, rightPage);
        if (emptyMark) {
            QVERIFY(!Find(texts, QStringLiteral("Предмет%1").arg(emptyMark)));
        }
    }

    // Twenty subjects put 12 on the right page. The last one is right-page index 11 at 16 +
    // 11·5.75 = 79.25 mm, so rows keep the same step past the last printed line.
    void rightPageRunsOnBelowItsLastLine()
    {
        Fixture f;
        f.SetSubjects(20);
        const auto texts = f.Compose();
        const TDrawnText* last = Find(texts, "Предмет20");
        QVERIFY(last);
        QVERIFY(qAbs(Bottom(*last) - (16 + 11 * 46.0 / 8)) < Tolerance); // below RightLastLine at 62
    }

    void severalRowSubjectName()
    {
        Fixture f;
        // The '*' splits the first name over two rows; the "зв" mark is spelled out for the female
        // pupil.
        f.subjects = {QStringLiteral("Охорона*праці"), QStringLiteral("Фізика")};
        f.pupil.Marks = {QStringLiteral("зв"), QStringLiteral("7")};
        const auto texts = f.Compose();
        const double step = 38.0 / 7;
        QVERIFY(qAbs(Bottom(*Find(texts, "Охорона")) - 99) < Tolerance);
        QVERIFY(qAbs(Bottom(*Find(texts, "праці")) - (99 + step)) < Tolerance);
        // The mark on the last row of the name, worded for the graduate.
        QVERIFY(qAbs(Bottom(*Find(texts, "звільнена")) - (99 + step)) < Tolerance);
        QVERIFY(qAbs(Bottom(*Find(texts, "Фізика")) - (99 + 2 * step)) < Tolerance);
    }

    // With every group off, nothing with text is drawn. With only DateRegNum on and no pupil, only
    // the issue date's day, month and two-digit year appear.
    void switches()
    {
        Fixture f;
        // Eight switches, all set to false.
        f.switches = TPrintSwitches{false, false, false, false, false, false, false, false};
        QVERIFY(AllTexts(f.Compose()).isEmpty());
        // Only the issue date with no graduates.
        f.switches.DateRegNum = true;
        f.hasPupil = false;
        QCOMPARE(AllTexts(f.Compose()), QStringList({"03", "липня", "25"}));
        // A switch that is off leaves the other groups where they were.
        Fixture g;
        g.switches.Marks = false;
        const auto texts = g.Compose();
        QVERIFY(!Find(texts, "Предмет1"));
        QVERIFY(qAbs(Bottom(*Find(texts, "Коваль")) - 118) < Tolerance);
    }

    // The printer's printable area starts 0.25 in inside the paper, and the composer must subtract
    // that offset from every position.
    void printableAreaOffsetMovesNothingOnPaper()
    {
        Fixture f;
        f.ds.PrinterOffsetX = f.ds.PrinterOffsetY = 0.25;
        const auto texts = f.Compose();
        // Device coordinates start 0.25 in inside: paper position = device + offset.
        const TDrawnText* t = Find(texts, "Коваль");
        // 0.25 in is 6.35 mm, so text meant for 179 mm on paper is expected at 172.65 mm in device
        // units, about 4078 dots.
        QVERIFY(qAbs(Mm(t->Baseline.x()) + 6.35 - 179) < Tolerance);
        QVERIFY(qAbs(Bottom(*t) + 6.35 - 118) < Tolerance);
    }
};

// Creates the application object that QPainter and font handling need, then runs every private
// slot.
QTEST_MAIN(TestComposer)
#include "tst_Composer.moc"

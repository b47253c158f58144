/*
 * Tests the preflight checks that look over a group of graduates before printing. Each case starts
 * from CleanGroup, a session of three graduates with no problems, changes one thing, and then asks
 * CheckPupil, CheckSession, OverflowsOf and ReportLines what they see. This way the per-graduate,
 * whole-group and preview views are checked against one another. Width checks are also measured
 * against a real PDF export. The last cases run the program with --check and --export-pdf to check
 * exit codes, standard output and the warnings on standard error.
 */
#include "core/check/Preflight.h"
#include "core/data/Session.h"
#include "core/output/PdfExport.h"
#include "support/TestSupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// There are four subjects, matching the four marks of each graduate. The third has a '*' in its
// name, and the subject-fit cases below use such a name as one that takes two rows.
const QStringList Subjects = {"Українська мова", "Математика", "Фізика*і астрономія", "Охорона праці"};

// Builds a graduate that passes every check with CleanGroup's data: a six-digit number, a
// four-digit registration number by default, female gender, and four marks whose last is a
// dictionary word.
TPupil Graduate(const QString& fio, const QString& number, const QString& regNum = QStringLiteral("0001"))
{
    TPupil p;
    p.FIO = fio;
    p.Gender = QStringLiteral("ж");
    p.Seria = QStringLiteral("ВА");
    p.Number = number;
    p.RegNum = regNum;
    p.Marks = {"10", "12", "9", "зарах."};
    p.SubjCount = 4;
    return p;
}

// A group of three that prints cleanly.
void CleanGroup(TSession& s)
{
    s.BlankLayout.ApplySettings();
    s.SharedData.School1 = QStringLiteral("Державному ліцеї");
    s.SharedData.School2 = QStringLiteral("ресторанного сервісу");
    s.SharedData.Profession1 = QStringLiteral("Кухар");
    s.SharedData.Qualification = {QStringLiteral("кухар 4-го розряду")};
    // The dates run beginning, commission, end, issue, and the rules cases move one of them out of
    // this order.
    s.SharedData.BeginDate = QDate(2022, 9, 1);
    s.SharedData.EndDate = QDate(2025, 6, 30);
    s.SharedData.ComissiaDate = QDate(2025, 6, 25);
    s.SharedData.IssueDate = QDate(2025, 7, 3);
    s.SetSubjects(Subjects);
    // Numbers 123450 to 123452 share series "ВА" without repeating, and the registration numbers
    // 0001 to 0003 all have four digits.
    s.AddPupil(Graduate("Коваленко Ірина Петрівна", "123450", "0001"));
    s.AddPupil(Graduate("Шевченко Андрій Іванович", "123451", "0002"));
    s.AddPupil(Graduate("Бойко Олена Миколаївна", "123452", "0003"));
    // Graduate 1 is male, so both recognised genders are present.
    s.Pupils[1].Gender = QStringLiteral("ч");
}

// True when any problem in the list is of the given kind.
bool Has(const TProblems& problems, TProblemKind kind)
{
    return std::any_of(problems.begin(), problems.end(), [kind](const TProblem& p) { return p.Kind == kind; });
}

using TChange = std::function<void(TSession&)>;

// Returns n copies of part; an n of zero or less gives an empty string.
QString Repeat(const QString& part, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        s += part;
    }
    return s;
}

} // namespace

// Lets the data-driven rows carry a session change and a problem kind through QFETCH.
Q_DECLARE_METATYPE(TChange)
Q_DECLARE_METATYPE(TProblemKind)

class TestPreflight : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test folders, so the cases never touch the user's real
    // ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cleanGroupHasNoProblems()
    {
        TSession s;
        CleanGroup(s);
        const TPreflightReport report = CheckSession(s);
        QVERIFY(report.Shared.empty());
        // PupilsWithProblems counts graduates, not problems.
        QCOMPARE(report.PupilsWithProblems(), 0);
        QVERIFY(ReportLines(s, report).isEmpty());
    }

    // Each rule hit, and the case next to it not hit; graduate 0 is the one looked at.
    void rules_data()
    {
        QTest::addColumn<TChange>("change");
        QTest::addColumn<TProblemKind>("kind");
        QTest::addColumn<bool>("hit");
        // g0 turns an edit of graduate 0 into a change of the whole session.
        const auto g0 = [](std::function<void(TPupil&)> f) { return TChange([f](TSession& s) { f(s.Pupils[0]); }); };
        using K = TProblemKind;
        QTest::newRow("no series") << g0([](TPupil& p) { p.Seria.clear(); }) << K::MissingSeria << true;
        QTest::newRow("blank series") << g0([](TPupil& p) { p.Seria = " "; }) << K::MissingSeria << true;
        QTest::newRow("no number") << g0([](TPupil& p) { p.Number.clear(); }) << K::MissingNumber << true;
        QTest::newRow("no reg. number") << g0([](TPupil& p) { p.RegNum.clear(); }) << K::MissingRegNum << true;
        QTest::newRow("same series and number")
            << TChange([](TSession& s) { s.Pupils[2].Number = s.Pupils[0].Number; }) << K::DuplicateNumber << true;
        QTest::newRow("same number, other series")
            << TChange([](TSession& s) {
                   s.Pupils[2].Number = s.Pupils[0].Number;
                   s.Pupils[2].Seria = "ВВ";
               })
            << K::DuplicateNumber << false;
        // The other graduates have six-digit numbers. A five-digit number is flagged as short,
        // while 999999, which has the same length, is not.
        QTest::newRow("number lost a zero") << g0([](TPupil& p) { p.Number = "23450"; }) << K::ShortNumber << true;
        QTest::newRow("numbers alike") << g0([](TPupil& p) { p.Number = "999999"; }) << K::ShortNumber << false;
        // "1" is short against the four-digit 0001 to 0003.
        QTest::newRow("reg. number lost zeros") << g0([](TPupil& p) { p.RegNum = "1"; }) << K::ShortRegNum << true;
        QTest::newRow("no gender") << g0([](TPupil& p) { p.Gender.clear(); }) << K::UnknownGender << true;
        QTest::newRow("unknown gender") << g0([](TPupil& p) { p.Gender = "x"; }) << K::UnknownGender << true;
        QTest::newRow("male") << g0([](TPupil& p) { p.Gender = "ч"; }) << K::UnknownGender << false;
        // Gender matches regardless of case.
        QTest::newRow("female, capital") << g0([](TPupil& p) { p.Gender = "Ж"; }) << K::UnknownGender << false;
        QTest::newRow("mark in words") << g0([](TPupil& p) { p.Marks[1] = "відмінно"; }) << K::UnknownMark << true;
        QTest::newRow("mark 13") << g0([](TPupil& p) { p.Marks[1] = "13"; }) << K::UnknownMark << true;
        // Marks are not trimmed, so " 7" is not a mark. A valid mark is a whole number from 1 to
        // 12 or a dictionary word, and "4.5" and "13" are neither.
        QTest::newRow("mark with a blank") << g0([](TPupil& p) { p.Marks[1] = " 7"; }) << K::UnknownMark << true;
        QTest::newRow("mark 4.5") << g0([](TPupil& p) { p.Marks[1] = "4.5"; }) << K::UnknownMark << true;
        // A dictionary word matches in any case.
        QTest::newRow("dictionary word, any case")
            << g0([](TPupil& p) { p.Marks[1] = "ЗАРАХ"; }) << K::UnknownMark << false;
        QTest::newRow("no mark") << g0([](TPupil& p) { p.Marks[2].clear(); }) << K::MissingMark << true;
        // A missing mark is not reported when the subject's name is blank too.
        QTest::newRow("no mark, no subject")
            << TChange([](TSession& s) {
                   s.Subjects[2].clear();
                   s.Pupils[0].Marks[2].clear();
               })
            << K::MissingMark << false;
        QTest::newRow("end before beginning")
            << TChange([](TSession& s) { s.SharedData.EndDate = QDate(2022, 6, 30); }) << K::DatesOutOfOrder << true;
        QTest::newRow("commission after issue")
            << TChange([](TSession& s) { s.SharedData.ComissiaDate = QDate(2025, 7, 4); }) << K::DatesOutOfOrder
            << true;
        // The commission may fall on the issue day; only a later commission date is out of order.
        QTest::newRow("commission on the issue day")
            << TChange([](TSession& s) { s.SharedData.ComissiaDate = s.SharedData.IssueDate; })
            << K::DatesOutOfOrder << false;
        QTest::newRow("no issue date")
            << TChange([](TSession& s) { s.SharedData.IssueDate = QDate(); }) << K::DateMissing << true;
        // A missing issue date matters only while the date and registration number are printed.
        QTest::newRow("no issue date, not printed")
            << TChange([](TSession& s) {
                   s.SharedData.IssueDate = QDate();
                   s.PrintSwitches.DateRegNum = false;
               })
            << K::DateMissing << false;
        QTest::newRow("long school line")
            << TChange([](TSession& s) {
                   s.SharedData.School1 = "Державному професійно-технічному навчальному закладі «Вище професійне "
                                          "училище ресторанного сервісу»";
               })
            << K::TooWide << true;
        QTest::newRow("long qualification")
            << TChange([](TSession& s) {
                   s.SharedData.Qualification = {"кухар 4-го розряду", Repeat("кондитер 3-го розряду; ", 4)};
               })
            << K::TooWide << true;
        QTest::newRow("long subject name")
            << TChange([](TSession& s) { s.Subjects[0] = "Основи професійної діяльності та охорони праці в галузі"; })
            << K::TooWide << true;
        // When the marks are not printed, a long subject name is not an overflow, just as a long
        // surname is not when names are not printed.
        QTest::newRow("long subject name, marks not printed")
            << TChange([](TSession& s) {
                   s.Subjects[0] = "Основи професійної діяльності та охорони праці в галузі";
                   s.PrintSwitches.Marks = false;
               })
            << K::TooWide << false;
        QTest::newRow("long surname") << g0([](TPupil& p) { p.FIO = Repeat("Шевченко", 8) + " Ірина Петрівна"; })
                                      << K::TooWide << true;
        QTest::newRow("long surname, names not printed")
            << TChange([](TSession& s) {
                   s.Pupils[0].FIO = Repeat("Шевченко", 8) + " Ірина Петрівна";
                   s.PrintSwitches.FIO = false;
               })
            << K::TooWide << false;
        // The left page takes 8 one-row subjects, the right one 9.
        QTest::newRow("17 subjects fit") << TChange([](TSession& s) {
            s.SetSubjects(QStringList(17, "Предмет"));
            s.Pupils[0].Marks = QStringList(17, "10");
        }) << K::SubjectsDoNotFit << false;
        // 18 is one more than 8 + 9. AllowDopTopRow adds a row, and then 18 subjects fit.
        QTest::newRow("18 subjects do not") << TChange([](TSession& s) {
            s.SetSubjects(QStringList(18, "Предмет"));
            s.Pupils[0].Marks = QStringList(18, "10");
        }) << K::SubjectsDoNotFit << true;
        QTest::newRow("18 subjects with the top row") << TChange([](TSession& s) {
            s.SetSubjects(QStringList(18, "Предмет"));
            s.Pupils[0].Marks = QStringList(18, "10");
            s.AllowDopTopRow = true;
        }) << K::SubjectsDoNotFit << false;
        // The eighth subject is the two-row name, so the left page would need 9 rows where it has
        // 8. AllowDopBottomRow gives the extra row.
        QTest::newRow("two rows from the left page's last") << TChange([](TSession& s) {
            QStringList subjects(7, "Предмет");
            subjects << "Фізика*і астрономія";
            s.SetSubjects(subjects);
            s.Pupils[0].Marks = QStringList(8, "10");
        }) << K::SubjectsDoNotFit << true;
        QTest::newRow("two rows with the bottom row") << TChange([](TSession& s) {
            QStringList subjects(7, "Предмет");
            subjects << "Фізика*і астрономія";
            s.SetSubjects(subjects);
            s.Pupils[0].Marks = QStringList(8, "10");
            s.AllowDopBottomRow = true;
        }) << K::SubjectsDoNotFit << false;
    }
    void rules()
    {
        QFETCH(TChange, change);
        QFETCH(TProblemKind, kind);
        QFETCH(bool, hit);
        TSession s;
        CleanGroup(s);
        // The change is applied to a clean session, so any problem found comes from it.
        change(s);
        // CheckPupil reports on graduate 0, but the repeat rules also compare it with the other
        // graduates.
        const TProblems problems = CheckPupil(s, 0);
        QString all;
        for (const TProblem& p : problems) {
            all += p.Text + '\n';
        }
        QVERIFY2(Has(problems, kind) == hit, qPrintable(all));
        // The preview's outline sees the same overflows, and only those.
        const TProblems overflows = OverflowsOf(s, 0);
        // Every TooWide problem from CheckPupil has a matching overflow from OverflowsOf, and
        // there are no other overflows.
        QCOMPARE(overflows.size(), size_t(std::count_if(problems.begin(), problems.end(), [](const TProblem& p) {
                     return p.Kind == TProblemKind::TooWide;
                 })));
        // The whole-group report says the same of that graduate.
        QCOMPARE(Has(CheckSession(s).ProblemsOf(0), kind), hit);
        for (const TProblem& p : problems) {
            QVERIFY(!p.Text.isEmpty());
            // Only TooWide problems carry an area in millimetres, for the preview outline; every
            // other kind has an empty area.
            QCOMPARE(p.AreaMm.isEmpty(), p.Kind != TProblemKind::TooWide);
        }
    }

    void bothGraduatesOfARepeatedNumberAreTold()
    {
        TSession s;
        CleanGroup(s);
        // Graduates 0 and 2 now share both series and number.
        s.Pupils[2].Number = s.Pupils[0].Number;
        const TPreflightReport report = CheckSession(s);
        QVERIFY(Has(report.Pupils[0], TProblemKind::DuplicateNumber));
        QVERIFY(Has(report.Pupils[2], TProblemKind::DuplicateNumber));
        QVERIFY(!Has(report.Pupils[1], TProblemKind::DuplicateNumber));
        // Both graduates of the repeat are reported, and graduate 1 stays clean.
        QCOMPARE(report.PupilsWithProblems(), 2);
        // The other one is named with its sheet row.
        const QStringList lines = ReportLines(s, report);
        QCOMPARE(lines.size(), 2);
        // In this session, sheet rows are index + 3: graduate 0 is "Рядок 3" and graduate 2 is
        // "рядок 5".
        QVERIFY2(lines[0].startsWith("Рядок 3, Коваленко Ірина Петрівна: ") && lines[0].contains("Бойко") &&
                     lines[0].contains("рядок 5"),
                 qPrintable(lines[0]));
    }

    void sharedProblemsConcernEveryGraduate()
    {
        TSession s;
        CleanGroup(s);
        s.SharedData.EndDate = QDate(2021, 1, 1);
        const TPreflightReport report = CheckSession(s);
        // An end date before the beginning is one shared problem. It counts for each of the three
        // graduates and is the only entry in ProblemsOf(1).
        QCOMPARE(report.Shared.size(), size_t(1));
        QCOMPARE(report.PupilsWithProblems(), 3);
        QCOMPARE(report.ProblemsOf(1).size(), size_t(1));
        // Said once, not once per graduate.
        const QStringList lines = ReportLines(s, report);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("Спільні дані: "));
    }

    // A surname at the edge of its line, measured on the printed page: what the check
    // lets through stays within the line, what it stops would not.
    void surnameAtTheBoundaryOfItsLine()
    {
        TSession s;
        CleanGroup(s);
        // Fio1Line's x position and length, in millimetres, bound where a surname may print.
        const TImgLine& line = s.BlankLayout.Line(TLineId::Fio1Line);
        const double lineLeft = line.X();
        const double lineRight = line.X() + line.Length();
        // The longest surname the check lets through, and one letter more.
        QString fits = QStringLiteral("Ко");
        // Each pass checks fits plus one more letter and grows fits only if that passed. On exit,
        // fits is the longest surname that passed, and fits plus one letter is the first that
        // failed.
        for (;;) {
            s.Pupils[0].FIO = fits + QStringLiteral("ш Ірина");
            if (Has(CheckPupil(s, 0), TProblemKind::TooWide)) {
                break;
            }
            fits += QStringLiteral("ш");
            // Bounds the loop, so a check that never flags ends the test instead of looping
            // forever.
            QVERIFY(fits.size() < 200);
        }
        const QString over = fits + QStringLiteral("ш");
        // This also rules out the very first try failing, which would leave fits unchecked.
        QVERIFY(fits.size() > 20); // a real surname's length is in reach of the test
        s.Pupils[0].FIO = fits + QStringLiteral(" Ірина");
        // Graduate 0 gets the surname that passed and graduate 1 the one that failed, so both
        // print in one export.
        s.Pupils[1].FIO = over + QStringLiteral(" Андрій");

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("edge.pdf"));
        QString error;
        // Exports graduates 0 and 1 with default options; on failure, error holds the reason.
        QVERIFY2(ExportPdf(pdf, s, TPdfOptions{}, {0, 1}, error), qPrintable(error));
        const QList<TPdfWord> words = PdfWords(pdf);
        // Both surnames must be found among the words read back from the PDF.
        const TPdfWord* inside = FindPdfWord(words, fits, 1);
        const TPdfWord* outside = FindPdfWord(words, over, 2);
        QVERIFY(inside && outside);
        // The surname that passed may go up to 0.1 mm past either end of the line.
        const double slack = 0.1;
        QVERIFY2(inside->XMin / PtPerMm >= lineLeft - slack && inside->XMax / PtPerMm <= lineRight + slack,
                 qPrintable(QString("%1..%2 mm").arg(inside->XMin / PtPerMm).arg(inside->XMax / PtPerMm)));
        // The surname that failed must cross at least one end of the line.
        QVERIFY2(outside->XMin / PtPerMm < lineLeft || outside->XMax / PtPerMm > lineRight,
                 qPrintable(QString("%1..%2 mm").arg(outside->XMin / PtPerMm).arg(outside->XMax / PtPerMm)));
        // The outline the preview draws stands where the word was printed.
        const TProblems problems = CheckPupil(s, 1);
        const auto wide = std::find_if(problems.begin(), problems.end(),
                                       [](const TProblem& p) { return p.Kind == TProblemKind::TooWide; });
        QVERIFY(wide != problems.end());
        // The reported area must match the printed word's left and right edges within 0.3 mm, with
        // points converted through PtPerMm.
        QVERIFY(std::abs(wide->AreaMm.left() - outside->XMin / PtPerMm) < 0.3);
        QVERIFY(std::abs(wide->AreaMm.right() - outside->XMax / PtPerMm) < 0.3);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("lines");
        // The exit codes expected here are 0 with no problems, 3 when problems are found, 1 when
        // the sheet cannot be read, and 2 for a bad command line, such as two runs at once or no
        // sheet.
        QTest::newRow("the example prints cleanly") << QStringList{"--check", ExampleSheet()} << 0 << QStringList{};
        // Problems go to standard output, one per line, in the report's "Рядок N, name: text"
        // form.
        QTest::newRow("a group with problems")
            << QStringList{"--check", FixturePath("group.ods")} << 3
            << QStringList{"Рядок 4, Шевченко_Мельник Андрій Іванович: Оцінка « 7» з предмета «Математика» — не "
                           "число від 1 до 12 і не слово словника: надрукується як є",
                           "Рядок 5, Бойко Олена: Оцінка «4.5» з предмета «Українська мова» — не число від 1 до 12 "
                           "і не слово словника: надрукується як є",
                           "Рядок 5, Бойко Олена: Немає оцінки з предмета «Охорона праці»: предмет не надрукується"};
        QTest::newRow("no such sheet") << QStringList{"--check", "/nonexistent/відомість.xls"} << 1 << QStringList{};
        QTest::newRow("two runs at once")
            << QStringList{"--check", "--export-pdf", "x.pdf", ExampleSheet()} << 2 << QStringList{};
        QTest::newRow("no sheet") << QStringList{"--check"} << 2 << QStringList{};
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QStringList, lines);
        // DUDAVAVO_EXE is a macro naming the program to run. RunProgram returns its exit code and
        // both output streams.
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), args);
        QVERIFY2(run.code == code, qPrintable(run.err));
        // Empty lines are dropped before comparing.
        QCOMPARE(run.out.split('\n', Qt::SkipEmptyParts), lines);
        // A failure to read the sheet or a bad command line must print something on standard
        // error.
        if (code == 1 || code == 2) {
            QVERIFY(!run.err.isEmpty());
        }
    }

    void exportWarnsAndStillWrites()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("group.pdf");
        // Exporting the group with problems still succeeds, with code 0.
        const TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", pdf, FixturePath("group.ods")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(PdfPageCount(pdf), 3);
        // Warnings go to standard error. Only lines with "попередження" are counted, and there are
        // three, as many as the --check run listed.
        const QStringList warnings = run.err.split('\n', Qt::SkipEmptyParts).filter("попередження");
        QCOMPARE(warnings.size(), 3);
        // Each warning is the report line with "dudavavo: попередження: " put in front.
        QVERIFY(warnings[0].startsWith("dudavavo: попередження: Рядок 4, Шевченко_Мельник Андрій Іванович: "));
    }
};

QTEST_MAIN(TestPreflight)
#include "tst_Preflight.moc"

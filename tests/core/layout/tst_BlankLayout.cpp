/*
 * Qt tests for TBlankLayout, the table of 31 printed lines that a blank form is laid out by. Each
 * test builds a fresh layout and changes it in one of four ways: loading a .blf ini file written
 * into a temporary folder, applying edit-field text, displaying lines into fields, or saving. It
 * then compares line X, Y and Length and the page size. Linked lines take one coordinate from a
 * partner's field, so many checks read the partner's value back through the linked line.
 * TLocaleGuard fixes the decimal separator for tests whose numbers depend on it.
 */
#include "core/base/IniFile.h"
#include "core/layout/BlankLayout.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// One row of the default table: the line's name, X and Length as whole millimetres, and Y as a
// double, so a fractional default could be expressed.
struct Expected {
    const char* name;
    int x;
    double y;
    int l;
};

// The default layout, line by line.
constexpr Expected Defaults[TBlankLayout::LineCount] = {
    {"SeriaLine", 30, 22, 10},
    {"NumberLine", 45, 22, 32},
    {"Fio1Line", 7, 31, 93},
    {"Fio2Line", 7, 38, 93},
    {"BeginDayLine", 32, 45, 10},
    {"BeginMonthLine", 45, 45, 28},
    {"BeginYearLine", 80, 45, 7},
    {"TopGenderLine", 15, 45, 10},
    {"EndDayLine", 32, 51, 10},
    {"Profession1Line", 31, 69, 69},
    {"Profession3Line", 7, 80, 93},
    {"LowerGenderLine", 46, 86, 5},
    {"School1Line", 7, 57, 93},
    {"School2Line", 7, 63, 93},
    {"LeftFirstSubjLine", 7, 99, 59},
    {"LeftFirstMarkLine", 71, 99, 29},
    {"RightFirstSubjLine", 110, 16, 59},
    {"RightFirstMarkLine", 174, 16, 29},
    {"LeftLastLine", 7, 137, 59},
    {"RightLastLine", 110, 62, 59},
    {"ComissiaDayLine", 125, 73, 7},
    {"ComissiaMonthLine", 135, 73, 26},
    {"ComissiaYearLine", 168, 73, 7},
    {"Qual1Line", 159, 79, 35},
    {"Qual4Line", 119, 93, 75},
    {"GolovaLine", 178, 103, 25},
    {"DirectorLine", 178, 118, 25},
    {"RegNumLine", 160, 137, 30},
    {"DayLine", 120, 130, 10},
    {"MonthLine", 135, 130, 28},
    {"YearLine", 171, 130, 7},
};

// Walks the lines by index, so it relies on ImgLines() keeping the same order as Defaults.
// TopGenderLine's X is passed in because it differs by path: it is 16 after ApplySettings on fresh
// fields and 15 after loading with no file.
void CompareWithDefaults(const TBlankLayout& layout, int topGenderX)
{
    for (int i = 0; i < TBlankLayout::LineCount; ++i) {
        const TImgLine& line = *layout.ImgLines()[size_t(i)];
        const Expected& e = Defaults[i];
        QCOMPARE(line.Name(), QString::fromLatin1(e.name));
        // Only TopGenderLine uses the caller's value; every other line must match its table row.
        QCOMPARE(line.X(), line.Name() == "TopGenderLine" ? topGenderX : e.x);
        QCOMPARE(line.Y(), e.y);
        QCOMPARE(line.Length(), e.l);
    }
    QCOMPARE(layout.PageWidth(), 210);
    QCOMPARE(layout.PageHeight(), 148);
    // Fio1Line starts at 7 with length 93, and half of 93 rounds to 46, so the centre is 7 + 46 =
    // 53.
    QCOMPARE(layout.CenterXmm(), 53);
}

} // namespace

class TestBlankLayout : public QObject {
    Q_OBJECT
private slots:
    // Sorts the fields by a trailing 'X' in their names. X fields must be integers and the rest
    // decimals. The page width and height fields are left out of the count. The 45 counted fields
    // are fewer than two per line because linked lines reuse their partner's field.
    void linesFieldsAndPartners()
    {
        TBlankLayout layout;
        QCOMPARE(int(layout.ImgLines().size()), 31);
        int xFields = 0, yFields = 0;
        for (const TLayoutField& f : layout.Fields()) {
            if (f.Name == "edPageWidth" || f.Name == "edPageHeight") {
                continue;
            }
            (f.Name.endsWith('X') ? xFields : yFields)++;
            QCOMPARE(f.FieldKind,
                     f.Name.endsWith('X') ? TLayoutField::Kind::Integer : TLayoutField::Kind::Decimal);
        }
        QCOMPARE(xFields, 24);
        QCOMPARE(yFields, 21);

        // A linked line shares its partner's field for the linked coordinate.
        const TImgLine& number = layout.Line(TLineId::NumberLine);
        // NumberLine is Y-linked to SeriaLine. Its Y field is SeriaLine's edSeriaY, while its X
        // keeps its own field.
        QCOMPARE(number.LineKind(), TImgLine::Kind::YLinked);
        QCOMPARE(number.AssocIL(), &layout.Line(TLineId::SeriaLine));
        QCOMPARE(number.edY(), layout.Field("edSeriaY"));
        QCOMPARE(number.edX(), layout.Field("edNumberX"));
        const TImgLine& fio2 = layout.Line(TLineId::Fio2Line);
        QCOMPARE(fio2.LineKind(), TImgLine::Kind::XLinked);
        // Fio2Line is X-linked, so its X is edited through Fio1Line's field.
        QCOMPARE(fio2.edX(), layout.Field("edFio1X"));
        QCOMPARE(layout.Line(TLineId::RightLastLine).edY(), layout.Field("edRightLastY"));
        // The lookup ignores case: lowercase "qual4line" finds Qual4Line.
        QCOMPARE(layout.LineByName("qual4line"), &layout.Line(TLineId::Qual4Line));
    }

    void firstStartUsesInitialFieldValues()
    {
        TBlankLayout layout;
        // Without loading anything, ApplySettings reads the fields' initial texts. The Y text is
        // expected in the current locale with one decimal.
        layout.ApplySettings();
        CompareWithDefaults(layout, 16);
        QCOMPARE(layout.Field("edSeriaY")->Text, QLocale().toString(22.0, 'f', 1));
    }

    void emptyFileNameGivesFileDefaults()
    {
        TBlankLayout layout;
        // An empty name and a path that does not exist both give the file defaults. Here
        // TopGenderLine's X is 15, not the 16 held by the initial fields.
        layout.LoadSettings(QString());
        CompareWithDefaults(layout, 15);
        QTemporaryDir dir;
        layout.LoadSettings(dir.filePath("missing.blf"));
        CompareWithDefaults(layout, 15);
    }

    // Each row gives a file body, the line to inspect, and that line's expected X and Y plus the
    // page width. Values not named in a file keep their defaults, such as GolovaLine's Y of 103.
    void loadEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("pageWidth");

        QTest::newRow("only NonLinesData with PageWidth 297")
            << QByteArray("[NonLinesData]\nPageWidth=297\n") << "SeriaLine" << 30 << 22.0 << 297;
        QTest::newRow("Y-linked line takes partner's Y")
            << QByteArray("[SeriaLine]\nY=22\n[NumberLine]\nX=50\nY=50\n") << "NumberLine" << 50 << 22.0
            << 210;
        QTest::newRow("X-linked line takes partner's X")
            << QByteArray("[Fio1Line]\nX=9\n[Fio2Line]\nX=40\nY=39,5\n") << "Fio2Line" << 9 << 39.5 << 210;
        // LeftLastLine's Y is taken only from the LeftLastY key in NonLinesData. A Y in its own
        // section is ignored.
        QTest::newRow("LeftLastLine's own section is not read")
            << QByteArray("[LeftLastLine]\nY=140\n") << "LeftLastLine" << 7 << 137.0 << 210;
        QTest::newRow("LeftLastY key")
            << QByteArray("[NonLinesData]\nLeftLastY=140.5\n") << "LeftLastLine" << 7 << 140.5 << 210;
        QTest::newRow("RightLastY key")
            << QByteArray("[NonLinesData]\nRightLastY=60,2\n") << "RightLastLine" << 110 << 60.2 << 210;
        QTest::newRow("negative X taken as it stands")
            << QByteArray("[GolovaLine]\nX=-3\n") << "GolovaLine" << -3 << 103.0 << 210;
        QTest::newRow("value that does not parse gives its default")
            << QByteArray("[GolovaLine]\nX=3a\nY=abc\n") << "GolovaLine" << 178 << 103.0 << 210;
        QTest::newRow("empty value gives its default")
            << QByteArray("[DayLine]\nX=\nY=\n") << "DayLine" << 120 << 130.0 << 210;
        QTest::newRow("names without regard to case")
            << QByteArray("[dayline]\nx=121\ny=131\n") << "DayLine" << 121 << 131.0 << 210;
        // Both 0 and 999999 are refused as page widths, leaving 210.
        QTest::newRow("zero page width is refused")
            << QByteArray("[NonLinesData]\nPageWidth=0\n") << "DayLine" << 120 << 130.0 << 210;
        QTest::newRow("absurd page width is refused")
            << QByteArray("[NonLinesData]\nPageWidth=999999\n") << "DayLine" << 120 << 130.0 << 210;
        // Values that parse are clamped to ±2000. 2147483647 becomes 2000 and -1e308 becomes
        // -2000.0. By contrast, 99999999999 does not fit an int, so the next row expects the
        // default 178 instead of a clamped value.
        QTest::newRow("hostile X and Y kept within the largest paper")
            << QByteArray("[GolovaLine]\nX=2147483647\nY=-1e308\n") << "GolovaLine" << 2000 << -2000.0 << 210;
        QTest::newRow("X beyond int range gives its default")
            << QByteArray("[GolovaLine]\nX=99999999999\n") << "GolovaLine" << 178 << 103.0 << 210;
    }
    void loadEdgeCases()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, line);
        QFETCH(int, x);
        QFETCH(double, y);
        QFETCH(int, pageWidth);
        QTemporaryDir dir;
        TBlankLayout layout;
        layout.LoadSettings(WriteFile(dir, "test.blf", file));
        const TImgLine* l = layout.LineByName(line);
        QVERIFY(l);
        QCOMPARE(l->X(), x);
        QCOMPARE(l->Y(), y);
        QCOMPARE(layout.PageWidth(), pageWidth);
        // No row sets PageHeight, so every row keeps 148.
        QCOMPARE(layout.PageHeight(), 148);
    }

    // What is not a layout is said so, and the layout in use stays as it was.
    void refusedFilesLeaveTheLayout_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        // The array holds embedded zero bytes. Taking sizeof - 1 keeps them all and drops only the
        // terminating NUL.
        static const char garbage[] = "\x00\xff\xfe garbage [[[ ==\n\x01";
        QTest::newRow("garbage") << "file" << QByteArray(garbage, sizeof(garbage) - 1);
        QTest::newRow("empty") << "file" << QByteArray();
        QTest::newRow("another program's ini") << "file" << QByteArray("[Window]\nLeft=10\n");
        // The "large" row writes a valid body and then grows the file past the reader's size
        // limit.
        QTest::newRow("too large") << "large" << QByteArray("[SeriaLine]\nX=1\n");
        QTest::newRow("a folder") << "folder" << QByteArray();
        QTest::newRow("missing") << "missing" << QByteArray();
    }
    void refusedFilesLeaveTheLayout()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QString path = dir.filePath("bad.blf");
        if (kind == "file" || kind == "large") {
            WriteFile(dir, "bad.blf", content);
            if (kind == "large") {
                // Resizing to one byte over IniFile::MaxFileSize pads the file so that only its
                // size makes it unacceptable.
                QVERIFY(QFile::resize(path, IniFile::MaxFileSize + 1));
            }
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        }
        TBlankLayout layout;
        // A good file is loaded first, giving SeriaLine 44 and 25.5 and width 297. This lets the
        // test prove that a refused load changes none of them.
        layout.LoadSettings(
            WriteFile(dir, "good.blf", "[SeriaLine]\nX=44\nY=25,5\n[NonLinesData]\nPageWidth=297\n"));
        QString error;
        QVERIFY(!layout.LoadSettings(path, &error));
        // The error must name the path in native separator form, whatever made the file
        // unacceptable.
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QCOMPARE(layout.Line(TLineId::SeriaLine).X(), 44);
        QCOMPARE(layout.Line(TLineId::SeriaLine).Y(), 25.5);
        QCOMPARE(layout.PageWidth(), 297);
    }

    void yAcceptsEitherSeparatorUnderEitherLocale_data()
    {
        QTest::addColumn<bool>("commaLocale");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("comma locale, point") << true << QByteArray("22.5");
        QTest::newRow("comma locale, comma") << true << QByteArray("22,5");
        QTest::newRow("point locale, point") << false << QByteArray("22.5");
        QTest::newRow("point locale, comma") << false << QByteArray("22,5");
    }
    void yAcceptsEitherSeparatorUnderEitherLocale()
    {
        QFETCH(bool, commaLocale);
        QFETCH(QByteArray, value);
        // Each row sets the locale and then writes the same value with either '.' or ','. All four
        // combinations must read as 22.5.
        TLocaleGuard guard(commaLocale ? CommaLocale() : PointLocale());
        QTemporaryDir dir;
        TBlankLayout layout;
        layout.LoadSettings(WriteFile(
            dir, "t.blf", "[SeriaLine]\nY=" + value + "\n[NonLinesData]\nLeftLastY=" + value + "\n"));
        QCOMPARE(layout.Line(TLineId::SeriaLine).Y(), 22.5);
        // NumberLine gets 22.5 without its own section, through its Y link to SeriaLine.
        QCOMPARE(layout.Line(TLineId::NumberLine).Y(), 22.5);
        QCOMPARE(layout.Line(TLineId::LeftLastLine).Y(), 22.5);
    }

    void centerXmm_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("half");
        QTest::newRow("93 ties to even 46") << 93 << 46;
        QTest::newRow("94") << 94 << 47;
        QTest::newRow("95 ties to even 48") << 95 << 48;
    }
    // The centre is Fio1Line's X plus half its length, rounded half to even. 93 gives 46.5, which
    // becomes 46. 95 gives 47.5, which becomes 48. So the expected centres are 55, 56 and 57.
    void centerXmm()
    {
        QFETCH(int, length);
        QFETCH(int, half);
        QTemporaryDir dir;
        TBlankLayout layout;
        layout.LoadSettings(
            WriteFile(dir, "c.blf", QStringLiteral("[Fio1Line]\nX=9\nL=%1\n").arg(length).toLatin1()));
        QCOMPARE(layout.CenterXmm(), 9 + half);
    }

    // Text that does not parse takes a fallback that can differ from the default table. edFio1X
    // falls back to 5 where the table has 7, and edRightFirstSubjY falls back to 17 where the
    // table has 16. Lines sharing those fields follow suit.
    void applyTakesFieldsOrFallbacks()
    {
        TBlankLayout layout;
        layout.Field("edSeriaY")->Text = "22,4";
        layout.Field("edFio1Y")->Text = "31.6";
        layout.Field("edFio1X")->Text = "1x";          // fallback 5
        layout.Field("edRightFirstSubjY")->Text = "?"; // fallback 17
        layout.Field("edTopGenderX")->Text = "";       // fallback 16
        layout.Field("edPageHeight")->Text = "abc";
        layout.ApplySettings();
        QCOMPARE(layout.Line(TLineId::SeriaLine).Y(), 22.4);
        QCOMPARE(layout.Line(TLineId::NumberLine).Y(), 22.4);
        QCOMPARE(layout.Line(TLineId::Fio1Line).Y(), 31.6);
        QCOMPARE(layout.Line(TLineId::Fio1Line).X(), 5);
        // School2Line reports the same X as Fio1Line, 5. The centre then becomes 5 + 46.
        QCOMPARE(layout.Line(TLineId::School2Line).X(), 5);
        QCOMPARE(layout.CenterXmm(), 5 + 46);
        QCOMPARE(layout.Line(TLineId::RightFirstSubjLine).Y(), 17.0);
        QCOMPARE(layout.Line(TLineId::RightFirstMarkLine).Y(), 17.0);
        QCOMPARE(layout.Line(TLineId::TopGenderLine).X(), 16);
        // Unparsable page height text leaves the page height at 148.
        QCOMPARE(layout.PageHeight(), 148);
    }

    void displayWritesOwnFieldsOnly()
    {
        TLocaleGuard guard(CommaLocale());
        TBlankLayout layout;
        layout.Line(TLineId::SeriaLine).SetY(23.5);
        // A linked line that lags behind its partner must not overwrite the shared field.
        layout.Line(TLineId::NumberLine).SetY(40);
        layout.Line(TLineId::Fio2Line).SetX(99);
        // DisplaySettings fills each field only from the line that owns it. edSeriaY shows 23,5 in
        // the comma locale, and edFio1X stays 7, unaffected by Fio2Line's 99.
        layout.DisplaySettings();
        QCOMPARE(layout.Field("edSeriaY")->Text, QStringLiteral("23,5"));
        QCOMPARE(layout.Field("edFio1X")->Text, QStringLiteral("7"));
        // Applying afterwards pulls the linked lines back to their partners' values.
        layout.ApplySettings();
        QCOMPARE(layout.Line(TLineId::NumberLine).Y(), 23.5);
        QCOMPARE(layout.Line(TLineId::Fio2Line).X(), 7);
    }

    void saveWritesTheDocumentedFormat()
    {
        TLocaleGuard guard(PointLocale());
        QTemporaryDir dir;
        const QString path = dir.filePath("default.blf");
        TBlankLayout layout;
        layout.LoadSettings(QString());
        // Saved lines use CRLF endings, appear in line order with X, Y and L, and are followed by
        // NonLinesData. A whole Y is written as "22" with no decimal part.
        QVERIFY(layout.SaveSettings(path));
        const QByteArray data = ReadAll(path);
        QVERIFY(data.startsWith(
            "[SeriaLine]\r\nX=30\r\nY=22\r\nL=10\r\n[NumberLine]\r\nX=45\r\nY=22\r\nL=32\r\n"));
        QVERIFY(data.endsWith("[YearLine]\r\nX=171\r\nY=130\r\nL=7\r\n[NonLinesData]\r\nLeftLastY=137\r\n"
                              "RightLastY=62\r\nPageWidth=210\r\nPageHeight=148\r\n"));
        IniFile ini;
        QVERIFY(ini.Load(path));
        // That makes 32 sections: 31 lines plus NonLinesData.
        QCOMPARE(ini.Sections().size(), 32);

        // Saving the same layout twice gives the same file.
        QVERIFY(layout.SaveSettings(path));
        // A second save must produce identical bytes.
        QCOMPARE(ReadAll(path), data);
    }

    void saveUsesLocaleSeparatorAndRoundTrips()
    {
        TLocaleGuard guard(CommaLocale());
        QTemporaryDir dir;
        const QString path = dir.filePath("comma.blf");
        TBlankLayout layout;
        layout.Field("edSeriaY")->Text = "25.5";
        layout.Field("edLeftLastY")->Text = "140.2";
        // SaveSettings reads the fields, so edSeriaY's "25.5" is written as "25,5" under the comma
        // locale. NumberLine gets the same value through the shared field.
        QVERIFY(layout.SaveSettings(path));
        IniFile ini;
        QVERIFY(ini.Load(path));
        QCOMPARE(ini.ReadString("SeriaLine", "Y"), QStringLiteral("25,5"));
        QCOMPARE(ini.ReadString("NumberLine", "Y"), QStringLiteral("25,5"));
        QCOMPARE(ini.ReadString("NonLinesData", "LeftLastY"), QStringLiteral("140,2"));
        // Read back under the other locale: nothing falls back to a default.
        TLocaleGuard point(PointLocale());
        TBlankLayout other;
        // The file is loaded back under the point locale, and every comma value must still parse.
        other.LoadSettings(path);
        QCOMPARE(other.Line(TLineId::SeriaLine).Y(), 25.5);
        QCOMPARE(other.Line(TLineId::LeftLastLine).Y(), 140.2);
    }

    void saveKeepsForeignSections()
    {
        QTemporaryDir dir;
        // The file holds a section the layout does not know and an extra key in a known one. The
        // Cyrillic text checks that non-ASCII content is kept.
        const QString path =
            WriteFile(dir, "mine.blf", "[Notes]\r\nAuthor=Школа 7\r\n[SeriaLine]\r\nX=1\r\nComment=keep\r\n");
        TBlankLayout layout;
        layout.LoadSettings(path);
        QCOMPARE(layout.Line(TLineId::SeriaLine).X(), 1);
        layout.Field("edSeriaX")->Text = "33";
        QVERIFY(layout.SaveSettings(path));
        IniFile ini;
        QVERIFY(ini.Load(path));
        // After saving, the foreign section stays first and both unknown keys survive. Only X is
        // replaced with 33.
        QCOMPARE(ini.Sections().first(), QStringLiteral("Notes"));
        QCOMPARE(ini.ReadString("Notes", "Author"), QStringLiteral("Школа 7"));
        QCOMPARE(ini.ReadString("SeriaLine", "Comment"), QStringLiteral("keep"));
        QCOMPARE(ini.ReadInteger("SeriaLine", "X", 0), 33);
    }

    void failedSaveLeavesFileAndReportsIt()
    {
        QTemporaryDir dir;
        const QByteArray old = "[SeriaLine]\r\nX=1\r\n";
        const QString path = WriteFile(dir, "ro.blf", old);
        // Making the file read-only for the owner makes the write fail.
        QFile::setPermissions(path, QFile::ReadOwner);
        TBlankLayout layout;
        layout.Field("edSeriaX")->Text = "44";
        QString error;
        QVERIFY(!layout.SaveSettings(path, &error));
        // The message starts with Ukrainian text that quotes the path.
        QVERIFY2(error.startsWith(QStringLiteral("Не вдалося записати «%1»").arg(path)), qPrintable(error));
        // Write permission is restored before the file is read and the temporary folder removed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(ReadAll(path), old);
        // The lines keep what was typed, as the save took the fields first.
        QCOMPARE(layout.Line(TLineId::SeriaLine).X(), 44);

        // A target inside folders that do not exist also fails, and the error names the file.
        QVERIFY(!layout.SaveSettings(dir.filePath("missing/dir/x.blf"), &error));
        QVERIFY2(error.contains("x.blf"), qPrintable(error));
    }

    void settersNotifyAsTheScreenNeeds()
    {
        TBlankLayout layout;
        TImgLine& line = layout.Line(TLineId::SeriaLine);
        int calls = 0;
        // Counts the OnChanged calls that the setters below trigger.
        line.OnChanged = [&](TImgLine&, bool) { ++calls; };
        // SetX notifies even when the value is unchanged. SetY and SetLength stay silent when
        // given the current value.
        line.SetX(line.X()); // X always notifies
        QCOMPARE(calls, 1);
        line.SetY(line.Y()); // unchanged Y does not
        QCOMPARE(calls, 1);
        line.SetY(line.Y() + 1);
        QCOMPARE(calls, 2);
        line.SetLength(line.Length());
        QCOMPARE(calls, 2);
        // Geometry() copies X, Length and Y into FXmm, FLmm and FYmm.
        const TLineGeometry g = line.Geometry();
        QCOMPARE(g.FXmm, line.X());
        QCOMPARE(g.FLmm, line.Length());
        QCOMPARE(g.FYmm, line.Y());
    }
};

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestBlankLayout)
#include "tst_BlankLayout.moc"

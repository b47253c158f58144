/*
 * Checks that TExcelApp reads the same cells, kinds and errors from xls, xlsx and ods workbooks,
 * and that the helpers beneath it convert values, formats, serial dates and cell references as
 * expected. Fixtures come from FixturePath, while xls edge cases are built in memory: BiffRecord
 * records are joined into a workbook stream by XlsWorkbookStream, wrapped by MakeCfb, written to a
 * temporary folder and opened. Each workbook test calls StartExcel before OpenWorkbook; a failed
 * open, a missing start or a read after QuitExcel leaves cells reading as "0". Cells are addressed
 * as column then row, both counted from 1.
 */
#include "core/import/EvaluationSheet.h"
#include "core/import/ExcelApp.h"
#include "core/import/NumberFormats.h"
#include "core/import/XlsxReader.h"
#include "support/CfbWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Renders a cell the way the program shows it, so each comparison below depends on the default
// locale set in initTestCase or by a TLocaleGuard.
QString Text(const TExcelApp& app, int column, int row)
{
    return CellValueToText(app.ReadCell(column, row));
}

// A workbook stream: globals with the given extra records, then one sheet with the given records.
QByteArray XlsWorkbookStream(const QByteArray& globalsExtra, const QByteArray& sheetRecords = {})
{
    // The same bof bytes open both the globals and the sheet, and eof closes each; the payload
    // bytes are fixture data and are not interpreted here.
    const QByteArray bof = BiffRecord(0x0809, QByteArray::fromHex("0006050000000000"));
    const QByteArray eof = BiffRecord(0x000A, {});
    QByteArray globals = bof + globalsExtra;
    // BOUNDSHEET pointing at the sheet that follows the globals.
    const QByteArray name = QByteArray::fromHex("0100") + "A";
    // The sheet offset must be known before the BOUNDSHEET record is appended, so its size is
    // counted in advance: the payload built below takes 4 + 2 + name.size() bytes and the sum adds
    // 4 more for the record around it. With the 3-byte name the total is 13.
    const int boundSize = 4 + 4 + 2 + name.size();
    // Counted from the start of the returned stream: the globals so far, the BOUNDSHEET record and
    // eof, so the offset lands on the second bof, where the sheet begins.
    const quint32 sheetOffset = quint32(globals.size() + boundSize + eof.size());
    QByteArray bound(4, '\0');
    // The offset is stored little-endian as the first 4 bytes of the BOUNDSHEET payload.
    qToLittleEndian(sheetOffset, bound.data());
    bound += QByteArray::fromHex("0000") + name;
    globals += BiffRecord(0x0085, bound) + eof;
    // Globals with their sheet list, then the one sheet; an empty sheetRecords gives a sheet with
    // no cells.
    return globals + bof + sheetRecords + eof;
}

// Two little-endian bytes, as every 16-bit field of these records takes; U16(1) gives 01 00.
QByteArray U16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A BIFF8 string: 16-bit count, flags, UTF-16 characters.
QByteArray BiffText(const QString& text)
{
    // Each UTF-16 code unit goes out low byte first, two bytes per unit.
    QByteArray chars(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        qToLittleEndian(text[i].unicode(), chars.data() + 2 * i);
    }
    // The count is text.size(), the number of UTF-16 code units, cut to 16 bits; the byte after it
    // is fixed at 1 for every text built here.
    return U16(quint16(text.size())) + '\x01' + chars;
}

// A formula cell whose result is a text, which a STRING record gives.
QByteArray TextFormula(quint16 row, quint16 col)
{
    // Row and column are 0-based record fields, so TextFormula(0, 1) is B1 and is read back as
    // Text(app, 2, 1); every other byte is the same for each cell this builds.
    return BiffRecord(0x0006, U16(row) + U16(col) + U16(0) + QByteArray::fromHex("000000000000FFFF") +
                                  U16(0) + QByteArray(4, '\0') + U16(3) + QByteArray::fromHex("1E0100"));
}

QByteArray StringResult(const QString& text)
{
    // Wraps the text so that, placed after a formula record, it gives that formula's text result.
    return BiffRecord(0x0207, BiffText(text));
}

// A shared formula over B1:B2, an array formula and a data table over B1: their own
// formulas do not matter here.
QByteArray SharedFormula()
{
    return BiffRecord(0x04BC, U16(0) + U16(1) + QByteArray::fromHex("0101") + QByteArray::fromHex("0002") +
                                  U16(3) + QByteArray::fromHex("1E0100"));
}
QByteArray ArrayFormula()
{
    return BiffRecord(0x0221, U16(0) + U16(0) + QByteArray::fromHex("0101") + U16(0) + QByteArray(4, '\0') +
                                  U16(3) + QByteArray::fromHex("1E0100"));
}
QByteArray DataTable()
{
    return BiffRecord(0x0236, U16(0) + U16(0) + QByteArray::fromHex("0101") + QByteArray(10, '\0'));
}

// An ordinary text cell, used to put another cell record between a text formula and its result.
QByteArray Label(quint16 row, quint16 col, const QString& text)
{
    return BiffRecord(0x0204, U16(row) + U16(col) + U16(0) + BiffText(text));
}

} // namespace

// Each slot opens real or built workbooks through TExcelApp or calls the import helpers directly;
// data-driven slots take their rows from the matching _data slot.
class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    // A point decimal separator, so numbers read as "4.5" unless a row sets another locale.
    void initTestCase() { QLocale::setDefault(PointLocale()); }

    void sameSheetInEveryFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "group.xls";
        QTest::newRow("xlsx") << "group.xlsx";
        QTest::newRow("ods") << "group.ods";
    }
    // The three fixtures hold the same sheet, so one list of expected texts checks that the xls,
    // xlsx and ods readers agree, including empty cells, leading zeros, a leading space and a
    // formula shown by its stored result.
    void sameSheetInEveryFormat()
    {
        QFETCH(QString, file);
        TExcelApp app;
        QVERIFY(app.StartExcel());
        QVERIFY2(app.OpenWorkbook(FixturePath(file)), qPrintable(app.LastError()));
        // The second sheet was active when the workbook was saved.
        QCOMPARE(Text(app, 1, 1), QStringLiteral("Оціночна відомість групи 21"));
        const struct {
            int c, r;
            const char* text;
        } cells[] = {
            {6, 2, "Українська мова"},
            {8, 2, ""},
            {9, 2, "Охорона*праці"},
            {11, 2, "*"},
            {1, 3, "00123"},
            {6, 3, "10"},
            {7, 3, "10"},
            {9, 3, "зв"},
            {1, 4, "124"},
            {5, 4, "654321"},
            {6, 4, "9"}, // a formula's last result
            {7, 4, " 7"},
            {6, 5, "4.5"},
            {5, 5, "000777"},
            {3, 5, "Жінка"},
            {2, 6, ""},
            {2, 7, "Після порожнього рядка"},
        };
        for (const auto& c : cells) {
            QCOMPARE(Text(app, c.c, c.r), QString::fromUtf8(c.text));
        }
        // F3 and G3 both read "10"; only the kind tells the number from the text.
        QCOMPARE(app.ReadCell(6, 3).CellKind, TCellValue::Kind::Number);
        QCOMPARE(app.ReadCell(7, 3).CellKind, TCellValue::Kind::Text);
        // L1 holds a date, read as the Date kind with a midnight time rather than as a serial
        // number.
        const TCellValue date = app.ReadCell(12, 1);
        QCOMPARE(date.CellKind, TCellValue::Kind::Date);
        QCOMPARE(date.DateTime, QDateTime(QDate(2024, 5, 17), QTime(0, 0)));
        // K2 holds the last non-empty text of row 2, so its column, 11, is that row's last used
        // column.
        QCOMPARE(app.LastUsedColumn(2), 11);
        QVERIFY(app.QuitExcel());
        // A read after the reader went away fails, and reads as "0".
        QCOMPARE(Text(app, 1, 1), QStringLiteral("0"));
    }

    void cellValueToText_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::addColumn<TCellValue>("value");
        QTest::addColumn<QString>("text");
        const QDateTime midnight(QDate(2024, 5, 17), QTime(0, 0));
        const QDateTime afternoon(QDate(2024, 5, 17), QTime(14, 30));
        // Whole numbers lose the fraction, fractions take the locale's separator, and a number
        // keeps at most 15 significant digits, as 1/3 shows.
        QTest::newRow("whole number") << false << TCellValue::FromNumber(12) << "12";
        QTest::newRow("fraction, comma") << true << TCellValue::FromNumber(4.5) << "4,5";
        QTest::newRow("fraction, point") << false << TCellValue::FromNumber(4.5) << "4.5";
        QTest::newRow("15 digits") << false << TCellValue::FromNumber(1.0 / 3) << "0.333333333333333";
        QTest::newRow("text unchanged") << false << TCellValue::FromText(" 7 ") << " 7 ";
        // An empty value gives an empty text while a failed read gives "0"; booleans come out as
        // Ukrainian words.
        QTest::newRow("empty") << false << TCellValue() << "";
        QTest::newRow("failed read") << false << TCellValue::FailedRead() << "0";
        QTest::newRow("true") << false << TCellValue::FromBoolean(true) << "ІСТИНА";
        QTest::newRow("false") << false << TCellValue::FromBoolean(false) << "ХИБНІСТЬ";
        QTest::newRow("error") << false << TCellValue::FromError("#DIV/0!") << "#DIV/0!";
        // A date at midnight prints only the day; any other time adds hours and minutes.
        QTest::newRow("date, no midnight time") << true << TCellValue::FromDateTime(midnight) << "17.05.2024";
        QTest::newRow("date with time") << true << TCellValue::FromDateTime(afternoon) << "17.05.2024 14:30";
    }
    void cellValueToText()
    {
        QFETCH(bool, comma);
        QFETCH(TCellValue, value);
        QFETCH(QString, text);
        // The comma column chooses the locale for this row, so one value can be checked with
        // either separator.
        TLocaleGuard guard(comma ? CommaLocale() : PointLocale());
        QCOMPARE(CellValueToText(value), text);
    }

    void openWithoutStartFails()
    {
        TExcelApp app;
        // Without StartExcel nothing opens; reads then give the failed-read "0", and QuitExcel
        // returns false as well.
        QVERIFY(!app.OpenWorkbook(FixturePath("group.xls")));
        QCOMPARE(Text(app, 1, 1), QStringLiteral("0"));
        QVERIFY(!app.QuitExcel());
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        // Damaged variants are cut from the real fixtures, so truncation hits real structures;
        // each row's reason is a substring expected in LastError.
        const QByteArray xls = ReadAll(FixturePath("group.xls"));
        const QByteArray xlsx = ReadAll(FixturePath("group.xlsx"));
        const QByteArray ods = ReadAll(FixturePath("group.ods"));
        // Files that are no workbook at all are refused for that, whatever their extension says.
        QTest::newRow("empty file") << "a.xls" << QByteArray("") << "не книга";
        QTest::newRow("text file") << "a.xlsx" << QByteArray("Прізвище;Ім'я\n") << "не книга";
        QTest::newRow("truncated xls") << "t.xls" << xls.left(xls.size() / 2) << "пошкоджено";
        QTest::newRow("xls header only") << "t.xls" << xls.left(600) << "пошкоджено";
        QTest::newRow("truncated xlsx") << "t.xlsx" << xlsx.left(xlsx.size() / 2) << "пошкоджено";
        QTest::newRow("truncated ods") << "t.ods" << ods.left(ods.size() / 2) << "пошкоджено";
        // Each starts with its container's signature, ZIP or compound file, then filler, so
        // reading gets past the first check and has to fail further in.
        QTest::newRow("zip of garbage")
            << "g.xlsx" << QByteArray("PK\x03\x04").append(QByteArray(5000, 'x')) << "пошкоджено";
        QTest::newRow("compound file of garbage")
            << "g.xls" << QByteArray::fromHex("D0CF11E0A1B11AE1").append(QByteArray(5000, '\x7f'))
            << "пошкоджено";
        // The extra record in the globals is what must be reported with the password reason.
        QTest::newRow("encrypted xls")
            << "e.xls"
            << MakeCfb({{"Workbook", XlsWorkbookStream(BiffRecord(0x002F, QByteArray(54, '\x01')))}})
            << "паролем";
        // A compound file holding these two streams instead of a Workbook stream is refused for a
        // password, not as a non-workbook.
        QTest::newRow("password-protected xlsx") << "e.xlsx"
                                                 << MakeCfb({{"EncryptionInfo", QByteArray(600, '\x02')},
                                                             {"EncryptedPackage", QByteArray(700, '\x03')}})
                                                 << "паролем";
        QTest::newRow("compound file without a workbook")
            << "w.xls" << MakeCfb({{"WordDocument", QByteArray(600, 'w')}}) << "не книга";
        QByteArray loop = MakeCfb({{"Workbook", XlsWorkbookStream({})}});
        // Writes the 32-bit value 2 at byte 520, the third 32-bit entry after the first 512 bytes;
        // reading must notice the repeat instead of following it without end.
        qToLittleEndian<quint32>(2, loop.data() + 512 + 4 * 2); // the stream's sector points at itself
        QTest::newRow("looping sector chain") << "l.xls" << loop << "пошкоджено";
        // Excel 5.0/95 is read now: one with no sheet is refused for that, not for its age.
        QTest::newRow("Excel 5 workbook without sheets")
            << "old.xls"
            << MakeCfb({{"Book", BiffRecord(0x0809, QByteArray::fromHex("0005050000000000")) +
                                     BiffRecord(0x000A, {})}})
            << "немає аркушів";
        // An older workbook in a Book stream is refused for its age.
        QTest::newRow("Excel 4.0 workbook")
            << "old4.xls" << MakeCfb({{"Book", BiffRecord(0x0409, QByteArray::fromHex("040000010000")) + BiffRecord(0x000A, {})}})
            << "застарілий";
    }
    void damagedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        TExcelApp app;
        QVERIFY(app.StartExcel());
        // WriteFile puts the bytes in the temporary folder and its path goes straight to
        // OpenWorkbook, which has to fail.
        QVERIFY(!app.OpenWorkbook(WriteFile(dir, name, data)));
        QVERIFY2(app.LastError().contains(reason), qPrintable(app.LastError()));
        // A failed open keeps nothing: A1 reads as a failed read.
        QCOMPARE(Text(app, 1, 1), QStringLiteral("0"));
    }

    void filesThatAreNotThere()
    {
        QTemporaryDir dir;
        TExcelApp app;
        app.StartExcel();
        // A missing file and a folder given as a file get different reasons, and QuitExcel still
        // returns true after both failed opens.
        QVERIFY(!app.OpenWorkbook(dir.filePath("missing.xls")));
        QVERIFY(app.LastError().contains("не знайдено"));
        QVERIFY(!app.OpenWorkbook(dir.path()));
        QVERIFY(app.LastError().contains("папка"));
        QVERIFY(app.QuitExcel());
    }

    void textResultAfterSharedOrArrayFormula_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QStringList>("b1c1b2"); // the texts of B1, C1 and B2
        // Every row ends with a text formula in B2 and its result, so each case also checks that
        // reading recovers after B1.
        const QByteArray b2 = TextFormula(1, 1) + StringResult("Гончар");
        // In the first three cases a shared-formula, array or data-table record sits between B1's
        // formula and its text, and the text must still reach B1.
        QTest::newRow("shared formula") << TextFormula(0, 1) + SharedFormula() + StringResult("Петренко") + b2
                                        << QStringList({"Петренко", "", "Гончар"});
        QTest::newRow("array formula") << TextFormula(0, 1) + ArrayFormula() + StringResult("Петренко") + b2
                                       << QStringList({"Петренко", "", "Гончар"});
        QTest::newRow("data table") << TextFormula(0, 1) + DataTable() + StringResult("Петренко") + b2
                                    << QStringList({"Петренко", "", "Гончар"});
        QTest::newRow("plain formula")
            << TextFormula(0, 1) + StringResult("Петренко") + b2 << QStringList({"Петренко", "", "Гончар"});
        // A text after the next cell belongs to no formula before it.
        QTest::newRow("next cell comes first")
            << TextFormula(0, 1) + SharedFormula() + Label(0, 2, "ч") + StringResult("чуже") + b2
            << QStringList({"", "ч", "Гончар"});
        // With no text record before the sheet ends, B1 stays empty and the open still succeeds.
        QTest::newRow("sheet ends first") << TextFormula(0, 1) + SharedFormula() << QStringList({"", "", ""});
    }
    void textResultAfterSharedOrArrayFormula()
    {
        QFETCH(QByteArray, records);
        QFETCH(QStringList, b1c1b2);
        QTemporaryDir dir;
        TExcelApp app;
        app.StartExcel();
        // A one-sheet workbook built from the row's records; the open has to succeed in every
        // case.
        QVERIFY2(
            app.OpenWorkbook(WriteFile(dir, "f.xls", MakeCfb({{"Workbook", XlsWorkbookStream({}, records)}}))),
            qPrintable(app.LastError()));
        QCOMPARE(QStringList({Text(app, 2, 1), Text(app, 3, 1), Text(app, 2, 2)}), b1c1b2);
    }

    // Names, genders and text marks that formulas give, as the window and the command line read them.
    void formulaResultsInEveryFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "formulas.xls";
        QTest::newRow("xlsx") << "formulas.xlsx";
        QTest::newRow("ods") << "formulas.ods";
    }
    void formulaResultsInEveryFormat()
    {
        QFETCH(QString, file);
        TExcelApp app;
        app.StartExcel();
        QVERIFY2(app.OpenWorkbook(FixturePath(file)), qPrintable(app.LastError()));
        // ReadSheetPupils gets the subject count; its first callback always answers true and its
        // second moves each pupil into the list.
        const QStringList subjects = ReadSheetSubjects(app);
        QCOMPARE(subjects, QStringList({"Історія", "Фізика", "Хімія"}));
        TPupils pupils;
        ReadSheetPupils(
            app, subjects.size(), [] { return true; }, [&](TPupil&& p) { pupils.push_back(std::move(p)); });
        QStringList names, genders, marks;
        for (const TPupil& p : pupils) {
            names << p.FIO;
            genders << p.Gender;
            marks << p.Marks.join('|');
        }
        QCOMPARE(names, QStringList({"Петренко Марія Іванівна", "Гончар Богдан Олегович",
                                     "Лисенко Оксана Петрівна", "Мороз Тарас Андрійович"}));
        QCOMPARE(genders, QStringList({"ж", "ч", "ж", "ч"}));
        // Each pupil's marks in subject order, joined by |; numbers and text marks come out alike.
        QCOMPARE(marks, QStringList({"10|зв|12", "12|7|11", "9|на|10", "зарах.|8|9"}));
        QCOMPARE(pupils.front().RegNum, QStringLiteral("201"));
    }

    // Files made to break a reader: each is refused at once, with the reason and the part.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("part unpacking past the limit") << "bomb.xlsx"
                                                       << "завелик";
        QTest::newRow("row repeated to the end of the sheet") << "repeated.ods"
                                                              << "завелик";
        QTest::newRow("nested shared string") << "deep-shared-string.xlsx"
                                              << "xl/sharedStrings.xml: елементи вкладено глибше";
        QTest::newRow("nested inline string") << "deep-inline-string.xlsx"
                                              << "xl/worksheets/sheet1.xml: елементи вкладено глибше";
        QTest::newRow("nested spans") << "deep-span.ods"
                                      << "content.xml: елементи вкладено глибше";
        QTest::newRow("20 MB text") << "long-text.xlsx"
                                    << "xl/worksheets/sheet1.xml: завеликий суцільний текст";
        QTest::newRow("a million spaces in a cell") << "many-spaces.ods"
                                                    << "content.xml завеликий текст клітинки";
        QTest::newRow("a million shared strings") << "many-shared-strings.xlsx"
                                                  << "таблиця текстів книги завелика";
        QTest::newRow("20,000 attributes") << "many-attributes.xlsx"
                                           << "xl/worksheets/sheet1.xml: елемент має понад 1000 атрибутів";
        QTest::newRow("many wide elements") << "wide-elements.xlsx"
                                            << "забагато елементів з сотнями атрибутів";
        QTest::newRow("16,379 subjects") << "many-subjects.ods"
                                         << "понад 300 предметів";
        QTest::newRow("20,000 graduates") << "many-graduates.ods"
                                          << "понад 10000 випускників";
        QTest::newRow("100,000 sheets") << "many-sheets.xlsx"
                                        << "xl/workbook.xml: понад 65536 записів";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TExcelApp app;
        app.StartExcel();
        // Each fixture must be refused by OpenWorkbook, and the reason must name the limit that
        // stopped it, with the part name where the row gives one.
        QVERIFY(!app.OpenWorkbook(FixturePath(file)));
        QVERIFY2(app.LastError().contains(reason), qPrintable(app.LastError()));
        QCOMPARE(Text(app, 2, 3), QStringLiteral("0")); // nothing of the file is kept
    }

    // Counts that run past the sheet or the integers are read without overflow; the rest stays.
    void hugeCountsAreReadSafely_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("row numbers past 2^31") << "huge-row-numbers.xlsx"
                                               << "Іваненко Іван";
        QTest::newRow("columns repeated past 2^31") << "columns-past-int.ods"
                                                    << "Іваненко Іван";
    }
    void hugeCountsAreReadSafely()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        TExcelApp app;
        app.StartExcel();
        // Unlike the refused files these open, and B3 still reads the name.
        QVERIFY2(app.OpenWorkbook(FixturePath(file)), qPrintable(app.LastError()));
        QCOMPARE(Text(app, 2, 3), name);
        // The last row of the sheet has no used column and row 4 at most one, so the huge counts
        // spread no cells.
        QCOMPARE(app.LastUsedColumn(TSheetData::MaxRows), 0);
        QVERIFY(app.LastUsedColumn(4) <= 1);
    }

    // A cell repeated down a million rows (found by fuzzing: a second and 135 MB for
    // 483 bytes) keeps only the rows an evaluation sheet can reach.
    void farCellsAreNotKept()
    {
        TExcelApp app;
        app.StartExcel();
        QVERIFY2(app.OpenWorkbook(FixturePath("fuzz-text-repeated-down.ods")), qPrintable(app.LastError()));
        // The repeated cell is kept in every row up to MaxReadRows and gone one row later, where
        // it reads as empty text rather than the failed-read "0".
        QCOMPARE(Text(app, 1, 1), QStringLiteral("1"));
        QCOMPARE(Text(app, 1, TImportLimits::MaxReadRows), QStringLiteral("1"));
        QCOMPARE(Text(app, 1, TImportLimits::MaxReadRows + 1), QString());
        QCOMPARE(app.LastUsedColumn(TImportLimits::MaxReadRows + 1), 0);

        TSheetData sheet;
        // A cell past MaxReadColumns makes Set return true, yet nothing is stored and row 2 gains
        // no column.
        QVERIFY(sheet.Set(TImportLimits::MaxReadColumns + 1, 2, TCellValue::FromText("far")));
        QCOMPARE(sheet.CellCount(), 0);
        QCOMPARE(sheet.LastColumn(2), 0);
    }

    void cellTextLimits()
    {
        TSheetData sheet;
        // Exactly MaxCellChars characters fit; one more makes Set return false, leaves the cell
        // empty and names it in LimitError: column 28 is AB, since A to Z take 26 and 27 is AA.
        QVERIFY(sheet.Set(2, 12, TCellValue::FromText(QString(TImportLimits::MaxCellChars, 'x'))));
        QVERIFY(sheet.LimitError().isEmpty());
        QVERIFY(!sheet.Set(28, 12, TCellValue::FromText(QString(TImportLimits::MaxCellChars + 1, 'x'))));
        QVERIFY2(sheet.LimitError().contains("AB12"), qPrintable(sheet.LimitError()));
        QCOMPARE(sheet.Get(28, 12).CellKind, TCellValue::Kind::Empty);
        // The text of all cells together is bounded too.
        TSheetData full;
        const TCellValue text = TCellValue::FromText(QString(TImportLimits::MaxCellChars, 'y'));
        // Fills column A row by row with full-size texts until Set refuses one; the accepted rows
        // equal MaxSheetChars divided by MaxCellChars, rounded down.
        int row = 1;
        while (full.Set(1, row, text)) {
            ++row;
        }
        QCOMPARE(qsizetype(row - 1), TImportLimits::MaxSheetChars / TImportLimits::MaxCellChars);
        QVERIFY(full.LimitError().contains("завеликий текст"));
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDate");
        // Date and time codes count even with a text section or an elapsed-hours bracket, while
        // digits, colour brackets, quoted or escaped letters and a locale tag make no date.
        QTest::newRow("day.month.year") << "DD.MM.YYYY" << true;
        QTest::newRow("ISO with text part") << "yyyy-mm-dd;@" << true;
        QTest::newRow("elapsed hours") << "[h]:mm" << true;
        QTest::newRow("plain decimals") << "0.00" << false;
        QTest::newRow("General") << "General" << false;
        QTest::newRow("colour and negative section") << "0.00;[Red]-0.00" << false;
        QTest::newRow("letters in quotes") << "0\" дм\"" << false;
        QTest::newRow("currency with locale tag") << "#,##0.00 [$грн.-422]" << false;
        QTest::newRow("escaped letter") << "0\\d" << false;
    }
    void dateFormats()
    {
        QFETCH(QString, code);
        QFETCH(bool, isDate);
        QCOMPARE(IsDateFormatCode(code), isDate);
    }

    void serialDates()
    {
        // 45429 in the 1900 system is 17 May 2024. Serial 1 is 1 January 1900, yet plain counting
        // would put 61 on 2 March; it lands on 1 March because Excel's 1900 system counts a 29
        // February 1900 that the calendar lacks.
        QCOMPARE(SerialToDateTime(45429, false).date(), QDate(2024, 5, 17));
        QCOMPARE(SerialToDateTime(1, false).date(), QDate(1900, 1, 1));
        QCOMPARE(SerialToDateTime(61, false).date(), QDate(1900, 3, 1));
        // The 1904 system starts with 0 on 1 January 1904, and a fraction of .5 is noon.
        QCOMPARE(SerialToDateTime(0, true).date(), QDate(1904, 1, 1));
        QCOMPARE(SerialToDateTime(45429.5, false).time(), QTime(12, 0));
        // A negative serial and one far past any calendar date give an invalid result instead of a
        // wrapped date.
        QVERIFY(!SerialToDateTime(-1, false).isValid());
        QVERIFY(!SerialToDateTime(1e12, false).isValid());
        // Built-in format 14 is a date, format 2 is not.
        QVERIFY(IsBuiltinDateFormat(14));
        QVERIFY(!IsBuiltinDateFormat(2));
    }

    void cellReferences()
    {
        int c = 0, r = 0;
        // Columns and rows come back 1-based: B12 is column 2, row 12. XFD1048576 is accepted with
        // column 16384, and XFE is one column past it.
        QVERIFY(ParseCellReference("B12", c, r));
        QCOMPARE(c, 2);
        QCOMPARE(r, 12);
        QVERIFY(ParseCellReference("XFD1048576", c, r));
        QCOMPARE(c, 16384);
        QVERIFY(!ParseCellReference("XFE1", c, r));
        // Row 0, a bare number, a bare column and a negative row are all rejected.
        QVERIFY(!ParseCellReference("A0", c, r));
        QVERIFY(!ParseCellReference("12", c, r));
        QVERIFY(!ParseCellReference("AB", c, r));
        QVERIFY(ParseCellReference("xfd7", c, r)); // lower case, as some writers give it
        QCOMPARE(c, 16384);
        QVERIFY(!ParseCellReference("B-1", c, r));
        QVERIFY(!ParseCellReference("\xD0\x90" "1", c, r)); // a Cyrillic letter is no column
    }
};

// Builds a main that runs the TestWorkbook slots without a GUI application.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_Workbook.moc"

/*
 * Checks how TExcelApp reads Excel 5.0/95 workbooks, comparing them with later-format twins and
 * with hand-built records. The helpers in the unnamed namespace assemble little-endian records
 * into a globals part, one sheet and an end, and MakeCfb wraps them in a compound file. OpenBytes
 * writes the bytes to a temporary file and opens it, so each data row is a whole workbook. Fixture
 * tests compare every cell, the graduates found by ReadSheetSubjects and ReadSheetPupils, and the
 * PDF made by the program's command line with those of the same workbook as Excel 97 or .ods.
 * Other tests check the code-page tables against ICU, and check that damaged, hostile or older
 * files are refused with a reason and leave nothing behind.
 */
#include "core/import/CfbFile.h"
#include "core/import/CodePages.h"
#include "core/import/EvaluationSheet.h"
#include "core/import/ExcelApp.h"
#include "core/import/XlsReader.h"
#include "support/CfbWriter.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// The Excel 97 records of a committed .xls.
QByteArray WorkbookStream(const QString& path)
{
    // The fixture is opened as a compound file and its Workbook stream is taken; a file that does
    // not open gives an empty array.
    TCfbFile cfb;
    return cfb.Open(ReadAll(path)) ? cfb.ReadStream(QStringLiteral("Workbook")) : QByteArray();
}

QString Text(const TExcelApp& app, int column, int row)
{
    // Cells are read by column then row, both counted from 1, so A1 is (1, 1) while the records
    // built below count from 0.
    return CellValueToText(app.ReadCell(column, row));
}

QByteArray U16(quint16 v)
{
    // v is written low byte first, the byte order of every field built here.
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray U32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Excel 5.0/95 records: a BOF of version 0x0500, texts as a count of bytes and the bytes.
QByteArray Bof5(quint16 kind)
{
    // Version 0x0500 marks Excel 5.0/95. kind tells what the BOF opens: Biff5Stream passes 0x0005
    // for the globals and 0x0010 for the sheet. The last two fields are fixed.
    return BiffRecord(0x0809, U16(0x0500) + U16(kind) + U16(0x096C) + U16(0x07C9));
}
QByteArray CodePage(quint16 cp)
{
    // Gives the code page in which the workbook's single-byte texts are decoded.
    return BiffRecord(0x0042, U16(cp));
}
QByteArray Cell(quint16 row, quint16 col)
{
    // Row and column, both from 0, then a zero 16-bit field: the six bytes each cell record here
    // starts with.
    return U16(row) + U16(col) + U16(0);
}
QByteArray Label(quint16 row, quint16 col, const QByteArray& bytes)
{
    // The count is cut to 16 bits, so texts built here must stay under 65536 bytes.
    return BiffRecord(0x0204, Cell(row, col) + U16(quint16(bytes.size())) + bytes);
}
// A text in two fonts: the text, then its runs of (first character, font).
QByteArray RString(quint16 row, quint16 col, const QByteArray& bytes)
{
    // The run bytes after the text are fixed; only the text is expected back in A1.
    return BiffRecord(0x00D6, Cell(row, col) + U16(quint16(bytes.size())) + bytes + '\x02' + Hex("00000205"));
}
QByteArray Number(quint16 row, quint16 col, double v)
{
    // The double's eight bytes follow the cell, low byte first.
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return BiffRecord(0x0203, Cell(row, col) + b);
}
QByteArray BoolErr(quint16 row, quint16 col, quint8 value, bool error)
{
    // One value byte, then a flag byte: 0 for a boolean, 1 for an error code.
    return BiffRecord(0x0205, Cell(row, col) + char(value) + char(error ? 1 : 0));
}
// A formula whose result is a text, which the STRING record after it gives.
QByteArray TextFormula(quint16 row, quint16 col)
{
    // The fixed bytes after the cell give the result field and the formula's bytes. The text
    // itself comes from the StringResult record placed after it.
    return BiffRecord(0x0006,
                      Cell(row, col) + Hex("000000000000FFFF") + U16(0) + U32(0) + U16(3) + Hex("170100"));
}
QByteArray StringResult(const QByteArray& bytes)
{
    return BiffRecord(0x0207, U16(quint16(bytes.size())) + bytes);
}
QByteArray Eof()
{
    return BiffRecord(0x000A, {});
}

// A workbook stream: the globals with the given records, one BOUNDSHEET (moved by
// offsetShift from where the sheet lies), then the sheet with the given records.
QByteArray Biff5Stream(const QByteArray& globalsExtra, const QByteArray& sheetRecords, qint64 offsetShift = 0)
{
    const QByteArray name = "Sheet1";
    const QByteArray globals = Bof5(0x0005) + globalsExtra;
    // Whole length of the BOUNDSHEET record: the four-byte header, the four-byte offset, two zero
    // bytes, the length byte and the name, so 17 bytes for Sheet1.
    const int boundSize = 4 + 4 + 2 + 1 + int(name.size());
    // The sheet's BOF lies right after the globals, this record and the globals' EOF. With no
    // extra globals the BOF record is 12 bytes, so the offset is 12 + 17 + 4 = 33, plus
    // offsetShift.
    const quint32 sheetOffset = quint32(globals.size() + boundSize + Eof().size() + offsetShift);
    const QByteArray bound = BiffRecord(0x0085, U32(sheetOffset) + Hex("0000") + char(name.size()) + name);
    // The globals end with their own EOF, and the sheet follows with another.
    return globals + bound + Eof() + Bof5(0x0010) + sheetRecords + Eof();
}

// What OpenBytes saw: whether the workbook opened, the app's last error and the text of A1.
struct TOpened {
    bool ok = false;
    QString error;
    QString a1;
};

TOpened OpenBytes(const QByteArray& data, const QString& name = QStringLiteral("book.xls"))
{
    // The temporary folder and its file last only for this call, and A1 is read before they go.
    QTemporaryDir dir;
    TExcelApp app;
    app.StartExcel();
    TOpened r;
    r.ok = app.OpenWorkbook(WriteFile(dir, name, data));
    r.error = app.LastError();
    r.a1 = Text(app, 1, 1);
    return r;
}

TPupils Pupils(const TExcelApp& app, qsizetype subjects)
{
    TPupils pupils;
    // The first callback always answers true. The second moves each pupil read into the list, in
    // the order they are read.
    ReadSheetPupils(
        app, subjects, [] { return true; }, [&](TPupil&& p) { pupils.push_back(std::move(p)); });
    return pupils;
}

} // namespace

class TestBiff5 : public QObject {
    Q_OBJECT
private slots:
    // A point as decimal mark, so the number cell 4.5 reads back as "4.5".
    void initTestCase() { QLocale::setDefault(PointLocale()); }

    // Each Excel 95 workbook reads to the very cells of the same workbook in a later format.
    void sameCellsAsLaterFormats_data()
    {
        QTest::addColumn<QString>("excel95");
        QTest::addColumn<QString>("twin");
        QTest::addColumn<int>("minCells");
        QTest::addColumn<QString>("a1"); // what the active sheet begins with
        const QString group = QStringLiteral("Оціночна відомість групи 21");
        // The .ods twins hold LibreOffice's TRUE() as the number 1: the cells are compared with
        // the Excel 97 twin where a sheet has one, the graduates with both below.
        QTest::newRow("group, 1251") << "group-excel95.xls"
                                     << "group.xls" << 50 << group;
        QTest::newRow("group, UTF-16") << "group-excel95-utf16.xls"
                                       << "group.xls" << 50 << group;
        QTest::newRow("formulas, 1251, as .xls") << "formulas-excel95.xls"
                                                 << "formulas.xls" << 40 << "Відомість з формулами";
        QTest::newRow("formulas, 1251, as .ods") << "formulas-excel95.xls"
                                                 << "formulas.ods" << 40 << "Відомість з формулами";
        QTest::newRow("1251, every sign") << "cp1251-excel95.xls"
                                          << "cp1251.xls" << 18 << "Bytes";
        QTest::newRow("1252, every sign") << "cp1252-excel95.xls"
                                          << "cp1252.xls" << 18 << "Bytes";
        QTest::newRow("866, every sign") << "cp866-excel95.xls"
                                         << "cp866.xls" << 18 << "Bytes";
        QTest::newRow("Mac Cyrillic, every sign") << "cp10007-excel95.xls"
                                                  << "cp10007.xls" << 18 << "Bytes";
        const QString western = QStringLiteral("Évaluation — groupe 7 «été»");
        QTest::newRow("LibreOffice, 1252") << "western-excel95.xls"
                                           << "western.xls" << 40 << western;
    }
    void sameCellsAsLaterFormats()
    {
        QFETCH(QString, excel95);
        QFETCH(QString, twin);
        QFETCH(int, minCells);
        QFETCH(QString, a1);
        // Both files stay open side by side so that each cell can be compared at once.
        TExcelApp old, later;
        old.StartExcel();
        later.StartExcel();
        QVERIFY2(old.OpenWorkbook(FixturePath(excel95)), qPrintable(old.LastError()));
        QVERIFY2(later.OpenWorkbook(FixturePath(twin)), qPrintable(later.LastError()));
        QCOMPARE(Text(old, 1, 1), a1);
        int cells = 0;
        for (int row = 1; row <= 100; ++row) {
            // Each row is scanned up to the last used column of either file, so a cell present in
            // only one of them is still compared.
            const int last = std::max(old.LastUsedColumn(row), later.LastUsedColumn(row));
            for (int col = 1; col <= last; ++col) {
                const TCellValue a = old.ReadCell(col, row);
                const TCellValue b = later.ReadCell(col, row);
                const QString where = CellName(col, row);
                QVERIFY2(CellValueToText(a) == CellValueToText(b),
                         qPrintable(where + ": " + CellValueToText(a) + " / " + CellValueToText(b)));
                // Kinds must match, except that two empty cells may report different kinds.
                QVERIFY2(a.CellKind == b.CellKind || (a.IsEmpty() && b.IsEmpty()), qPrintable(where));
                // Only non-empty cells of the Excel 95 file are counted; the minimum keeps two
                // empty reads from passing.
                cells += a.IsEmpty() ? 0 : 1;
            }
        }
        QVERIFY2(cells >= minCells, qPrintable(QString::number(cells)));
    }

    // The evaluation sheet as the window and the command line import it.
    void sameGraduatesAsLaterFormats_data()
    {
        QTest::addColumn<QString>("excel95");
        QTest::addColumn<QString>("twin");
        QTest::addColumn<QString>("firstName");
        const QString kovalenko = QStringLiteral("Коваленко Ірина Петрівна");
        const QString petrenko = QStringLiteral("Петренко Марія Іванівна");
        QTest::newRow("group, as .xls") << "group-excel95.xls"
                                        << "group.xls" << kovalenko;
        QTest::newRow("group, as .ods") << "group-excel95.xls"
                                        << "group.ods" << kovalenko;
        QTest::newRow("group, UTF-16, as .xls") << "group-excel95-utf16.xls"
                                                << "group.xls" << kovalenko;
        QTest::newRow("group, UTF-16, as .ods") << "group-excel95-utf16.xls"
                                                << "group.ods" << kovalenko;
        QTest::newRow("formulas, as .xls") << "formulas-excel95.xls"
                                           << "formulas.xls" << petrenko;
        QTest::newRow("formulas, as .ods") << "formulas-excel95.xls"
                                           << "formulas.ods" << petrenko;
        QTest::newRow("LibreOffice, as .xls") << "western-excel95.xls"
                                              << "western.xls"
                                              << "Müller Zoë Ånström";
        QTest::newRow("LibreOffice, as .ods") << "western-excel95.xls"
                                              << "western.ods"
                                              << "Müller Zoë Ånström";
    }
    void sameGraduatesAsLaterFormats()
    {
        QFETCH(QString, excel95);
        QFETCH(QString, twin);
        QFETCH(QString, firstName);
        TExcelApp old, later;
        old.StartExcel();
        later.StartExcel();
        QVERIFY2(old.OpenWorkbook(FixturePath(excel95)), qPrintable(old.LastError()));
        QVERIFY2(later.OpenWorkbook(FixturePath(twin)), qPrintable(later.LastError()));
        // Subjects must be found in both files and be equal; their count is then passed to
        // ReadSheetPupils for both files.
        const QStringList subjects = ReadSheetSubjects(old);
        QVERIFY(!subjects.isEmpty());
        QCOMPARE(subjects, ReadSheetSubjects(later));
        const TPupils a = Pupils(old, subjects.size());
        const TPupils b = Pupils(later, subjects.size());
        // At least three pupils, the same number in each file and the expected first name, before
        // the fields are compared pupil by pupil in order.
        QVERIFY(a.size() >= 3);
        QCOMPARE(a.size(), b.size());
        QCOMPARE(a.front().FIO, firstName);
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].FIO, b[i].FIO);
            QCOMPARE(a[i].Gender, b[i].Gender);
            QCOMPARE(a[i].Seria, b[i].Seria);
            QCOMPARE(a[i].Number, b[i].Number);
            QCOMPARE(a[i].RegNum, b[i].RegNum);
            QCOMPARE(a[i].Marks, b[i].Marks);
        }
    }

    // What the LibreOffice file holds, one kind of cell at a time: dates counted from 1904,
    // the result of a formula as a boolean and as an error, a text in two fonts.
    void westernCells()
    {
        TExcelApp app;
        app.StartExcel();
        QVERIFY2(app.OpenWorkbook(FixturePath("western-excel95.xls")), qPrintable(app.LastError()));
        const TCellValue date = app.ReadCell(12, 1);
        QCOMPARE(date.CellKind, TCellValue::Kind::Date);
        // The date is read as midnight of its day.
        QCOMPARE(date.DateTime, QDateTime(QDate(2024, 5, 17), QTime(0, 0)));
        QCOMPARE(app.ReadCell(13, 1).CellKind, TCellValue::Kind::Boolean);
        // A boolean result reads as the Ukrainian word ІСТИНА.
        QCOMPARE(Text(app, 13, 1), QStringLiteral("ІСТИНА"));
        QCOMPARE(app.ReadCell(14, 1).CellKind, TCellValue::Kind::Error);
        QCOMPARE(Text(app, 14, 1), QStringLiteral("#DIV/0!"));
        QCOMPARE(Text(app, 10, 3), QStringLiteral("Ça va"));
        QCOMPARE(Text(app, 5, 3), QStringLiteral("000777"));
        QCOMPARE(app.ReadCell(6, 3).CellKind, TCellValue::Kind::Number);
        QCOMPARE(Text(app, 8, 5), QStringLiteral("£12"));
        QVERIFY(app.ReadCell(11, 3).IsEmpty()); // formatted, without a value
    }

    // The tables against ICU's, where Qt has it: every byte of every code page.
    void codePagesMatchIcu_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("icuName");
        QTest::newRow("1251") << 1251 << "windows-1251";
        QTest::newRow("1252") << 1252 << "windows-1252";
        QTest::newRow("866") << 866 << "IBM866";
        QTest::newRow("10007") << 10007 << "x-mac-cyrillic";
        QTest::newRow("KOI8-R") << 20866 << "KOI8-R";
        QTest::newRow("KOI8-U") << 21866 << "KOI8-U";
    }
    void codePagesMatchIcu()
    {
        QFETCH(int, codePage);
        QFETCH(QString, icuName);
        // The name is passed as Latin-1 bytes. A name this Qt cannot decode leaves the decoder
        // invalid, and the test is skipped.
        QStringDecoder icu(icuName.toLatin1().constData());
        if (!icu.isValid()) {
            QSKIP("this Qt is built without ICU");
        }
        // Printable ASCII and the upper half: ICU's IBM code pages move a few control characters.
        QByteArray bytes;
        // 0x20 to 0xFF without 0x7F gives 223 bytes.
        for (int i = 0x20; i < 0x100; ++i) {
            if (i != 0x7F) {
                bytes += char(i);
            }
        }
        const QString ours = DecodeCodePage(bytes, codePage);
        const QString theirs = icu.decode(bytes);
        // Each byte must give exactly one UTF-16 unit in both decoders, so characters can be
        // compared by index.
        QCOMPARE(ours.size(), bytes.size());
        QCOMPARE(theirs.size(), bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // On a mismatch the message shows the byte and both code points in hex.
            QVERIFY2(ours[i] == theirs[i],
                     qPrintable(QStringLiteral("byte 0x%1: U+%2, ICU U+%3")
                                    .arg(quint8(bytes[i]), 2, 16, QLatin1Char('0'))
                                    .arg(ours[i].unicode(), 4, 16, QLatin1Char('0'))
                                    .arg(theirs[i].unicode(), 4, 16, QLatin1Char('0'))));
        }
    }

    void codePageDecoding_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString ukrainian = QStringLiteral("Привіт, Ґанно! Їжак і єнот");
        // These same bytes serve the 1251 row and the rows for code pages that have no table.
        const QByteArray cp1251 = Hex("CFF0E8E2B3F22C20A5E0EDEDEE2120AFE6E0EA20B320BAEDEEF2");
        QTest::newRow("1251") << 1251 << cp1251 << ukrainian;
        QTest::newRow("866") << 866 << Hex("8FE0A8A2A5E22C20F0A6A8AA2120F4F520F3") << "Привет, Ёжик! Її є";
        QTest::newRow("KOI8-U") << 21866 << Hex("F0D2C9D7A6D42C20BDC1CECECF2120B7D6C1CB20A620A4CECFD4")
                                << ukrainian;
        QTest::newRow("KOI8-R") << 20866 << Hex("F0D2C9D7C5D42C20B3D6C9CB") << "Привет, Ёжик";
        QTest::newRow("Mac Cyrillic")
            << 10007 << Hex("8FF0E8E2B4F22C20A2E0EDEDEE2120BAE6E0EA20B420B9EDEEF2") << ukrainian;
        QTest::newRow("1252") << 1252 << Hex("436166E920AB5A6FEBBB209720352080") << "Café «Zoë» — 5 €";
        // For 1200 each character takes two bytes, so twelve bytes give six letters.
        QTest::newRow("UTF-16") << 1200 << Hex("1F0440043804320456044204") << "Привіт";
        // An odd count leaves a last byte that is no whole character. It is dropped, so five bytes
        // give two letters.
        QTest::newRow("UTF-16, half a character dropped") << 1200 << Hex("1F04400438") << "Пр";
        // The workbooks read are Ukrainian: a code page without a table is read as 1251.
        QTest::newRow("Greek reads as 1251") << 1253 << cp1251 << ukrainian;
        QTest::newRow("Japanese reads as 1251") << 932 << cp1251 << ukrainian;
        QTest::newRow("empty") << 1251 << QByteArray() << "";
    }
    void codePageDecoding()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeCodePage(bytes, codePage), text);
    }

    // Records no writer at hand makes, built here: each gives A1's text.
    void recordsReadAsText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("a1");
        const QString ukrainian = QStringLiteral("Привіт, Ґанно! Їжак і єнот");
        const QByteArray cp1251 = Hex("CFF0E8E2B3F22C20A5E0EDEDEE2120AFE6E0EA20B320BAEDEEF2");
        // Each row is a whole compound file with one stream named Book that holds the records.
        const auto book = [](const QByteArray& globals, const QByteArray& sheet) {
            return MakeCfb({{"Book", Biff5Stream(globals, sheet)}});
        };
        QTest::newRow("1251") << book(CodePage(1251), Label(0, 0, cp1251)) << ukrainian;
        // With no code-page record, texts are read as 1251.
        QTest::newRow("no CODEPAGE: 1251") << book({}, Label(0, 0, cp1251)) << ukrainian;
        QTest::newRow("KOI8-U") << book(CodePage(21866),
                                        Label(0, 0,
                                              Hex("F0D2C9D7A6D42C20BDC1CECECF2120B7D6C1CB20A620A4CECFD4")))
                                << ukrainian;
        QTest::newRow("866") << book(CodePage(866), Label(0, 0, Hex("8FE0A8A2A5E22C20F0A6A8AA2120F4F520F3")))
                             << "Привет, Ёжик! Її є";
        // In a file marked 1200 the label's count is in bytes, not characters: 12 bytes give six
        // letters.
        QTest::newRow("UTF-16, the count in bytes")
            << book(CodePage(1200), Label(0, 0, Hex("1F0440043804320456044204"))) << "Привіт";
        // Gnumeric writes a text that is all ASCII in single bytes, in a file it marks UTF-16.
        QTest::newRow("UTF-16 file, ASCII in single bytes")
            << book(CodePage(1200), Label(0, 0, "XX 12")) << "XX 12";
        QTest::newRow("UTF-16 file, two ASCII bytes") << book(CodePage(1200), Label(0, 0, "XX")) << "XX";
        QTest::newRow("UTF-16 file, Latin in UTF-16")
            << book(CodePage(1200), Label(0, 0, Hex("4100E900"))) << "Aé";
        // A code page without a table is read as 1251, while 0 and 65535 are refused, as the
        // refused rows show.
        QTest::newRow("unknown code page: 1251") << book(CodePage(1253), Label(0, 0, cp1251)) << ukrainian;
        QTest::newRow("text in two fonts") << book(CodePage(1251), RString(0, 0, cp1251)) << ukrainian;
        QTest::newRow("formula's text")
            << book(CodePage(1251), TextFormula(0, 0) + StringResult(cp1251)) << ukrainian;
        // A record of another kind sits between the formula and its string record, and the text
        // must still reach A1.
        QTest::newRow("formula's text after its array formula")
            << book(CodePage(1251),
                    TextFormula(0, 0) +
                        BiffRecord(0x0221, Cell(0, 0) + Hex("0000") + U32(0) + U16(3) + Hex("170100")) +
                        StringResult(cp1251))
            << ukrainian;
        // Without a flags byte at the CONTINUE, unlike Excel 97's texts.
        QTest::newRow("text running on into CONTINUE")
            << book(CodePage(1251),
                    BiffRecord(0x0204, Cell(0, 0) + U16(quint16(cp1251.size())) + cp1251.left(10)) +
                        BiffRecord(0x003C, cp1251.mid(10)))
            << ukrainian;
        // 4.5 reads with a point, as the locale set in initTestCase has it.
        QTest::newRow("number") << book({}, Number(0, 0, 4.5)) << "4.5";
        QTest::newRow("boolean") << book({}, BoolErr(0, 0, 1, false)) << "ІСТИНА";
        QTest::newRow("error") << book({}, BoolErr(0, 0, 0x07, true)) << "#DIV/0!";
        // The stream may be named Workbook as well as Book.
        QTest::newRow("stream named Workbook")
            << MakeCfb({{"Workbook", Biff5Stream(CodePage(1251), Label(0, 0, cp1251))}}) << ukrainian;
        // Bare records with no compound file around them are read too.
        QTest::newRow("records without a compound file")
            << Biff5Stream(CodePage(1251), Label(0, 0, cp1251)) << ukrainian;
        // Excel 97's stream is read when a workbook has both.
        QTest::newRow("Excel 97 beside Excel 95")
            << MakeCfb({{"Book", Biff5Stream(CodePage(1251), Label(0, 0, "old"))},
                        {"Workbook", WorkbookStream(FixturePath("group.xls"))}})
            << "Оціночна відомість групи 21";
    }
    void recordsReadAsText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, a1);
        const TOpened opened = OpenBytes(file);
        QVERIFY2(opened.ok, qPrintable(opened.error));
        QCOMPARE(opened.a1, a1);
    }

    // Damaged and hostile Excel 95 files, and the older formats: each is refused with
    // the reason, and nothing of it is kept.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // A label in B3 and a number in F3, counted from 0 in the records.
        const QByteArray label = Label(2, 1, "Ivanenko");
        const QByteArray stream = Biff5Stream(CodePage(1251), label + Number(2, 5, 10));
        const auto book = [](const QByteArray& s) { return MakeCfb({{"Book", s}}); };

        // The stream ends with the 18-byte number record and the 4-byte EOF. Cutting 10 bytes ends
        // it 8 bytes into the number's data; cutting 20 leaves 2 bytes of the number's header.
        QTest::newRow("stream cut inside a record") << book(stream.left(stream.size() - 10)) << "обривається";
        QTest::newRow("stream cut inside a record header")
            << book(stream.left(stream.size() - 20)) << "обривається";
        // Cell (2, 5) is F3: row 2 from 0 is row 3, and column 5 is F. The message names the cell
        // in sheet letters.
        QTest::newRow("number record too short")
            << book(Biff5Stream({}, BiffRecord(0x0203, Cell(2, 5) + Hex("0000"))))
            << "клітинку F3 записано не повністю";
        // Two bytes of a row and no column.
        QTest::newRow("cell record without its column")
            << book(Biff5Stream({}, BiffRecord(0x0204, Hex("0200")))) << "обривається";
        // The count of 40 promises more than the eight bytes of Ivanenko that the record holds.
        QTest::newRow("label longer than its record")
            << book(Biff5Stream({}, BiffRecord(0x0204, Cell(2, 1) + U16(40) + "Ivanenko")))
            << "клітинку B3 записано не повністю";
        QTest::newRow("label of 65535 bytes in 14")
            << book(Biff5Stream({}, BiffRecord(0x0204, Cell(2, 1) + U16(0xFFFF) + "Ivanenko")))
            << "клітинку B3 записано не повністю";
        QTest::newRow("formula's text longer than its record")
            << book(Biff5Stream({}, TextFormula(0, 0) + BiffRecord(0x0207, U16(0xFFFF) + "abc")))
            << "клітинку A1 записано не повністю";
        QTest::newRow("two fonts, text past the record")
            << book(Biff5Stream({}, BiffRecord(0x00D6, Cell(0, 0) + U16(300) + "abc"))) << "не повністю";
        // The cell's own value is whole, but the three bytes after it leave a second cell
        // incomplete.
        QTest::newRow("MULRK split between cells")
            << book(Biff5Stream({}, BiffRecord(0x00BD, Cell(0, 0) + U32(0x40240000) + Hex("000000"))))
            << "клітинку A1 записано не повністю";
        // Code pages 0 and 65535 are refused and named by number, unlike a code page without a
        // table, which is read as 1251.
        QTest::newRow("code page 0") << book(Biff5Stream(CodePage(0), label))
                                     << "невідоме кодування тексту 0";
        QTest::newRow("code page 65535")
            << book(Biff5Stream(CodePage(0xFFFF), label)) << "невідоме кодування тексту 65535";
        // A code-page record holding a single byte.
        QTest::newRow("code page of one byte")
            << book(Biff5Stream(BiffRecord(0x0042, "\x01"), label)) << "обривається";
        // offsetShift moves the sheet's recorded start past the end of the stream, or seven bytes
        // back into the globals.
        QTest::newRow("sheet past the stream") << book(Biff5Stream({}, label, 1000000)) << "пошкоджено аркуш";
        QTest::newRow("sheet before its own start") << book(Biff5Stream({}, label, -7)) << "пошкоджено аркуш";
        // The length byte says 200 while only six name bytes follow.
        QTest::newRow("sheet name longer than its record")
            << book(Bof5(5) + BiffRecord(0x0085, U32(0) + Hex("0000") + char(200) + "Sheet1") + Eof())
            << "обривається";
        // A length byte of 90 with only five bytes after it.
        QTest::newRow("number format longer than its record")
            << book(Biff5Stream(BiffRecord(0x041E, U16(0xA4) + char(90) + "DD.MM"), label)) << "обривається";
        // Globals with no sheet record at all.
        QTest::newRow("no sheets") << book(Bof5(5) + CodePage(1251) + Eof()) << "немає аркушів";
        // A password record in the globals makes the file refused.
        QTest::newRow("password") << book(Biff5Stream(BiffRecord(0x002F, Hex("12345678")), label))
                                  << "паролем";
        // A BOF of version 0x0400 inside a compound file.
        QTest::newRow("unknown version")
            << book(BiffRecord(0x0809, U16(0x0400) + U16(5) + U32(0)) + Eof()) << "невідома версія";
        QTest::newRow("BOF of two bytes") << book(BiffRecord(0x0809, U16(0x0500))) << "обривається";
        // Excel 2.0–4.0 saved their records without a compound file.
        QTest::newRow("Excel 2.0") << BiffRecord(0x0009, U16(0x0002) + U16(0x0010)) + label + Eof()
                                   << "застарілий формат Excel (2.0–4.0)";
        QTest::newRow("Excel 3.0") << BiffRecord(0x0209, U16(0x0003) + U16(0x0010) + U16(0)) + label + Eof()
                                   << "застарілий формат Excel (2.0–4.0)";
        QTest::newRow("Excel 4.0 workbook") << BiffRecord(0x0409, U16(0x0004) + U16(0x0100) + U16(0)) + Eof()
                                            << "застарілий формат Excel (2.0–4.0)";
        QTest::newRow("Excel 4.0 in a compound file")
            << book(BiffRecord(0x0409, U16(0x0004) + U16(0x0010) + U16(0)) + Eof())
            << "застарілий формат Excel (2.0–4.0)";

        // The real file, damaged.
        const QByteArray group = ReadAll(FixturePath("group-excel95.xls"));
        // Half of the real file breaks the compound file itself, and the message still says the
        // file is damaged.
        QTest::newRow("real file cut in half") << group.left(group.size() / 2) << "пошкоджено";
        QByteArray noCodePage = group;
        // The value of the real file's code-page record is overwritten with 0.
        noCodePage.replace(Hex("42000200E304"), Hex("420002000000"));
        QTest::newRow("real file, code page 0") << noCodePage << "невідоме кодування тексту 0";
        QByteArray longLabel = group;
        // The label's count lies 10 bytes into the record, after the 4-byte header and the 6 cell
        // bytes, and 0xFFFF is written there. If the bytes are not found, the file stays whole.
        const qsizetype at = longLabel.indexOf(Hex("0402230000000000")); // A1 of the active sheet
        if (at >= 0) {
            qToLittleEndian<quint16>(0xFFFF, longLabel.data() + at + 10);
        }
        QTest::newRow("real file, first label 65535 bytes long")
            << longLabel << "клітинку A1 записано не повністю";
    }
    void refused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        TExcelApp app;
        app.StartExcel();
        QVERIFY(!app.OpenWorkbook(WriteFile(dir, QStringLiteral("book.xls"), file)));
        QVERIFY2(app.LastError().contains(reason), qPrintable(app.LastError()));
        QCOMPARE(Text(app, 2, 3), QStringLiteral("0")); // nothing of the file is kept
    }

    // The command line's PDF of an Excel 95 workbook is the PDF of the same workbook as Excel 97.
    void samePdfAsExcel97_data()
    {
        QTest::addColumn<QString>("excel95");
        QTest::addColumn<QString>("twin");
        QTest::addColumn<QString>("word"); // a word of the first graduate's name
        QTest::newRow("group, 1251") << "group-excel95.xls"
                                     << "group.xls"
                                     << "Коваленко";
        QTest::newRow("group, UTF-16") << "group-excel95-utf16.xls"
                                       << "group.xls"
                                       << "Коваленко";
        QTest::newRow("formulas") << "formulas-excel95.xls"
                                  << "formulas.xls"
                                  << "Петренко";
    }
    void samePdfAsExcel97()
    {
        QFETCH(QString, excel95);
        QFETCH(QString, twin);
        QFETCH(QString, word);
        QTemporaryDir dir;
        const QString oldPdf = dir.filePath("old.pdf");
        const QString laterPdf = dir.filePath("later.pdf");
        // Each run writes one PDF. A non-zero exit code fails the test with the program's error
        // output.
        TRun run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", oldPdf, FixturePath(excel95)});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        run = RunProgram(QStringLiteral(DUDAVAVO_EXE), {"--export-pdf", laterPdf, FixturePath(twin)});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // More than 20 words and the graduate's name must be found, so two empty or wrong PDFs
        // cannot pass.
        const QList<TPdfWord> a = PdfWords(oldPdf);
        const QList<TPdfWord> b = PdfWords(laterPdf);
        QVERIFY(a.size() > 20);
        QVERIFY(FindPdfWord(a, word) != nullptr);
        QCOMPARE(a.size(), b.size());
        // Every word must match in text, page and box exactly, in the same order.
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].Text, b[i].Text);
            QCOMPARE(a[i].Page, b[i].Page);
            QCOMPARE(a[i].XMin, b[i].XMin);
            QCOMPARE(a[i].YMin, b[i].YMin);
            QCOMPARE(a[i].XMax, b[i].XMax);
            QCOMPARE(a[i].YMax, b[i].YMax);
        }
        QCOMPARE(PdfPageCount(oldPdf), PdfPageCount(laterPdf));
    }
};

QTEST_GUILESS_MAIN(TestBiff5)
#include "tst_Biff5.moc"

/*
 * Tests that the importer reports damaged and password-protected spreadsheet containers in
 * Ukrainian. Every libzip error code must give a Ukrainian sentence with no English words left in
 * it. Damaged .xlsx archives must fail to open with a reason that names the part, while the same
 * archives without the fault still read. Protected .ods, .xlsx and .xls files must all give one
 * fixed sentence. Containers are built in memory with StoredZip and MakeCfb, written to a
 * temporary directory and opened through a TExcelApp after StartExcel; the last test runs the
 * built executable to check that the error reaches standard error with the file's path.
 */
#include "core/import/ExcelApp.h"
#include "core/import/ZipArchive.h"
#include "support/CfbWriter.h"
#include "support/StoredZip.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zip.h>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Words of English, as libzip and zlib write their messages: none may reach the user. The
// names of parts ("xl/workbook.xml") and of zip archives are no such words.
bool HasEnglishWords(const QString& text)
{
    // The part pattern is removed first, so a path such as "xl/worksheets/sheet1.xml" cannot leave
    // "worksheets" or "sheet" behind as English words.
    static const QRegularExpression part(QStringLiteral("[A-Za-z0-9_/.\\[\\]]+\\.xml"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    QString rest = text;
    // "libzip" must be removed before "zip": the other order would leave "lib", which has three
    // letters and would count as a word. For example, "це не zip-архів" becomes "це не -архів",
    // which has no Latin run of three letters.
    rest.remove(part).remove(QStringLiteral("libzip")).remove(QStringLiteral("zip"));
    return rest.contains(word);
}

// The four parts chain together as a minimal .xlsx: the package rels point to the workbook, the
// workbook's rels point to sheet1, and sheet1 holds an inline string in cell B3.
const QByteArray Rels =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const QByteArray Workbook =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray WorkbookRels =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const QByteArray Sheet =
    "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<sheetData><row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>Іваненко Іван</t></is></c></row></sheetData>"
    "</worksheet>";

// wrongChecksum names the part whose stored checksum StoredZip writes wrongly. Xlsx() with no
// argument is the sound container used in soundContainersRead.
QByteArray Xlsx(const QByteArray& wrongChecksum = {})
{
    return StoredZip({{"_rels/.rels", Rels},
                      {"xl/workbook.xml", Workbook},
                      {"xl/_rels/workbook.xml.rels", WorkbookRels},
                      {"xl/worksheets/sheet1.xml", Sheet}},
                     wrongChecksum);
}

// The text sits in the second cell of the third row, after two empty rows and one empty cell, so
// the .ods holds the same cell as B3 in the .xlsx.
const QByteArray Content =
    "<?xml version=\"1.0\"?><office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
    "<table:table table:name=\"A\"><table:table-row/><table:table-row/><table:table-row><table:table-cell/>"
    "<table:table-cell><text:p>Іваненко Іван</text:p></table:table-cell></table:table-row></table:table>"
    "</office:spreadsheet></office:body></office:document-content>";

// A manifest that says the part is enciphered, written with the prefix given.
QByteArray Manifest(const QByteArray& encrypted, const QByteArray& prefix = "manifest")
{
    // With prefix "m", every element and attribute is written as "m:...", and xmlns:m is bound to
    // the manifest namespace. The reader therefore has to go by the namespace, not by the literal
    // "manifest:" prefix.
    const QByteArray p = prefix + ":";
    return "<?xml version=\"1.0\"?><" + p + "manifest xmlns:" + prefix +
           "=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><" + p + "file-entry " + p +
           "full-path=\"/\" " + p + "media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/><" + p +
           "file-entry " + p + "full-path=\"" + encrypted + "\" " + p + "media-type=\"text/xml\"><" + p +
           "encryption-data " + p + "checksum-type=\"SHA1/1K\" " + p + "checksum=\"AAAA\"><" + p +
           "algorithm " + p + "algorithm-name=\"Blowfish CFB\" " + p + "initialisation-vector=\"AAAA\"/></" +
           p + "encryption-data></" + p + "file-entry></" + p + "manifest>";
}

QByteArray Ods(const QByteArray& manifest, const QByteArray& content = Content)
{
    return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                      {"content.xml", content},
                      {"META-INF/manifest.xml", manifest}});
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(PointLocale()); }

    // Every code libzip may report is a sentence of the interface, not the library's English.
    void libraryErrorsInUkrainian_data()
    {
        // Each row passes a libzip code and a system error number to ZipErrorText.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("text"); // a part of the sentence, or empty where any Ukrainian one will do
        QTest::newRow("checksum") << ZIP_ER_CRC << 0 << "контрольна сума не збігається";
        QTest::newRow("not a zip") << ZIP_ER_NOZIP << 0 << "це не zip-архів";
        QTest::newRow("inconsistent") << ZIP_ER_INCONS << 0 << "будову zip-архіву порушено";
        QTest::newRow("zlib: damaged data") << ZIP_ER_ZLIB << -3 << "стиснені дані пошкоджено";
        QTest::newRow("zlib: cut off") << ZIP_ER_ZLIB << -5 << "стиснені дані обриваються";
        QTest::newRow("zlib: memory") << ZIP_ER_ZLIB << -4 << "забракло пам’яті";
        QTest::newRow("compressed data invalid") << ZIP_ER_COMPRESSED_DATA << 0 << "стиснені дані пошкоджено";
        QTest::newRow("unknown compression") << ZIP_ER_COMPNOTSUPP << 0 << "невідомим способом";
        QTest::newRow("unknown encryption") << ZIP_ER_ENCRNOTSUPP << 0 << "зашифровано";
        QTest::newRow("password needed") << ZIP_ER_NOPASSWD << 0 << "книгу захищено паролем";
        QTest::newRow("wrong password") << ZIP_ER_WRONGPASSWD << 0 << "книгу захищено паролем";
        QTest::newRow("read: no permission") << ZIP_ER_READ << EACCES << "немає дозволу";
        QTest::newRow("open: missing") << ZIP_ER_OPEN << ENOENT << "файл не знайдено";
        QTest::newRow("open: disk") << ZIP_ER_OPEN << EIO << "диск не прочитав";
        // An errno that has no Ukrainian wording must still appear in the message as its number.
        QTest::newRow("seek: other errno") << ZIP_ER_SEEK << 12345 << "12345";
        QTest::newRow("premature end") << ZIP_ER_EOF << 0 << "обривається";
        QTest::newRow("multi-disk") << ZIP_ER_MULTIDISK << 0 << "томів";
        // Covers every code from 0 to two past ZIP_ER_CANCELLED, so codes without a named row, and
        // codes beyond that constant, must still give a Ukrainian sentence.
        for (int code = 0; code <= ZIP_ER_CANCELLED + 2; ++code) {
            QTest::addRow("code %d", code) << code << 0 << QString();
        }
    }
    void libraryErrorsInUkrainian()
    {
        QFETCH(int, code);
        QFETCH(int, system);
        QFETCH(QString, text);
        const QString message = ZipErrorText(code, system);
        // The Cyrillic class includes і, ї, є and ґ, so a sentence using only those Ukrainian
        // letters still counts.
        QVERIFY2(message.contains(QRegularExpression(QStringLiteral("[а-яіїєґ]"))), qPrintable(message));
        QVERIFY2(!HasEnglishWords(message), qPrintable(message));
        // QString::contains of an empty string is true, so rows from the loop only check the first
        // two conditions.
        QVERIFY2(message.contains(text), qPrintable(message));
    }

    // Containers damaged in ways libzip finds, each said in Ukrainian.
    void damagedContainers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        // Half of a real fixture loses the end of the archive, which libzip reports as not a zip
        // archive.
        const QByteArray group = ReadAll(FixturePath("group.xlsx"));
        QTest::newRow("checksum of the sheet")
            << "crc.xlsx" << Xlsx("xl/worksheets/sheet1.xml")
            << "файл пошкоджено (xl/worksheets/sheet1.xml: контрольна сума не збігається — дані в архіві "
               "пошкоджено)";
        QTest::newRow("checksum of the workbook")
            << "crc.xlsx" << Xlsx("xl/workbook.xml")
            << "файл пошкоджено (xl/workbook.xml: контрольна сума не збігається — дані в архіві пошкоджено)";
        QTest::newRow("cut in half") << "half.xlsx" << group.left(group.size() / 2)
                                     << "файл пошкоджено (це не zip-архів, або його кінець втрачено)";
        QByteArray moved = Xlsx();
        // The offset of the central directory is stored 16 bytes after the end-record signature.
        // Adding 2 to it makes the record point two bytes past the real directory; for example, an
        // offset of 300 becomes 302.
        const qsizetype directory = moved.lastIndexOf("PK\x05\x06") + 16;
        qToLittleEndian(qFromLittleEndian<quint32>(moved.constData() + directory) + 2,
                        moved.data() + directory);
        QTest::newRow("directory not where the end record says")
            << "moved.xlsx" << moved << "файл пошкоджено (будову zip-архіву порушено)";
        QByteArray inflated = group;
        // The sheet that was active, sheet2; its compressed bytes begin shortly after its name.
        const qsizetype sheet = inflated.indexOf("xl/worksheets/sheet2.xml");
        // Flips the bits of every third byte in a 300-byte window, changing 100 bytes. Only the
        // part name and colon are checked, so any of the sentences for damaged compressed data
        // passes.
        for (qsizetype i = sheet + 100; i < sheet + 400; i += 3) {
            inflated[i] = char(inflated[i] ^ 0x5A);
        }
        QTest::newRow("compressed sheet scrambled")
            << "scrambled.xlsx" << inflated << "xl/worksheets/sheet2.xml: ";
    }
    void damagedContainers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        TExcelApp app;
        app.StartExcel();
        // The open must fail; LastError then holds the reason.
        QVERIFY(!app.OpenWorkbook(WriteFile(dir, name, data)));
        QVERIFY2(app.LastError().contains(reason), qPrintable(app.LastError()));
        QVERIFY2(!HasEnglishWords(app.LastError()), qPrintable(app.LastError()));
        // After the failed open, the cell that the sound containers fill with the name reads "0".
        QCOMPARE(CellValueToText(app.ReadCell(2, 3)), QStringLiteral("0"));
    }

    // The same container without its fault reads, so the fault is what was refused.
    void soundContainersRead()
    {
        QTemporaryDir dir;
        for (const auto& [name, data] : QList<QPair<QString, QByteArray>>{
                 {"sound.xlsx", Xlsx()}, {"sound.ods", Ods(Manifest("styles.xml"))}}) {
            TExcelApp app;
            app.StartExcel();
            QVERIFY2(app.OpenWorkbook(WriteFile(dir, name, data)), qPrintable(app.LastError()));
            QCOMPARE(CellValueToText(app.ReadCell(2, 3)), QStringLiteral("Іваненко Іван"));
        }
    }

    // A document saved with a password is called protected, in the words the .xls and .xlsx readers use.
    void protectedDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("LibreOffice with a password") << "protected.ods" << ReadAll(FixturePath("protected.ods"));
        // The content is 3000 bytes that are not XML. Here the manifest entry with the "m" prefix
        // has to be recognised before the content is parsed.
        QTest::newRow("manifest of another prefix")
            << "p.ods" << Ods(Manifest("content.xml", "m"), QByteArray(3000, '\x9c'));
        // A password-protected .xlsx is a compound file holding EncryptionInfo and
        // EncryptedPackage streams, not a zip. The .xlsx reader must therefore detect the compound
        // file despite the extension.
        QTest::newRow("Excel with a password") << "p.xlsx"
                                               << MakeCfb({{"EncryptionInfo", QByteArray(600, '\x02')},
                                                           {"EncryptedPackage", QByteArray(700, '\x03')}});
        QTest::newRow("Excel 97 with a password")
            << "p.xls"
            << MakeCfb(
                   {{"Workbook", BiffRecord(0x0809, QByteArray::fromHex("0006050000000000")) +
                                     BiffRecord(0x002F, QByteArray(54, '\x01')) + BiffRecord(0x000A, {})}});
    }
    void protectedDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QTemporaryDir dir;
        TExcelApp app;
        app.StartExcel();
        QVERIFY(!app.OpenWorkbook(WriteFile(dir, name, data)));
        // An exact comparison: the .ods, .xlsx and .xls paths must produce the very same sentence.
        QCOMPARE(app.LastError(), QStringLiteral("книгу захищено паролем; збережіть її без пароля"));
    }

    // The command line names the file with the reason.
    void commandLineNamesTheFile()
    {
        QTemporaryDir dir;
        // The Cyrillic name with a space checks that the path is printed intact.
        const QString sheet =
            WriteFile(dir, QStringLiteral("відомість з помилкою.xlsx"), Xlsx("xl/worksheets/sheet1.xml"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY the process has no display to open, so the export has to run without
        // one. XDG_DATA_HOME is pointed into the temporary directory, which is deleted after the
        // test.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(DUDAVAVO_EXE),
                {QStringLiteral("--export-pdf"), dir.filePath("out.pdf"), sheet});
        // Waits up to 60 seconds; a hang fails the test instead of blocking it.
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        // The path is expected in native separators, as the executable prints it on each platform.
        QVERIFY2(err.contains(QDir::toNativeSeparators(sheet)) &&
                     err.contains(QStringLiteral("контрольна сума")),
                 qPrintable(err));
        // A failed import must not leave a partial PDF behind.
        QVERIFY(!QFile::exists(dir.filePath("out.pdf")));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ZipArchive.moc"

/*
 * Checks TXmlScanner against QXmlStreamReader: each well-formed part must give the expected events
 * and each malformed one a reason naming the part, however the input is cut. TDripDevice hands a
 * part over a few bytes per read, Trace turns the scanner's events into one comparable line, and
 * QtAccepts confirms each row's verdict with Qt. Further rows probe each TImportLimits bound one
 * step past it, the attribute lookups and skipping. The last tests build xlsx and ods containers
 * in memory with StoredZip and compare what ReadXlsxActiveSheet and ReadOdsActiveSheet leave in a
 * TSheetData.
 */
#include "core/import/ExcelApp.h"
#include "core/import/ImportLimits.h"
#include "core/import/XlsxReader.h"
#include "core/import/XmlScanner.h"
#include "core/import/ZipArchive.h"
#include "support/StoredZip.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>
#include <QXmlStreamReader>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Delivers its bytes a few at a time, so every token of a part is cut somewhere by a read.
class TDripDevice : public QIODevice {
public:
    // Opened Unbuffered so QIODevice keeps no buffer of its own and each read reaches readData,
    // getting at most m_step bytes.
    TDripDevice(const QByteArray& data, qint64 step)
        : m_data(data)
        , m_step(step)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Sequential, so the scanner cannot seek back or learn the size and must carry a cut token
    // across reads.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Smallest of the request, the step and what is left; with 10 bytes and step 3 the reads
        // give 3, 3, 3, 1 and then 0 at the end.
        const qint64 n = std::min({maxSize, m_step, m_data.size() - m_at});
        std::memcpy(data, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // Read only: any write fails.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    // Most bytes one read delivers.
    qint64 m_step;
    // Bytes handed out so far; only readData moves it.
    qint64 m_at = 0;
};

// The namespaces the scanner is told about: elements in them report 1 and 2, their place in the
// list counted from 1, and any other URI reports -1, as the traces show.
const QByteArray One = "urn:one";
const QByteArray Two = "urn:two";

// The events of a part in one line: <name{ns}> </name> "text", and at the end "! why" when it was refused.
QString Trace(const QByteArray& xml, qint64 step)
{
    TDripDevice device(xml, step);
    TXmlScanner scanner(device, QStringLiteral("part.xml"), {One, Two});
    QStringList out;
    for (;;) {
        switch (scanner.Next()) {
        case TXmlScanner::TEvent::StartElement:
            // Elements with no namespace print no braces; others print what Namespace() gives,
            // such as {1} for urn:one or {-1} for an unlisted URI.
            out << QStringLiteral("<%1%2>").arg(QString::fromUtf8(scanner.Name()),
                                                scanner.Namespace() == TXmlScanner::NoNamespace
                                                    ? QString()
                                                    : QStringLiteral("{%1}").arg(scanner.Namespace()));
            break;
        case TXmlScanner::TEvent::EndElement:
            out << QStringLiteral("</%1>").arg(QString::fromUtf8(scanner.Name()));
            break;
        case TXmlScanner::TEvent::Text: {
            std::string text;
            // AppendText adds UTF-8 bytes and returns their length in UTF-16 units; the check ties
            // the two, since 😀 is 4 bytes but 2 units, and its decoded QString also has size 2.
            const qsizetype units = scanner.AppendText(text);
            const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
            if (units != decoded.size()) {
                return QStringLiteral("UTF-16 count %1 for %2 characters").arg(units).arg(decoded.size());
            }
            // Newlines print as \n so the trace stays on one line and line-end handling can be
            // compared.
            out << QLatin1Char('"') + QString(decoded).replace(QLatin1Char('\n'), QLatin1String("\\n")) +
                       QLatin1Char('"');
            break;
        }
        case TXmlScanner::TEvent::EndOfDocument:
            return out.join(QLatin1Char(' '));
        case TXmlScanner::TEvent::Failed:
            // The reason closes the trace after the events read before it, so a failure midway
            // still shows how far scanning got.
            out << QStringLiteral("! ") + scanner.Error();
            return out.join(QLatin1Char(' '));
        }
    }
}

// Whether QXmlStreamReader, which read these parts before, finds the part well-formed.
bool QtAccepts(const QByteArray& xml)
{
    // Reads to the end, so a fault anywhere, not only at the start, sets hasError.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return !reader.hasError();
}

// The first element's attribute, or "<absent>".
QString AttributeOf(const QByteArray& xml, const QByteArray& name, int ns)
{
    QBuffer device;
    device.setData(xml);
    device.open(QIODevice::ReadOnly);
    TXmlScanner scanner(device, QStringLiteral("part.xml"), {One, Two});
    // Only the first element's attributes are looked at; if it is not reached the scanner's error
    // comes back instead.
    if (scanner.Next() != TXmlScanner::TEvent::StartElement) {
        return QStringLiteral("! ") + scanner.Error();
    }
    const QByteArrayView value = scanner.Attribute(name, ns);
    // Attribute gives a null view exactly when HasAttribute says no, so the two must agree before
    // the value is used.
    if (value.isNull() != !scanner.HasAttribute(name, ns)) {
        return QStringLiteral("Attribute and HasAttribute disagree");
    }
    // A null view means absent, while an empty non-null view is an empty value, as v='' shows.
    return value.isNull() ? QStringLiteral("<absent>") : QString::fromUtf8(value);
}

const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

QByteArray Xlsx(const QByteArray& sheet, const QByteArray& sharedStrings = {})
{
    // The smallest package read here: package relationships, workbook, its relationships and one
    // sheet. The workbook relationships always name sharedStrings.xml, but that part is added only
    // when sharedStrings is not empty, so rows without it also show reading works when the part is
    // missing.
    QList<QPair<QByteArray, QByteArray>> parts = {
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"" + MainNs +
             "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
             "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "relationships\"><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    if (!sharedStrings.isEmpty()) {
        parts.append({"xl/sharedStrings.xml", sharedStrings});
    }
    return StoredZip(parts);
}

// A content part opening one table named A; a row's markup goes between this and OdsTail.
const QByteArray OdsHead =
    "<?xml version=\"1.0\"?><office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
    "<office:body><office:spreadsheet><table:table table:name=\"A\">";
const QByteArray OdsTail = "</table:table></office:spreadsheet></office:body></office:document-content>";

QByteArray Ods(const QByteArray& rows)
{
    // The mimetype entry comes first, then the content part; nothing else is given.
    return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                      {"content.xml", OdsHead + rows + OdsTail}});
}

// What a reader left in the sheet: "A1=text|B1=7", or "! why".
QString ReadSheet(const QByteArray& container, bool xlsx)
{
    // Opens the container from memory and reads its active sheet; an error from either step comes
    // back after "! ".
    TZipArchive zip;
    QString error;
    if (!zip.OpenData(container, error)) {
        return QStringLiteral("! ") + error;
    }
    TSheetData sheet;
    if (!(xlsx ? ReadXlsxActiveSheet(zip, sheet, error) : ReadOdsActiveSheet(zip, sheet, error))) {
        return QStringLiteral("! ") + error;
    }
    QStringList cells;
    // Only rows 1 to 20 are listed, each up to its LastColumn, with empty cells left out, so cells
    // further down never appear in the result.
    for (int row = 1; row <= 20; ++row) {
        for (int column = 1; column <= sheet.LastColumn(row); ++column) {
            const TCellValue v = sheet.Get(column, row);
            if (v.CellKind != TCellValue::Kind::Empty) {
                cells << CellName(column, row) + QLatin1Char('=') + CellValueToText(v);
            }
        }
    }
    return cells.join(QLatin1Char('|'));
}

} // namespace

class TestXmlScanner : public QObject {
    Q_OBJECT
private slots:
    // Point separator, so values read as 4.5 and 0.25.
    void initTestCase() { QLocale::setDefault(PointLocale()); }

    void wellFormedParts_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("trace");
        // The five predefined entities become their characters.
        QTest::newRow("entities") << QByteArray("<a>&amp;&lt;&gt;&quot;&apos;</a>") << "<a> \"&<>\"'\" </a>";
        // Decimal, hexadecimal, a character beyond 16 bits and a leading zero all decode.
        QTest::newRow("character references")
            << QByteArray("<a>&#1046;&#x416;&#x1F600;&#0065;</a>") << QString::fromUtf8("<a> \"ЖЖ😀A\" </a>");
        // CDATA ends at the first ]]>, so in ]]]]> the two leading brackets stay: the content is
        // <b>&amp;]].
        QTest::newRow("CDATA keeps markup as text")
            << QByteArray("<a><![CDATA[<b>&amp;]]]]></a>") << "<a> \"<b>&amp;]]\" </a>";
        // Comments and instructions are dropped but still split the text, giving three text
        // events.
        QTest::newRow("comments and instructions between texts")
            << QByteArray("<a>1<!-- - -->2<?pi data?>3<!----></a>") << "<a> \"1\" \"2\" \"3\" </a>";
        QTest::newRow("order mark and declaration")
            << QByteArray("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><a/>")
            << "<a> </a>";
        // CR LF and a lone CR both become LF.
        QTest::newRow("line ends") << QByteArray("<a>1\r\n2\r3\n4</a>") << "<a> \"1\\n2\\n3\\n4\" </a>";
        QTest::newRow("empty elements") << QByteArray("<a><b/><c></c></a>") << "<a> <b> </b> <c> </c> </a>";
        QTest::newRow("blanks inside tags") << QByteArray("<a\n  b = 'v'\t\r\n></a  >") << "<a> </a>";
        QTest::newRow("blanks, comments and instructions around the root")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- c --><?pi?>\n<a/>\n<!-- end --><?pi x?>\n")
            << "<a> </a>";
        QTest::newRow("any prefix of a known namespace")
            << QByteArray("<x:a xmlns:x='urn:one'><x:b/><c xmlns='urn:one'/><y:d xmlns:y='urn:two'/></x:a>")
            << "<a{1}> <b{1}> </b> <c{1}> </c> <d{2}> </d> </a>";
        // An unlisted URI gives -1, and xmlns='' puts the inner element back in no namespace.
        QTest::newRow("a namespace no reader named")
            << QByteArray("<a xmlns='urn:three'><b xmlns=''/></a>") << "<a{-1}> <b> </b> </a>";
        // An inner binding holds only inside its element; x:c after it is back in urn:one.
        QTest::newRow("a prefix bound again inside")
            << QByteArray("<x:a xmlns:x='urn:one'><x:b xmlns:x='urn:two'/><x:c/></x:a>")
            << "<a{1}> <b{2}> </b> <c{1}> </c> </a>";
        QTest::newRow("names in Cyrillic and with dots and dashes")
            << QByteArray("<відомість><a.b-c_d/></відомість>")
            << QString::fromUtf8("<відомість> <a.b-c_d> </a.b-c_d> </відомість>");
        // Blanks inside the root are text events; blanks outside it are not reported.
        QTest::newRow("blank text is text inside the root")
            << QByteArray("<a> <b/>\n</a>") << "<a> \" \" <b> </b> \"\\n\" </a>";
        QTest::newRow("a lone > and ]] in text")
            << QByteArray("<a>a > b ]] c</a>") << "<a> \"a > b ]] c\" </a>";
        // A cut character after the root is accepted here, while the same byte inside the root is
        // refused among the malformed rows.
        QTest::newRow("a character cut by the part's end after the root")
            << QByteArray("<a/>\xD0") << "<a> </a>";
        // Attribute names with signs pass as QXmlStreamReader lets them pass, since QtAccepts must
        // hold too; the same signs in element names are refused further down.
        QTest::newRow("attribute names with signs, as QXmlStreamReader takes them")
            << QByteArray(
                   "<a xmlns:p='urn:one' $b='1' @c='2' ^d='3' {e}='4' \xD0\xB6='5' p:1x='6' x-y.z='7'/>")
            << "<a> </a>";
        // The second binding of p wins, so a is in urn:two.
        QTest::newRow("a namespace declared twice: the last holds")
            << QByteArray("<p:a xmlns:p='urn:one' xmlns:p='urn:two'/>") << "<a{2}> </a>";
        QTest::newRow("names in Ukrainian letters")
            << QByteArray("<\xD2\x91\xD1\x97\xD1\x94\xD1\x96 \xD2\x91='1'/>")
            << QString::fromUtf8("<ґїєі> </ґїєі>");
        // Other encodings are decoded first: a UTF-16 order mark or an encoding named in the
        // declaration gives the same UTF-8 events.
        QTest::newRow("UTF-16 with an order mark")
            << QByteArray("\xFF\xFE") +
                   QByteArray(QStringEncoder(QStringEncoder::Utf16LE)
                                  .encode(QStringLiteral("<?xml version=\"1.0\" "
                                                         "encoding=\"UTF-16\"?><a>Ж</a>")))
            << QString::fromUtf8("<a> \"Ж\" </a>");
        QTest::newRow("windows-1251")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC6\xB3</a>")
            << QString::fromUtf8("<a> \"Жі\" </a>");
        QTest::newRow("ISO-8859-1") << QByteArray(
                                           "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>")
                                    << QString::fromUtf8("<a> \"é\" </a>");
    }
    void wellFormedParts()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, trace);
        QVERIFY(QtAccepts(xml));
        // Whole, and cut at every byte and every few bytes: a token split by a read reads the same.
        for (const qint64 step : {qint64(1) << 30, qint64(1), qint64(3), qint64(7)}) {
            QCOMPARE(Trace(xml, step), trace);
        }
    }

    void attributes_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("ns");
        QTest::addColumn<QString>("value");
        // One cell mixing quote styles and blanks around =; ns 0 asks for an attribute without a
        // namespace.
        const QByteArray cell = "<c r=\"A1\" t='s' s = \"3\"/>";
        QTest::newRow("double quotes") << cell << QByteArray("r") << 0 << "A1";
        QTest::newRow("single quotes") << cell << QByteArray("t") << 0 << "s";
        QTest::newRow("blanks around =") << cell << QByteArray("s") << 0 << "3";
        QTest::newRow("absent") << cell << QByteArray("x") << 0 << "<absent>";
        QTest::newRow("empty is not absent") << QByteArray("<c v=''/>") << QByteArray("v") << 0 << "";
        // References decode inside values, and &#10; stays a newline while a literal newline would
        // become a space.
        QTest::newRow("references") << QByteArray("<c v='a&amp;b&#10;c&#x9;&quot;'/>") << QByteArray("v") << 0
                                    << "a&b\nc\t\"";
        // Each literal tab, LF, CR LF and lone CR becomes one space; CR LF counts once since line
        // ends are joined first, giving a b c d e.
        QTest::newRow("blanks become spaces")
            << QByteArray("<c v='a\tb\nc\r\nd\re'/>") << QByteArray("v") << 0 << "a b c d e";
        // A double-quoted value may hold a single quote and the other way round; the lookup
        // returns the first value.
        QTest::newRow("the other quote inside")
            << QByteArray("<c v=\"it's\" w='\"'/>") << QByteArray("v") << 0 << "it's";
        // ns picks the namespace: 2 finds t:v through urn:two, 0 finds the unprefixed v.
        QTest::newRow("by namespace, prefixed")
            << QByteArray("<c xmlns:t='urn:two' t:v='1' v='2'/>") << QByteArray("v") << 2 << "1";
        QTest::newRow("by namespace, unprefixed")
            << QByteArray("<c xmlns:t='urn:two' t:v='1' v='2'/>") << QByteArray("v") << 0 << "2";
        // A default namespace does not apply to attributes, so v has none and lookup under 1 finds
        // nothing.
        QTest::newRow("a default namespace leaves attributes without one")
            << QByteArray("<c xmlns='urn:one' v='2'/>") << QByteArray("v") << 1 << "<absent>";
        // -1 is the number used here both for xml:space's prefix and for the xmlns:p declaration,
        // which is never returned as an attribute.
        QTest::newRow("xml:space") << QByteArray("<t xml:space='preserve'/>") << QByteArray("space") << -1
                                   << "preserve";
        QTest::newRow("declarations are no attributes")
            << QByteArray("<c xmlns:p='urn:one'/>") << QByteArray("p") << -1 << "<absent>";
        // Twelve attributes, asking for the last.
        QTest::newRow("last of many, in any order")
            << QByteArray("<c a='1' b='2' c='3' d='4' e='5' f='6' g='7' h='8' i='9' j='10' k='11' l='12'/>")
            << QByteArray("l") << 0 << "12";
    }
    void attributes()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, name);
        QFETCH(int, ns);
        QFETCH(QString, value);
        QCOMPARE(AttributeOf(xml, name, ns), value);
    }

    // What QXmlStreamReader refused is refused, with the part named.
    void malformedParts_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        QTest::newRow("end tag of another element") << QByteArray("<a><b></a></b>") << "не відповідає";
        QTest::newRow("end tag without a start") << QByteArray("<a></a></b>") << "після кореневого";
        QTest::newRow("undeclared prefix") << QByteArray("<a><q:b/></a>") << "префікс простору імен «q»";
        QTest::newRow("undeclared attribute prefix")
            << QByteArray("<a q:b='1'/>") << "префікс простору імен «q»";
        QTest::newRow("undeclared entity") << QByteArray("<a>&nbsp;</a>") << "невідома сутність «&nbsp;»";
        QTest::newRow("undeclared entity in a value") << QByteArray("<a b='&nbsp;'/>") << "невідома сутність";
        QTest::newRow("bare ampersand") << QByteArray("<a>fish & chips</a>") << "«&»";
        QTest::newRow("repeated attribute") << QByteArray("<a x='1' x='2'/>") << "атрибут «x» повторюється";
        QTest::newRow("same attribute by two prefixes")
            << QByteArray("<a xmlns:p='urn:one' xmlns:q='urn:one' p:x='1' q:x='2'/>") << "повторюється";
        // Invalid, overlong and surrogate-encoding UTF-8 are refused rather than decoded.
        QTest::newRow("no UTF-8") << QByteArray("<a>\xFF</a>") << "UTF-8";
        QTest::newRow("overlong UTF-8") << QByteArray("<a>\xC0\xAF</a>") << "UTF-8";
        QTest::newRow("UTF-8 of a surrogate") << QByteArray("<a>\xED\xA0\x80</a>") << "UTF-8";
        // A character cut inside the root means the part ends early.
        QTest::newRow("cut inside a character") << QByteArray("<a>\xD0") << "обривається";
        QTest::newRow("control character in skipped text")
            << QByteArray("<a><b>\x01</b></a>") << "недопустимий символ";
        // U+FFFE is refused even when well encoded, and so are references to control characters,
        // surrogates or values past U+10FFFF.
        QTest::newRow("U+FFFE") << QByteArray("<a>\xEF\xBF\xBE</a>") << "U+fffe";
        QTest::newRow("reference to a control character")
            << QByteArray("<a>&#1;</a>") << "посилання на символ";
        QTest::newRow("reference past Unicode") << QByteArray("<a>&#x110000;</a>") << "посилання на символ";
        QTest::newRow("reference to a surrogate") << QByteArray("<a>&#xD800;</a>") << "посилання на символ";
        QTest::newRow("text before the root") << QByteArray("x<a/>") << "перед кореневим";
        QTest::newRow("CDATA before the root") << QByteArray("<![CDATA[x]]><a/>") << "перед кореневим";
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << "після кореневого";
        QTest::newRow("text after the root") << QByteArray("<a/>x") << "після кореневого";
        QTest::newRow("empty part") << QByteArray("") << "немає кореневого";
        QTest::newRow("cut off") << QByteArray("<a><b>text") << "обривається";
        QTest::newRow("cut inside a tag") << QByteArray("<a><b x='1") << "обривається";
        // ]]> is allowed only to end CDATA and -- only to end a comment, so ---> fails too.
        QTest::newRow("]]> in text") << QByteArray("<a>x]]>y</a>") << "«]]>»";
        QTest::newRow("-- in a comment") << QByteArray("<a><!-- a -- b --></a>") << "«--»";
        QTest::newRow("comment ending in --->") << QByteArray("<a><!-- a ---></a>") << "«--»";
        // The declaration must be the very first bytes, say version 1.0 and give a known encoding.
        QTest::newRow("declaration not at the start")
            << QByteArray(" <?xml version='1.0'?><a/>") << "оголошення XML";
        QTest::newRow("XML 1.1") << QByteArray("<?xml version='1.1'?><a/>") << "версія XML";
        QTest::newRow("declaration without version")
            << QByteArray("<?xml encoding='UTF-8'?><a/>") << "оголошення XML";
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version='1.0' encoding='no-such'?><a/>") << "кодування «no-such»";
        // Values need quotes, every attribute needs a value, attributes need a blank between them,
        // and names must start with a letter and hold at most one colon.
        QTest::newRow("< in a value") << QByteArray("<a b='<'/>") << "«<»";
        QTest::newRow("value without quotes") << QByteArray("<a b=1/>") << "лапках";
        QTest::newRow("attribute without value") << QByteArray("<a b/>") << "без значення";
        QTest::newRow("attributes without a blank between") << QByteArray("<a b='1'c='2'/>") << "тег";
        QTest::newRow("name starting with a digit") << QByteArray("<a><1/></a>") << "імені";
        QTest::newRow("two colons in a name") << QByteArray("<a xmlns:p='u'><p:b:c/></a>") << "ім’я";
        // No prefix may be bound to an empty URI, the xml prefix cannot take another URI and the
        // default namespace cannot take xml's.
        QTest::newRow("empty prefix binding") << QByteArray("<a xmlns:p=''/>") << "простору імен";
        QTest::newRow("xml bound elsewhere") << QByteArray("<a xmlns:xml='urn:one'/>") << "простору імен";
        // An instruction needs a target right after <?, then a blank before its text, with no
        // colon; XML as target is taken for a misplaced declaration.
        QTest::newRow("instruction without target") << QByteArray("<a><? x?></a>") << "інструкція";
        QTest::newRow("instruction target run into its text") << QByteArray("<a><?x?y?></a>") << "інструкція";
        QTest::newRow("colon in an instruction's target") << QByteArray("<a><?p:q x?></a>") << "інструкція";
        QTest::newRow("XML as an instruction's target") << QByteArray("<a><?XML x?></a>") << "оголошення XML";
        // $ or × in an element name, a digit after a prefix and ^ inside an attribute name are
        // refused, unlike the attribute names accepted among the well-formed rows.
        QTest::newRow("sign in an element's name") << QByteArray("<a><b$c/></a>") << "тег";
        QTest::newRow("multiplication sign in an element's name")
            << QByteArray("<a\xC3\x97/>") << "ім’я елемента";
        QTest::newRow("digit after an element's prefix")
            << QByteArray("<a xmlns:p='urn:one'><p:1b/></a>") << "ім’я елемента";
        QTest::newRow("^ inside an attribute's name") << QByteArray("<a b^c='1'/>") << "атрибут";
        QTest::newRow("digit beginning an attribute's name") << QByteArray("<a 1b='1'/>") << "тег";
        QTest::newRow("default namespace bound to xml's")
            << QByteArray("<a xmlns='http://www.w3.org/XML/1998/namespace'/>") << "простору імен";
    }
    void malformedParts()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        // Each row must also be rejected by Qt, so the scanner and Qt agree on every input here.
        QVERIFY(!QtAccepts(xml));
        // The whole part and cuts of 1 and 5 bytes must each fail with the row's reason.
        for (const qint64 step : {qint64(1) << 30, qint64(1), qint64(5)}) {
            const QString trace = Trace(xml, step);
            // Without "! ", indexOf gives -1 and mid(1) leaves nearly the whole trace; the next
            // check then fails the row.
            const QString error = trace.mid(trace.indexOf(QLatin1String("! ")) + 2);
            QVERIFY2(trace.contains(QLatin1String("! ")), qPrintable(trace));
            // The error starts with the damaged-file wording and names the part in brackets, then
            // holds the row's reason.
            QVERIFY2(error.startsWith(QStringLiteral("файл пошкоджено (part.xml: ")) &&
                         error.contains(reason),
                     qPrintable(error));
        }
    }

    // The bounds of TImportLimits: what stays within passes, one step past is refused as made on purpose.
    void bounds_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason"); // empty when the part passes
        // MaxXmlDepth open elements pass and one more is refused; an empty element one level
        // deeper passes, so <b/> adds no level.
        const int depth = TImportLimits::MaxXmlDepth;
        QTest::newRow("deepest nesting")
            << QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) << "";
        QTest::newRow("one level deeper")
            << QByteArray("<a>").repeated(depth + 1) + QByteArray("</a>").repeated(depth + 1)
            << QStringLiteral("елементи вкладено глибше ніж на %1 рівнів").arg(depth);
        QTest::newRow("empty element one level deeper")
            << QByteArray("<a>").repeated(depth) + "<b/>" + QByteArray("</a>").repeated(depth) << "";
        // One element with n empty attributes a0, a1 and on, all names distinct so only the count
        // matters.
        const auto attributes = [](int n) {
            QByteArray tag = "<a";
            for (int i = 0; i < n; ++i) {
                tag += " a" + QByteArray::number(i) + "=''";
            }
            return tag + "/>";
        };
        // MaxXmlAttributes exactly passes; one more is refused.
        const int most = TImportLimits::MaxXmlAttributes;
        QTest::newRow("most attributes") << attributes(most) << "";
        QTest::newRow("one attribute more")
            << attributes(most + 1) << QStringLiteral("елемент має понад %1 атрибутів").arg(most);
        // 500 attributes cost 250,000 pair checks: sixteen such elements reach the bound, seventeen pass it.
        const QByteArray wide = attributes(500).replace("<a", "<w");
        QTest::newRow("wide elements up to the bound") << "<a>" + wide.repeated(16) + "</a>"
                                                       << "";
        QTest::newRow("wide elements past the bound") << "<a>" + wide.repeated(17) + "</a>"
                                                      << "забагато елементів з сотнями атрибутів";
        // MaxXmlTextBytes bytes of one text pass, one more is refused, and blanks before the root
        // count towards the same bound.
        const qint64 text = TImportLimits::MaxXmlTextBytes;
        QTest::newRow("longest text") << "<a>" + QByteArray(text, 'x') + "</a>"
                                      << "";
        QTest::newRow("text a byte longer") << "<a>" + QByteArray(text + 1, 'x') + "</a>"
                                            << "завеликий суцільний текст";
        QTest::newRow("blanks before the root a byte longer") << QByteArray(text + 1, ' ') + "<a/>"
                                                              << "завеликий суцільний текст";
        // A comment or CDATA section of MaxXmlTagBytes bytes is refused with the text reason, not
        // the tag one.
        QTest::newRow("long comment")
            << "<a><!--" + QByteArray(TImportLimits::MaxXmlTagBytes, 'x') + "--></a>"
            << "завеликий суцільний текст";
        QTest::newRow("long CDATA") << "<a><![CDATA[" + QByteArray(TImportLimits::MaxXmlTagBytes, 'x') +
                                           "]]></a>"
                                    << "завеликий суцільний текст";
        // The bytes after "<" up to and with ">": "a v='" + value + "'/>".
        const qint64 value = TImportLimits::MaxXmlTagBytes - 8;
        QTest::newRow("longest tag") << "<a v='" + QByteArray(value, 'x') + "'/>"
                                     << "";
        QTest::newRow("tag a byte longer") << "<a v='" + QByteArray(value + 1, 'x') + "'/>"
                                           << "завеликий тег";
        // A tag that never ends is refused for its size once it passes the bound, not for the
        // early end of the part.
        QTest::newRow("tag without end") << "<a v='" + QByteArray(2 * value, 'x') << "завеликий тег";
    }
    void bounds()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        // Whole and in 64 KiB reads, so long tokens are cut at least once; a passing row must
        // leave no "! " and a refused one must end with exactly this message.
        for (const qint64 step : {qint64(1) << 30, qint64(65536)}) {
            const QString trace = Trace(xml, step);
            const qsizetype mark = trace.indexOf(QLatin1String("! "));
            if (reason.isEmpty()) {
                // With no mark, mid(-1) prints the whole trace.
                QVERIFY2(mark < 0, qPrintable(trace.mid(mark)));
            } else {
                // Bound failures use the wording for damaged or deliberately made files, unlike
                // the plain damaged wording of malformed parts.
                QCOMPARE(trace.mid(mark + 2),
                         QStringLiteral("файл пошкоджено або створено навмисно (part.xml: %1)").arg(reason));
            }
        }
    }

    // Skipping an element checks it as reading it would.
    void skippedElementsAreChecked()
    {
        QBuffer device;
        device.setData("<a><b><c x='1'/>text<d></d></b><e>&bad;</e></a>");
        device.open(QIODevice::ReadOnly);
        // No namespace list is given, so only names are checked.
        TXmlScanner scanner(device, QStringLiteral("part.xml"));
        QCOMPARE(scanner.Next(), TXmlScanner::TEvent::StartElement);
        QCOMPARE(scanner.Next(), TXmlScanner::TEvent::StartElement);
        QCOMPARE(scanner.Name(), QByteArrayView("b"));
        // SkipElement consumes b and all it holds and returns true; the depth is back to 1, inside
        // a.
        QVERIFY(scanner.SkipElement());
        QCOMPARE(scanner.Depth(), 1);
        QCOMPARE(scanner.Next(), TXmlScanner::TEvent::StartElement);
        QCOMPARE(scanner.Name(), QByteArrayView("e"));
        // Skipping e still decodes its text and meets the unknown entity, so SkipElement fails
        // with that entity in the error, and the next call to Next reports Failed.
        QVERIFY(!scanner.SkipElement());
        QVERIFY2(scanner.Error().contains(QStringLiteral("«&bad;»")), qPrintable(scanner.Error()));
        QCOMPARE(scanner.Next(), TXmlScanner::TEvent::Failed);
    }

    // Worksheets as writers other than LibreOffice write them.
    void worksheets_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<QString>("cells");
        // A declaration followed by CR LF before the root, then the sheet's opening elements.
        const QByteArray head =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"" + MainNs +
            "\"><sheetData>";
        const QByteArray tail = "</sheetData></worksheet>";
        // The elements carry an x prefix bound to the main namespace, so they must be found by
        // namespace rather than prefix.
        QTest::newRow("prefixed elements")
            << "<x:worksheet xmlns:x=\"" + MainNs +
                   "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" "
                   "t=\"inlineStr\"><x:is><x:t>Ж</x:t></x:is></x:c>"
                   "<x:c r=\"B1\"><x:v>5</x:v></x:c></x:row></x:sheetData></x:worksheet>"
            << QByteArray() << QString::fromUtf8("A1=Ж|B1=5");
        // Rich-text runs are joined, their formatting and the phonetic run are dropped, and
        // xml:space keeps the trailing blank.
        QTest::newRow("rich text and a phonetic run")
            << head + "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>" + tail
            << "<sst xmlns=\"" + MainNs +
                   "\"><si><r><rPr><b/></rPr><t>Ко</t></r><r><t xml:space=\"preserve\">ля </t></r>"
                   "<rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh></si></sst>"
            << QString::fromUtf8("B2=Коля ");
        // The cached <v> is read, not the formula: str gives text, b gives ІСТИНА and e gives the
        // error text.
        QTest::newRow("formulas with their last results")
            << head +
                   "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>TRIM(B1)</f><v>Петренко</v></c>"
                   "<c r=\"B1\"><f>1+1</f><v>2</v></c><c r=\"C1\" t=\"b\"><f>TRUE()</f><v>1</v></c>"
                   "<c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>" +
                   tail
            << QByteArray() << QString::fromUtf8("A1=Петренко|B1=2|C1=ІСТИНА|D1=#DIV/0!");
        // Cells without r follow the previous one, E4 moves the position so the next is F4, and a
        // row without r follows row 4 as row 5.
        QTest::newRow("cells without references follow the last one")
            << head +
                   "<row r=\"4\"><c><v>1</v></c><c><v>2</v></c><c r=\"E4\"><v>5</v></c><c><v>6</v></c></row>"
                   "<row><c><v>7</v></c></row>" +
                   tail
            << QByteArray() << "A4=1|B4=2|E4=5|F4=6|A5=7";
        // C2 takes shared string 1, counted from 0, so y; cells come out in position order
        // whatever order they appear in.
        QTest::newRow("attributes in any order, single quotes, cells out of order")
            << head + "<row r='2'><c t='s' r='C2'><v>1</v></c><c s='0' r='A2' t='n'><v>4.5</v></c></row>" +
                   tail
            << "<sst xmlns=\"" + MainNs + "\"><si><t>x</t></si><si><t>y</t></si></sst>"
            << "A2=4.5|C2=y";
        // A value's text is joined across a reference, a comment and CDATA, and CR LF in inline
        // text becomes a newline.
        QTest::newRow("references, CDATA and comments in values")
            << head +
                   "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a&amp;b &#1046;<!-- c --><![CDATA[<&>]]></v></c>"
                   "<c r=\"B1\" t=\"inlineStr\"><is><t>1\r\n2</t></is></c></row>" +
                   tail
            << QByteArray() << QString::fromUtf8("A1=a&b Ж<&>|B1=1\n2");
        // Blanks around a number are dropped, an exponent and leading zeros are read, 20 digits
        // print with 15 significant digits, and x1 stays text; the shared-string index is read the
        // same way, so ' 0' picks z.
        QTest::newRow("numbers as Qt reads them")
            << head +
                   "<row r=\"1\"><c r=\"A1\"><v> 7 </v></c><c r=\"B1\"><v>1e3</v></c><c "
                   "r=\"C1\"><v>-0.25</v></c>"
                   "<c r=\"D1\"><v>0012</v></c><c r=\"E1\"><v>12345678901234567890</v></c>"
                   "<c r=\"F1\"><v>x1</v></c><c r=\"G1\" t=\"s\"><v> 0</v></c></row>" +
                   tail
            << "<sst xmlns=\"" + MainNs + "\"><si><t>z</t></si></sst>"
            << "A1=7|B1=1000|C1=-0.25|D1=12|E1=1.23456789012346E+19|F1=x1|G1=z";
        // Cell-like markup inside mergeCells and extLst is not read, so only A1 remains.
        QTest::newRow("sheet parts skipped whole")
            << head + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
                   tail.left(tail.indexOf("</worksheet>")) +
                   "<mergeCells><c r=\"B1\"><v>9</v></c></mergeCells><extLst><ext><row "
                   "r=\"3\"/></ext></extLst>"
                   "</worksheet>"
            << QByteArray() << "A1=1";
    }
    void worksheets()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QString, cells);
        QCOMPARE(ReadSheet(Xlsx(sheet, sharedStrings), true), cells);
    }

    // Repeated rows and columns, spaces, tabs and breaks of OpenDocument cells.
    void odsRepeats_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("cells");
        // An attribute list and optional paragraph text; the default text is a null array and
        // gives a cell with no paragraph, while an empty non-null text would give an empty one.
        const auto cell = [](const QByteArray& attributes, const QByteArray& text = {}) {
            return "<table:table-cell " + attributes + ">" +
                   (text.isNull() ? "" : "<text:p>" + text + "</text:p>") + "</table:table-cell>";
        };
        const auto row = [](const QByteArray& cells, const QByteArray& attributes = {}) {
            return "<table:table-row " + attributes + ">" + cells + "</table:table-row>";
        };
        // One cell repeated three times fills A to C, and the next cell lands in D.
        QTest::newRow("columns repeated")
            << row(cell("table:number-columns-repeated='3' office:value-type='float' office:value='7'") +
                   cell("office:value-type='string'", "x"))
            << "A1=7|B1=7|C1=7|D1=x";
        // A repeated row copies all its cells to each row it covers, and the next row starts after
        // the last copy.
        QTest::newRow("rows repeated")
            << row(cell("", "a") + cell("", "b"), "table:number-rows-repeated='3'") + row(cell("", "c"))
            << "A1=a|B1=b|A2=a|B2=b|A3=a|B3=b|A4=c";
        // Four empty cells store nothing but move the next cell to E.
        QTest::newRow("empty cells repeated move the column")
            << row(cell("table:number-columns-repeated='4'") + cell("", "e")) << "E1=e";
        // ' 2' and '+2' give two columns each; 0, -5, x and a count past 64 bits give one each.
        // Traced: a takes A-B, b takes C-D, then c, d, e and f take E to H.
        QTest::newRow("counts as Qt reads them")
            << row(cell("table:number-columns-repeated=' 2'", "a") +
                   cell("table:number-columns-repeated='+2'", "b") +
                   cell("table:number-columns-repeated='0'", "c") +
                   cell("table:number-columns-repeated='-5'", "d") +
                   cell("table:number-columns-repeated='x'", "e") +
                   cell("table:number-columns-repeated='99999999999999999999'", "f"))
            << "A1=a|B1=a|C1=b|D1=b|E1=c|F1=d|G1=e|H1=f";
        // A row repeated over the whole sheet height is still read; ReadSheet lists only rows 1 to
        // 20, all holding a.
        QTest::newRow("rows repeated past the sheet")
            << row(cell("", "a"), "table:number-rows-repeated='1048576'") + row(cell("", "b"))
            << "A1=a|A2=a|A3=a|A4=a|A5=a|A6=a|A7=a|A8=a|A9=a|A10=a|A11=a|A12=a|A13=a|A14=a|A15=a|A16=a|A17=a|"
               "A18=a|A19=a|A20=a";
        // A covered cell takes a column like any cell, and a table-cell in an unrelated namespace
        // is read as a cell too.
        QTest::newRow("covered cells and cells of any prefix")
            << row(cell("", "a") +
                   "<table:covered-table-cell office:value-type='string'><text:p>b</text:p>"
                   "</table:covered-table-cell><t:table-cell xmlns:t='urn:other'><text:p>c</text:p>"
                   "</t:table-cell>")
            << "A1=a|B1=b|C1=c";
        // text:s gives one space or c of them, text:tab a tab and text:line-break a newline; spans
        // are flattened and annotations dropped. In B1 both c='x' and c='0' give one space.
        QTest::newRow("spaces, tabs, breaks, spans and notes")
            << row(cell("", "a<text:s/>b<text:s text:c='3'/>c<text:tab/>d<text:line-break/>e<text:span>f"
                            "<text:span>g</text:span></text:span><office:annotation><text:p>note</text:p>"
                            "</office:annotation>h") +
                   cell("", "<text:s text:c='x'/>i<text:s text:c='0'/>j"))
            << "A1=a b   c\td\nefgh|B1= i j";
        // Paragraphs are joined by newlines, so the empty one leaves an empty line between 1 and
        // 3.
        QTest::newRow("paragraphs") << row("<table:table-cell><text:p>1</text:p><text:p/><text:p>3</text:p>"
                                           "</table:table-cell>")
                                    << "A1=1\n\n3";
        // The typed value wins over the shown text: float 4.5, percentage 0.25, boolean ІСТИНА,
        // string-value stored. An error type gives the shown text, nan gives #NUM!, and an
        // unreadable float falls back to its shown text.
        QTest::newRow("values by type")
            << row(cell("office:value-type='float' office:value='4.5'", "4,5") +
                   cell("office:value-type='percentage' office:value='0.25'", "25%") +
                   cell("office:value-type='boolean' office:boolean-value='true'", "TRUE") +
                   cell("office:value-type='string' office:string-value='stored'", "shown") +
                   cell("office:value-type='float' office:value='0' calcext:value-type='error'", "#DIV/0!") +
                   cell("office:value-type='float' office:value='nan'") +
                   cell("office:value-type='float' office:value='bad'", "shown"))
            << "A1=4.5|B1=0.25|C1=ІСТИНА|D1=stored|E1=#DIV/0!|F1=#NUM!|G1=shown";
        // Elements and attributes are matched by namespace URI, so the t and o prefixes read as
        // table and office.
        QTest::newRow("other prefixes")
            << QByteArray("<t:table-row xmlns:t='urn:oasis:names:tc:opendocument:xmlns:table:1.0' "
                          "xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><t:table-cell "
                          "t:number-columns-repeated='2' o:value-type='float' o:value='3'/></t:table-row>")
            << "A1=3|B1=3";
    }
    void odsRepeats()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, cells);
        // false selects the ods reader for the built container.
        QCOMPARE(ReadSheet(Ods(rows), false), cells);
    }
};

// Builds a main that runs the TestXmlScanner slots without a GUI application.
QTEST_GUILESS_MAIN(TestXmlScanner)
#include "tst_XmlScanner.moc"

/*
 * Reads the active sheet of an Office Open XML workbook or an OpenDocument spreadsheet, both zip
 * archives of XML parts, into a TSheetData. For XLSX, XlsxParser follows the package relationships
 * to the workbook, takes the active tab's sheet part and the shared strings and styles parts from
 * the workbook's relationships, loads those two first, then streams the sheet and converts each
 * cell. For ODS, the active table's name comes from settings.xml and content.xml is streamed up to
 * that table. Every part is limited to MaxPartBytes once unpacked, and any failure leaves a
 * message in error.
 */
#include "XlsxReader.h"

#include "import/NumberFormats.h"
#include "import/ZipArchive.h"

#include <QHash>
#include <QXmlStreamReader>

#include <vector>

namespace dudavavo {

namespace {

// A workbook part may be large, but not larger than this once unpacked.
constexpr qint64 MaxPartBytes = 256LL * 1024 * 1024;

// An oversized entry is reported as too large before any XML error message is considered.
QString Damaged(const QString& part, const QXmlStreamReader& xml, const QIODevice* device)
{
    if (ZipEntryTooLarge(device)) {
        return QStringLiteral("частина %1 завелика").arg(part);
    }
    return QStringLiteral("файл пошкоджено (%1: %2)").arg(part, xml.errorString());
}

// Joins a relative target to the folder of the part that refers to it.
QString ResolvePart(const QString& base, const QString& target)
{
    // A leading slash means a path from the archive root: "/xl/workbook.xml" gives
    // "xl/workbook.xml".
    if (target.startsWith(QLatin1Char('/'))) {
        return target.mid(1);
    }
    // The base part's own file name is dropped: "xl/workbook.xml" with "worksheets/sheet1.xml"
    // gives "xl/worksheets/sheet1.xml".
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    QStringList parts =
        (slash < 0 ? QString() : base.left(slash)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // ".." climbs one folder but never above the root: "../../x" from "xl/a.xml" gives "x".
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// With namespaced set, only an attribute that carries a namespace matches, so a sheet's r:id is
// taken and a plain id attribute is passed over.
QStringView AttributeByLocalName(const QXmlStreamAttributes& attrs, QLatin1String name,
                                 bool namespaced = false)
{
    for (const QXmlStreamAttribute& a : attrs) {
        if (a.name() == name && (!namespaced || !a.namespaceUri().isEmpty())) {
            return a.value();
        }
    }
    return {};
}

// Text of a string item (<si> or <is>): every <t>, phonetic runs left out.
QString ReadStringItem(QXmlStreamReader& xml)
{
    QString text;
    // The item's own name is kept so the loop ends at its matching end tag, whether it is <si> or
    // <is>.
    const QStringView item = xml.name();
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == item) {
            break;
        }
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("t")) {
                // Rich-text runs each hold one <t>, so their texts are joined in order.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        }
    }
    return text;
}

// Holds the state of one XLSX read: the parts found through relationships, the shared strings,
// which cell styles are date formats, and the 1904 date flag; all of these are filled before the
// sheet is read.
class XlsxParser {
public:
    XlsxParser(const TZipArchive& zip, TSheetData& sheet)
        : m_zip(zip)
        , m_sheet(sheet)
    {}

    bool Parse(QString& error)
    {
        const QString workbookPart = FindWorkbookPart();
        QString sheetTarget;
        if (!ReadWorkbook(workbookPart, sheetTarget, error)) {
            return false;
        }
        // Shared strings and styles must be loaded before the sheet, because ReadCell looks up
        // both, and their part names are only known after ReadWorkbook has read the workbook's
        // relationships.
        if (!ReadSharedStrings(error) || !ReadStyles(error)) {
            return false;
        }
        return ReadSheet(sheetTarget, error);
    }

private:
    QString FindWorkbookPart() const
    {
        QString error;
        // A missing or unreadable root relationships part only means that the usual workbook path
        // is tried.
        QXmlStreamReader xml(m_zip.ReadEntry(QStringLiteral("_rels/.rels"), MaxPartBytes, error));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument"))) {
                // The root relationships belong to the package, so the target resolves from the
                // archive root.
                return ResolvePart(QString(), xml.attributes().value(QLatin1String("Target")).toString());
            }
        }
        return QStringLiteral("xl/workbook.xml");
    }

    bool ReadRelationships(const QString& part, QHash<QString, QString>& targets, QString& error)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        // A part's relationships sit in a _rels folder beside it: "xl/workbook.xml" gives
        // "xl/_rels/workbook.xml.rels", and a part with no folder gives "_rels/<part>.rels".
        const QString relsPart =
            part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
        const QByteArray data = m_zip.ReadEntry(relsPart, MaxPartBytes, error);
        // Without the workbook's relationships no sheet can be found, so the read stops here.
        if (data.isNull()) {
            return false;
        }
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship")) {
                const QXmlStreamAttributes a = xml.attributes();
                const QString target = a.value(QLatin1String("Target")).toString();
                const QString type = a.value(QLatin1String("Type")).toString();
                const QString resolved = ResolvePart(part, target);
                // Targets are kept by relationship Id, which the workbook's sheet entries refer
                // to.
                targets.insert(a.value(QLatin1String("Id")).toString(), resolved);
                // Only the end of the type URI is matched, so the leading part of the URI may
                // vary.
                if (type.endsWith(QLatin1String("/sharedStrings"))) {
                    m_sharedStringsPart = resolved;
                } else if (type.endsWith(QLatin1String("/styles"))) {
                    m_stylesPart = resolved;
                }
            }
        }
        if (xml.hasError()) {
            // The part was read whole into memory, so no device is passed for the size check.
            error = Damaged(relsPart, xml, nullptr);
            return false;
        }
        return true;
    }

    bool ReadWorkbook(const QString& part, QString& sheetTarget, QString& error)
    {
        QHash<QString, QString> targets;
        if (!ReadRelationships(part, targets, error)) {
            return false;
        }
        const QByteArray data = m_zip.ReadEntry(part, MaxPartBytes, error);
        if (data.isNull()) {
            return false;
        }
        QXmlStreamReader xml(data);
        // Without a workbookView activeTab, the first sheet is the active one.
        int activeTab = 0;
        QStringList sheetIds;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = a.value(QLatin1String("date1904"));
                // In the 1904 date system serial numbers count from a different start, so the
                // dates read later depend on this flag.
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("workbookView") &&
                       a.hasAttribute(QLatin1String("activeTab"))) {
                activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("sheet")) {
                // Sheets are listed in tab order, so activeTab indexes this list; each entry is
                // the sheet's relationship id.
                sheetIds << AttributeByLocalName(a, QLatin1String("id"), true).toString();
            }
        }
        if (xml.hasError()) {
            error = Damaged(part, xml, nullptr);
            return false;
        }
        if (sheetIds.isEmpty()) {
            error = QStringLiteral("у книзі немає аркушів");
            return false;
        }
        // An activeTab outside the sheets falls back to the first one.
        if (activeTab < 0 || activeTab >= sheetIds.size()) {
            activeTab = 0;
        }
        // An id with no relationship, or one whose target is empty, is treated as a damaged file.
        sheetTarget = targets.value(sheetIds[activeTab]);
        if (sheetTarget.isEmpty()) {
            error = QStringLiteral("файл пошкоджено (немає аркуша %1)").arg(sheetIds[activeTab]);
            return false;
        }
        return true;
    }

    bool ReadSharedStrings(QString& error)
    {
        // When no relationship names the part, the conventional part name is tried.
        const QString part =
            m_sharedStringsPart.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : m_sharedStringsPart;
        if (!m_zip.Contains(part)) {
            return true; // a workbook without texts has none
        }
        // Shared strings are read through a device rather than as one array, and that device is
        // passed to Damaged for the size check.
        std::unique_ptr<QIODevice> device = m_zip.OpenEntry(part, MaxPartBytes, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
                // A string's position in this list is the index that cells of type "s" store, so
                // every <si> is appended, even an empty one.
                m_sharedStrings << ReadStringItem(xml);
            }
        }
        if (xml.hasError()) {
            error = Damaged(part, xml, device.get());
            return false;
        }
        return true;
    }

    bool ReadStyles(QString& error)
    {
        const QString part = m_stylesPart.isEmpty() ? QStringLiteral("xl/styles.xml") : m_stylesPart;
        if (!m_zip.Contains(part)) {
            return true;
        }
        const QByteArray data = m_zip.ReadEntry(part, MaxPartBytes, error);
        if (data.isNull()) {
            return false;
        }
        QXmlStreamReader xml(data);
        // Custom number formats by id; they come before cellXfs in the styles part, so they are
        // known when the xf entries are read.
        QHash<int, QString> codes;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QXmlStreamAttributes a = xml.attributes();
                if (xml.name() == QLatin1String("numFmt")) {
                    codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                 a.value(QLatin1String("formatCode")).toString());
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    // Only xf entries inside cellXfs are cell formats; the xf entries of
                    // cellStyleXfs must not shift the index.
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    const auto it = codes.constFind(id);
                    // Entry i answers for cells with s="i": a custom format code decides by its
                    // text, otherwise the built-in id decides.
                    m_dateStyles.push_back(it != codes.constEnd() ? IsDateFormatCode(*it)
                                                                  : IsBuiltinDateFormat(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        if (xml.hasError()) {
            error = Damaged(part, xml, nullptr);
            return false;
        }
        return true;
    }

    bool ReadSheet(const QString& part, QString& error)
    {
        std::unique_ptr<QIODevice> device = m_zip.OpenEntry(part, MaxPartBytes, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        // The current position is kept so that rows and cells without an r reference follow on
        // from the previous ones.
        int row = 0;
        int column = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("row")) {
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                // A row without r is the one after the previous row, and each new row starts
                // before column 1.
                row = r.isEmpty() ? row + 1 : r.toInt();
                column = 0;
            } else if (xml.name() == QLatin1String("c")) {
                const QXmlStreamAttributes a = xml.attributes();
                int refColumn = 0, refRow = 0;
                if (ParseCellReference(a.value(QLatin1String("r")), refColumn, refRow)) {
                    column = refColumn;
                    row = refRow;
                } else {
                    // A cell without a readable reference takes the next column of the current
                    // row.
                    ++column;
                }
                const TCellValue value = ReadCell(xml, a);
                // Set refuses cells out of range as well as new cells on a full sheet; only a full
                // sheet ends the read, and out-of-range cells are dropped.
                if (!m_sheet.Set(column, row, value) && m_sheet.IsFull()) {
                    error = QStringLiteral("аркуш завеликий для оціночної відомості");
                    return false;
                }
            } else if (xml.name() != QLatin1String("worksheet") && xml.name() != QLatin1String("sheetData")) {
                // Every other sheet-level element is skipped; worksheet, sheetData and row are
                // entered so that their cells are reached.
                xml.skipCurrentElement(); // columns, views, merges, drawings...
            }
        }
        if (xml.hasError()) {
            error = Damaged(part, xml, device.get());
            return false;
        }
        return true;
    }

    TCellValue ReadCell(QXmlStreamReader& xml, const QXmlStreamAttributes& a)
    {
        const QString type = a.value(QLatin1String("t")).toString();
        // A missing s attribute reads as style 0.
        const int style = a.value(QLatin1String("s")).toInt();
        QString v;
        QString inlineText;
        bool hasInline = false;
        // Reads the cell's children up to its own end tag, keeping the value text and any inline
        // string.
        while (xml.readNext() != QXmlStreamReader::Invalid &&
               !(xml.isEndElement() && xml.name() == QLatin1String("c"))) {
            if (!xml.isStartElement()) {
                continue;
            }
            if (xml.name() == QLatin1String("v")) {
                v = xml.readElementText();
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = ReadStringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement(); // the formula itself: its result is in <v>
            }
        }
        // A shared-string cell stores an index; a non-number or an index outside the list gives an
        // empty cell.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = v.toInt(&ok);
            return ok && index >= 0 && index < m_sharedStrings.size()
                       ? TCellValue::FromText(m_sharedStrings[index])
                       : TCellValue();
        }
        if (type == QLatin1String("inlineStr")) {
            return hasInline ? TCellValue::FromText(inlineText) : TCellValue();
        }
        if (type == QLatin1String("str")) {
            return TCellValue::FromText(v);
        }
        // Booleans are stored as 0 or 1.
        if (type == QLatin1String("b")) {
            return TCellValue::FromBoolean(v.trimmed() == QLatin1String("1"));
        }
        if (type == QLatin1String("e")) {
            return TCellValue::FromError(v);
        }
        if (type == QLatin1String("d")) {
            // A "d" cell holds an ISO 8601 date; one that does not parse stays as its text.
            const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
            return dt.isValid() ? TCellValue::FromDateTime(dt) : TCellValue::FromText(v);
        }
        // With no value and no known type the cell is empty, e.g. a cell that carries only a
        // style.
        if (v.isEmpty()) {
            return {};
        }
        bool ok = false;
        const double number = v.toDouble(&ok);
        // A value that is not a number is kept as text rather than lost.
        if (!ok) {
            return TCellValue::FromText(v);
        }
        // A number in a date-formatted style becomes a date; a serial that converts to no valid
        // date stays a number.
        if (style >= 0 && size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)]) {
            const QDateTime dt = SerialToDateTime(number, m_date1904);
            if (dt.isValid()) {
                return TCellValue::FromDateTime(dt);
            }
        }
        return TCellValue::FromNumber(number);
    }

    const TZipArchive& m_zip;
    TSheetData& m_sheet;
    bool m_date1904 = false;
    QString m_sharedStringsPart;
    QString m_stylesPart;
    QStringList m_sharedStrings;
    std::vector<bool> m_dateStyles;
};

// --- OpenDocument ---

const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
// Elements and attributes are matched by these namespace URIs, so any prefixes a document chooses
// read the same.
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString ConfigNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString CalcExtNs =
    QStringLiteral("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0");

// The text of a paragraph with its spaces, tabs and breaks; notes left out.
void AppendOdsText(QXmlStreamReader& xml, QString& out)
{
    // depth counts the open elements inside the paragraph, starting at 1 for the <text:p> itself,
    // so the loop ends at its end tag while spans and links inside are read through.
    int depth = 1;
    while (depth > 0 && xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isCharacters()) {
            out += xml.text();
        } else if (xml.isStartElement()) {
            if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("s")) {
                const QStringView c = xml.attributes().value(TextNs, QLatin1String("c"));
                // <text:s> stands for c spaces, or one when c is missing; the count is kept
                // between 1 and 1000, so c="3" adds three blanks.
                out += QString(std::clamp(c.isEmpty() ? 1 : c.toInt(), 1, 1000), QLatin1Char(' '));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("tab")) {
                out += QLatin1Char('\t');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("line-break")) {
                out += QLatin1Char('\n');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == OfficeNs && xml.name() == QLatin1String("annotation")) {
                // Notes are skipped whole, their text included.
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
}

TCellValue ReadOdsCell(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QString type = a.value(OfficeNs, QLatin1String("value-type")).toString();
    // The calcext error type wins over office:value-type, and the shown text becomes the error.
    const bool error = a.value(CalcExtNs, QLatin1String("value-type")) == QLatin1String("error");
    QString text;
    bool firstParagraph = true;
    // Every child is consumed whole, so the first end element met is the cell's own end tag.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.isEndElement()) {
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("p")) {
            // The paragraphs of one cell are joined with line breaks.
            if (!firstParagraph) {
                text += QLatin1Char('\n');
            }
            firstParagraph = false;
            AppendOdsText(xml, text);
        } else {
            xml.skipCurrentElement(); // notes, drawings
        }
    }
    if (error) {
        return TCellValue::FromError(text);
    }
    if (type.isEmpty()) {
        // A cell without value-type is plain text, or empty when it has none.
        return text.isEmpty() ? TCellValue() : TCellValue::FromText(text);
    }
    if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
        type == QLatin1String("currency")) {
        bool ok = false;
        // The number comes from office:value, not from the displayed text, so a cell shown as
        // "12%" reads as 0.12.
        const double v = a.value(OfficeNs, QLatin1String("value")).toDouble(&ok);
        return ok ? TCellValue::FromNumber(v) : TCellValue::FromText(text);
    }
    if (type == QLatin1String("date")) {
        const QString v = a.value(OfficeNs, QLatin1String("date-value")).toString();
        QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        if (!dt.isValid()) {
            // A date-value with no time part is read as that date at midnight.
            dt = QDateTime(QDate::fromString(v, Qt::ISODate), QTime(0, 0));
        }
        return dt.isValid() ? TCellValue::FromDateTime(dt) : TCellValue::FromText(text);
    }
    if (type == QLatin1String("time")) {
        // Times keep their displayed text.
        return text.isEmpty() ? TCellValue() : TCellValue::FromText(text);
    }
    if (type == QLatin1String("boolean")) {
        const QStringView v = a.value(OfficeNs, QLatin1String("boolean-value"));
        return TCellValue::FromBoolean(v == QLatin1String("true") || v == QLatin1String("1"));
    }
    // For strings, office:string-value, when present, is preferred over the paragraph text.
    if (a.hasAttribute(OfficeNs, QLatin1String("string-value"))) {
        return TCellValue::FromText(a.value(OfficeNs, QLatin1String("string-value")).toString());
    }
    return TCellValue::FromText(text);
}

int RepeatCount(const QXmlStreamAttributes& a, QLatin1String name, int limit)
{
    const QStringView v = a.value(TableNs, name);
    // A missing count means once; 0, negative or non-numeric values read as 1, and larger ones are
    // cut to limit.
    return v.isEmpty() ? 1 : std::clamp(v.toInt(), 1, limit);
}

// Returns the ActiveTable name from settings.xml, or an empty string when the part or the item is
// missing, which makes the caller take the first table.
QString OdsActiveTable(const TZipArchive& zip)
{
    QString error;
    const QByteArray settings = zip.ReadEntry(QStringLiteral("settings.xml"), MaxPartBytes, error);
    QXmlStreamReader xml(settings);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.namespaceUri() == ConfigNs &&
            xml.name() == QLatin1String("config-item") &&
            xml.attributes().value(ConfigNs, QLatin1String("name")) == QLatin1String("ActiveTable")) {
            return xml.readElementText();
        }
    }
    return QString();
}

bool ReadOdsTable(QXmlStreamReader& xml, TSheetData& sheet, QString& error)
{
    int row = 0;
    // depth starts at 1 for <table:table>, and each end tag met here closes one level, so the loop
    // returns at the table's end tag.
    int depth = 1;
    while (depth > 0 && xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.namespaceUri() != TableNs) {
            // Elements outside the table namespace, such as shapes, hold no cells.
            xml.skipCurrentElement();
            continue;
        }
        if (xml.name() != QLatin1String("table-row")) {
            // Row groups and header rows hold rows; columns and the rest hold no cells.
            if (xml.name().endsWith(QLatin1String("rows")) ||
                xml.name() == QLatin1String("table-row-group")) {
                ++depth;
            } else {
                xml.skipCurrentElement();
            }
            continue;
        }
        // A row repeated n times is read once and written n times.
        const int rowRepeat =
            RepeatCount(xml.attributes(), QLatin1String("number-rows-repeated"), TSheetData::MaxRows);
        std::vector<std::pair<int, TCellValue>> cells;
        int column = 0;
        while (xml.readNext() != QXmlStreamReader::Invalid && !xml.isEndElement()) {
            if (!xml.isStartElement()) {
                continue;
            }
            if (xml.name() != QLatin1String("table-cell") &&
                xml.name() != QLatin1String("covered-table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            const int colRepeat = RepeatCount(xml.attributes(), QLatin1String("number-columns-repeated"),
                                              TSheetData::MaxColumns);
            const TCellValue value = ReadOdsCell(xml);
            if (!value.IsEmpty()) {
                // Only non-empty cells are stored, once for each repeated column that still fits;
                // empty runs only move the column on.
                for (int i = 1; i <= colRepeat && column + i <= TSheetData::MaxColumns; ++i) {
                    cells.emplace_back(column + i, value);
                    // The check runs for each cell, so one huge repeated run is stopped as soon as
                    // this row alone passes MaxCells.
                    if (qsizetype(cells.size()) > TSheetData::MaxCells) {
                        error = QStringLiteral("аркуш завеликий для оціночної відомості");
                        return false;
                    }
                }
            }
            column += colRepeat;
        }
        // Empty rows repeated to the end of the sheet cost nothing; full ones are counted first.
        if (!cells.empty() &&
            sheet.CellCount() + qsizetype(cells.size()) * rowRepeat > TSheetData::MaxCells) {
            // For example, 10 cells in a row repeated 1000 times count as 10,000 before any of
            // them is written.
            error = QStringLiteral("аркуш завеликий для оціночної відомості");
            return false;
        }
        for (int r = 1; r <= rowRepeat && !cells.empty(); ++r) {
            for (const auto& [c, v] : cells) {
                if (!sheet.Set(c, row + r, v) && sheet.IsFull()) {
                    error = QStringLiteral("аркуш завеликий для оціночної відомості");
                    return false;
                }
            }
        }
        // The row counter is kept within MaxRows even after a long repeated tail.
        row = std::min(row + rowRepeat, TSheetData::MaxRows);
    }
    return true;
}

} // namespace

bool ParseCellReference(QStringView ref, int& column, int& row)
{
    qsizetype i = 0;
    qint64 c = 0;
    // Column letters count in base 26 with A=1 and case ignored: "AB12" gives 1*26+2 = 28 and row
    // 12; the check inside the loop stops before the count can overflow.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > TSheetData::MaxColumns) {
            return false;
        }
        ++i;
    }
    // A reference needs letters followed by something more; "A" alone or "12" alone fails.
    if (i == 0 || i == ref.size()) {
        return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // Rows below 1 or past MaxRows fail, and so does any non-digit after the letters.
    if (!ok || r < 1 || r > TSheetData::MaxRows) {
        return false;
    }
    column = int(c);
    row = r;
    return true;
}

bool ReadXlsxActiveSheet(const TZipArchive& zip, TSheetData& sheet, QString& error)
{
    XlsxParser parser(zip, sheet);
    return parser.Parse(error);
}

bool ReadOdsActiveSheet(const TZipArchive& zip, TSheetData& sheet, QString& error)
{
    const QString active = OdsActiveTable(zip);
    // When the remembered table is gone, the first one is what a spreadsheet program would show.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first pass looks for the remembered table and the second takes the first table; with
        // no remembered name, the first pass already takes the first table.
        const bool wantFirst = attempt == 1 || active.isEmpty();
        // Each pass reads content.xml from its start with a new device.
        std::unique_ptr<QIODevice> device = zip.OpenEntry(QStringLiteral("content.xml"), MaxPartBytes, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        bool found = false;
        while (!found && !xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.namespaceUri() != TableNs ||
                xml.name() != QLatin1String("table")) {
                continue;
            }
            const QString name = xml.attributes().value(TableNs, QLatin1String("name")).toString();
            if (wantFirst || name == active) {
                // Only one table is read, and the search ends once it is found.
                if (!ReadOdsTable(xml, sheet, error)) {
                    return false;
                }
                found = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError()) {
            error = Damaged(QStringLiteral("content.xml"), xml, device.get());
            return false;
        }
        if (found) {
            return true;
        }
        // When the first table was already wanted and none was found, the workbook has no tables.
        if (wantFirst) {
            break;
        }
    }
    error = QStringLiteral("у книзі немає аркушів");
    return false;
}

} // namespace dudavavo

#include "core/import/XlsxReader.h"

#include "core/import/ImportLimits.h"
#include "core/import/NumberFormats.h"
#include "core/import/ZipArchive.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace dudavavo {

namespace {

constexpr qint64 MaxPartBytes = TImportLimits::MaxPartBytes;

// Looks at the bytes of an XML part before QXmlStreamReader does and refuses
// the shapes that would cost that reader time or memory out of all proportion
// to the file: absurd nesting, elements with thousands of attributes (Qt checks
// them for duplicates pair by pair), and single texts or tags of megabytes. It
// keeps a few counters only, so the part can stream through it.
class TXmlGuard {
public:
    explicit TXmlGuard(const QString& part)
        : m_part(part)
    {}

    // The next bytes of the part; false once a limit is passed.
    bool Scan(QByteArrayView bytes);
    // Why the part was refused, in words for the user; empty while it was not.
    QString Reason() const { return m_reason; }

private:
    enum class State { Text, Open, Tag, Quoted, Comment, CData };
    enum class TagKind { Start, End, Other };

    bool Refuse(const QString& what);
    bool EndTag();

    QString m_part;
    QString m_reason;
    State m_state = State::Text;
    TagKind m_kind = TagKind::Start;
    char m_quote = 0;
    char m_last = 0;   // the previous byte of the tag, to tell "/>"
    QByteArray m_head; // the bytes after "<" while it is unclear what they open
    qint64 m_run = 0;  // bytes of the current text, tag, comment or section
    int m_attributes = 0;
    qint64 m_attributeWork = 0;
    int m_depth = 0;
    int m_tail = 0; // how much of "-->" or "]]>" has been seen
};

// Elements with a handful of attributes cost the reader next to nothing; the
// pairwise check of wide ones is summed over the part and bounded.
constexpr int NarrowElement = 16;
constexpr qint64 MaxAttributeWork = 4LL * 1000 * 1000;

bool TXmlGuard::Refuse(const QString& what)
{
    m_reason = QStringLiteral("файл пошкоджено або створено навмисно (%1: %2)").arg(m_part, what);
    return false;
}

bool TXmlGuard::EndTag()
{
    if (m_kind == TagKind::End) {
        m_depth = std::max(0, m_depth - 1);
    } else if (m_kind == TagKind::Start) {
        if (m_last != '/' && ++m_depth > TImportLimits::MaxXmlDepth) {
            return Refuse(
                QStringLiteral("елементи вкладено глибше ніж на %1 рівнів").arg(TImportLimits::MaxXmlDepth));
        }
        if (m_attributes > NarrowElement) {
            m_attributeWork += qint64(m_attributes) * m_attributes;
            if (m_attributeWork > MaxAttributeWork) {
                return Refuse(QStringLiteral("забагато елементів з сотнями атрибутів"));
            }
        }
    }
    m_state = State::Text;
    m_run = 0;
    return true;
}

bool TXmlGuard::Scan(QByteArrayView bytes)
{
    if (!m_reason.isEmpty()) {
        return false;
    }
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        if (m_state == State::Text) {
            const void* lt = std::memchr(p, '<', size_t(end - p));
            const char* stop = lt ? static_cast<const char*>(lt) : end;
            m_run += stop - p;
            if (m_run > TImportLimits::MaxXmlTextBytes) {
                return Refuse(QStringLiteral("завеликий суцільний текст"));
            }
            p = stop;
            if (p < end) {
                ++p;
                m_state = State::Open;
                m_head.clear();
                m_run = 0;
                m_attributes = 0;
                m_last = 0;
                m_quote = 0;
            }
            continue;
        }
        const char c = *p++;
        if (++m_run > TImportLimits::MaxXmlTagBytes) {
            return Refuse(m_state == State::Comment || m_state == State::CData
                              ? QStringLiteral("завеликий суцільний текст")
                              : QStringLiteral("завеликий тег"));
        }
        switch (m_state) {
        case State::Open:
            // "<!--" and "<![CDATA[" run to their own ends; anything else is a tag.
            m_head.append(c);
            if (m_head.size() == 1 && c != '!') {
                m_kind = c == '/' ? TagKind::End : c == '?' ? TagKind::Other : TagKind::Start;
                m_state = State::Tag;
                if (c == '>') {
                    if (!EndTag()) {
                        return false;
                    }
                }
            } else if (m_head == "!--") {
                m_state = State::Comment;
                m_tail = 0;
            } else if (m_head == "![CDATA[") {
                m_state = State::CData;
                m_tail = 0;
            } else if (!QByteArrayView("!--").startsWith(m_head) &&
                       !QByteArrayView("![CDATA[").startsWith(m_head)) {
                m_kind = TagKind::Other; // a declaration
                m_state = State::Tag;
                if (c == '>' && !EndTag()) {
                    return false;
                }
            }
            break;
        case State::Tag:
            if (c == '>') {
                if (!EndTag()) {
                    return false;
                }
            } else if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = State::Quoted;
            } else if (c == '=' && ++m_attributes > TImportLimits::MaxXmlAttributes) {
                // Said at once: the tag may go on for a megabyte.
                return Refuse(
                    QStringLiteral("елемент має понад %1 атрибутів").arg(TImportLimits::MaxXmlAttributes));
            }
            if (!std::isspace(static_cast<unsigned char>(c))) {
                m_last = c;
            }
            break;
        case State::Quoted:
            if (c == m_quote) {
                m_state = State::Tag;
                m_last = c;
            }
            break;
        case State::Comment:
        case State::CData: {
            const char closing = m_state == State::Comment ? '-' : ']';
            if (c == '>' && m_tail >= 2) {
                m_state = State::Text;
                m_run = 0;
            } else {
                m_tail = c == closing ? m_tail + 1 : 0;
            }
            break;
        }
        case State::Text:
            break;
        }
    }
    return true;
}

// An entry of the zip container as QXmlStreamReader reads it: every byte passes
// the guard first, and a refused part reads as cut off.
class TGuardedPart : public QIODevice {
public:
    TGuardedPart(std::unique_ptr<QIODevice> entry, const QString& part)
        : m_entry(std::move(entry))
        , m_guard(part)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    const QIODevice* Entry() const { return m_entry.get(); }
    QString Refusal() const { return m_guard.Reason(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = m_entry->read(data, maxSize);
        if (n > 0 && !m_guard.Scan(QByteArrayView(data, n))) {
            setErrorString(m_guard.Reason());
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_entry;
    TXmlGuard m_guard;
};

std::unique_ptr<TGuardedPart> OpenXmlPart(const TZipArchive& zip, const QString& part, QString& error)
{
    std::unique_ptr<QIODevice> entry = zip.OpenEntry(part, MaxPartBytes, error);
    return entry ? std::make_unique<TGuardedPart>(std::move(entry), part) : nullptr;
}

QString Damaged(const QString& part, const QXmlStreamReader& xml, const TGuardedPart* device)
{
    if (device && !device->Refusal().isEmpty()) {
        return device->Refusal();
    }
    if (device && ZipEntryTooLarge(device->Entry())) {
        return QStringLiteral("частина %1 завелика").arg(part);
    }
    return QStringLiteral("файл пошкоджено (%1: %2)").arg(part, xml.errorString());
}

QString TooDeep(const QString& part)
{
    return QStringLiteral("файл пошкоджено або створено навмисно (%1: елементи вкладено глибше ніж на %2 "
                          "рівнів)")
        .arg(part)
        .arg(TImportLimits::MaxXmlDepth);
}

QString TooManyEntries(const QString& part)
{
    return QStringLiteral("файл пошкоджено або створено навмисно (%1: понад %2 записів)")
        .arg(part)
        .arg(TImportLimits::MaxWorkbookEntries);
}

QString TooLongText(const QString& part)
{
    return QStringLiteral("у частині %1 завеликий текст клітинки (понад %2 знаків)")
        .arg(part)
        .arg(TImportLimits::MaxCellChars);
}

// A number the file gives; what is no finite number reads as Excel's error.
TCellValue FiniteNumber(double v)
{
    return std::isfinite(v) ? TCellValue::FromNumber(v) : TCellValue::FromError(QStringLiteral("#NUM!"));
}

// Joins a relative target to the folder of the part that refers to it.
QString ResolvePart(const QString& base, const QString& target)
{
    if (target.startsWith(QLatin1Char('/'))) {
        return target.mid(1);
    }
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    QStringList parts =
        (slash < 0 ? QString() : base.left(slash)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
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

// Text of a string item (<si> or <is>): every <t>, phonetic runs left out. Read
// level by level in one loop, however deep the item's elements go.
bool ReadStringItem(QXmlStreamReader& xml, const QString& part, QString& text, QString& error)
{
    text.clear();
    int depth = 1;     // inside the item
    int textDepth = 0; // the level of the <t> being read, 0 outside one
    int skipDepth = 0; // the level of the <rPh> being left out, 0 outside one
    while (depth > 0 && xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (++depth > TImportLimits::MaxXmlDepth) {
                error = TooDeep(part);
                return false;
            }
            if (skipDepth == 0 && textDepth == 0) {
                if (xml.name() == QLatin1String("rPh")) {
                    skipDepth = depth;
                } else if (xml.name() == QLatin1String("t")) {
                    textDepth = depth;
                }
            }
        } else if (xml.isEndElement()) {
            if (depth == skipDepth) {
                skipDepth = 0;
            }
            if (depth == textDepth) {
                textDepth = 0;
            }
            --depth;
        } else if (xml.isCharacters() && textDepth > 0 && skipDepth == 0) {
            text += xml.text();
            if (text.size() > TImportLimits::MaxCellChars) {
                error = TooLongText(part);
                return false;
            }
        }
    }
    return !xml.hasError();
}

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
        if (!ReadSharedStrings(error) || !ReadStyles(error)) {
            return false;
        }
        return ReadSheet(sheetTarget, error);
    }

private:
    QString FindWorkbookPart() const
    {
        QString error;
        const std::unique_ptr<TGuardedPart> device = OpenXmlPart(m_zip, QStringLiteral("_rels/.rels"), error);
        if (!device) {
            return QStringLiteral("xl/workbook.xml");
        }
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument"))) {
                return ResolvePart(QString(), xml.attributes().value(QLatin1String("Target")).toString());
            }
        }
        return QStringLiteral("xl/workbook.xml");
    }

    bool ReadRelationships(const QString& part, QHash<QString, QString>& targets, QString& error)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString relsPart =
            part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
        const std::unique_ptr<TGuardedPart> device = OpenXmlPart(m_zip, relsPart, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship")) {
                const QXmlStreamAttributes a = xml.attributes();
                const QString target = a.value(QLatin1String("Target")).toString();
                const QString type = a.value(QLatin1String("Type")).toString();
                const QString resolved = ResolvePart(part, target);
                if (targets.size() >= TImportLimits::MaxWorkbookEntries) {
                    error = TooManyEntries(relsPart);
                    return false;
                }
                targets.insert(a.value(QLatin1String("Id")).toString(), resolved);
                if (type.endsWith(QLatin1String("/sharedStrings"))) {
                    m_sharedStringsPart = resolved;
                } else if (type.endsWith(QLatin1String("/styles"))) {
                    m_stylesPart = resolved;
                }
            }
        }
        if (xml.hasError()) {
            error = Damaged(relsPart, xml, device.get());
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
        const std::unique_ptr<TGuardedPart> device = OpenXmlPart(m_zip, part, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        int activeTab = 0;
        QStringList sheetIds;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = a.value(QLatin1String("date1904"));
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("workbookView") &&
                       a.hasAttribute(QLatin1String("activeTab"))) {
                activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("sheet")) {
                if (sheetIds.size() >= TImportLimits::MaxWorkbookEntries) {
                    error = TooManyEntries(part);
                    return false;
                }
                sheetIds << AttributeByLocalName(a, QLatin1String("id"), true).toString();
            }
        }
        if (xml.hasError()) {
            error = Damaged(part, xml, device.get());
            return false;
        }
        if (sheetIds.isEmpty()) {
            error = QStringLiteral("у книзі немає аркушів");
            return false;
        }
        if (activeTab < 0 || activeTab >= sheetIds.size()) {
            activeTab = 0;
        }
        sheetTarget = targets.value(sheetIds[activeTab]);
        if (sheetTarget.isEmpty()) {
            error = QStringLiteral("файл пошкоджено (немає аркуша %1)").arg(sheetIds[activeTab]);
            return false;
        }
        return true;
    }

    bool ReadSharedStrings(QString& error)
    {
        const QString part =
            m_sharedStringsPart.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : m_sharedStringsPart;
        if (!m_zip.Contains(part)) {
            return true; // a workbook without texts has none
        }
        const std::unique_ptr<TGuardedPart> device = OpenXmlPart(m_zip, part, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        qsizetype chars = 0;
        QString text;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
                if (!ReadStringItem(xml, part, text, error)) {
                    if (!error.isEmpty()) {
                        return false;
                    }
                    break; // the reader's own error, reported below
                }
                chars += text.size();
                if (m_sharedStrings.size() >= TImportLimits::MaxSharedStrings ||
                    chars > TImportLimits::MaxSharedStringChars) {
                    error = QStringLiteral("таблиця текстів книги завелика для оціночної відомості (%1)")
                                .arg(part);
                    return false;
                }
                m_sharedStrings << text;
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
        const std::unique_ptr<TGuardedPart> device = OpenXmlPart(m_zip, part, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        // Whether each number format shows a date, decided once: many styles may share a long one.
        QHash<int, bool> dateCodes;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QXmlStreamAttributes a = xml.attributes();
                if (xml.name() == QLatin1String("numFmt")) {
                    if (dateCodes.size() >= TImportLimits::MaxWorkbookEntries) {
                        error = TooManyEntries(part);
                        return false;
                    }
                    dateCodes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                     IsDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    const auto it = dateCodes.constFind(id);
                    m_dateStyles.push_back(it != dateCodes.constEnd() ? *it : IsBuiltinDateFormat(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        if (xml.hasError()) {
            error = Damaged(part, xml, device.get());
            return false;
        }
        return true;
    }

    bool ReadSheet(const QString& part, QString& error)
    {
        const std::unique_ptr<TGuardedPart> device = OpenXmlPart(m_zip, part, error);
        if (!device) {
            return false;
        }
        QXmlStreamReader xml(device.get());
        // Positions past the sheet's end stay just past it, whatever the file counts up to.
        constexpr int PastLastRow = TSheetData::MaxRows + 1;
        constexpr int PastLastColumn = TSheetData::MaxColumns + 1;
        int row = 0;
        int column = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("row")) {
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                bool ok = false;
                const qint64 number = r.toLongLong(&ok);
                row = r.isEmpty()
                          ? std::min(row + 1, PastLastRow)
                          : (ok && number >= 1 && number <= TSheetData::MaxRows ? int(number) : PastLastRow);
                column = 0;
            } else if (xml.name() == QLatin1String("c")) {
                const QXmlStreamAttributes a = xml.attributes();
                int refColumn = 0, refRow = 0;
                if (ParseCellReference(a.value(QLatin1String("r")), refColumn, refRow)) {
                    column = refColumn;
                    row = refRow;
                } else {
                    column = std::min(column + 1, PastLastColumn);
                }
                TCellValue value;
                if (!ReadCell(xml, a, part, value, error)) {
                    if (!error.isEmpty()) {
                        return false;
                    }
                    break; // the reader's own error, reported below
                }
                if (!m_sheet.Set(column, row, value) && !m_sheet.LimitError().isEmpty()) {
                    error = m_sheet.LimitError();
                    return false;
                }
            } else if (xml.name() != QLatin1String("worksheet") && xml.name() != QLatin1String("sheetData")) {
                xml.skipCurrentElement(); // columns, views, merges, drawings...
            }
        }
        if (xml.hasError()) {
            error = Damaged(part, xml, device.get());
            return false;
        }
        return true;
    }

    bool ReadCell(QXmlStreamReader& xml, const QXmlStreamAttributes& a, const QString& part, TCellValue& cell,
                  QString& error)
    {
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString v;
        QString inlineText;
        bool hasInline = false;
        while (xml.readNext() != QXmlStreamReader::Invalid &&
               !(xml.isEndElement() && xml.name() == QLatin1String("c"))) {
            if (!xml.isStartElement()) {
                continue;
            }
            if (xml.name() == QLatin1String("v")) {
                v = xml.readElementText();
            } else if (xml.name() == QLatin1String("is")) {
                if (!ReadStringItem(xml, part, inlineText, error)) {
                    return false;
                }
                hasInline = true;
            } else {
                xml.skipCurrentElement(); // the formula itself: its result is in <v>
            }
        }
        if (xml.hasError()) {
            return false;
        }
        cell = CellValue(type, style, v, hasInline, inlineText);
        return true;
    }

    TCellValue CellValue(const QString& type, int style, const QString& v, bool hasInline,
                         const QString& inlineText) const
    {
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
        if (type == QLatin1String("b")) {
            return TCellValue::FromBoolean(v.trimmed() == QLatin1String("1"));
        }
        if (type == QLatin1String("e")) {
            return TCellValue::FromError(v);
        }
        if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
            return dt.isValid() ? TCellValue::FromDateTime(dt) : TCellValue::FromText(v);
        }
        if (v.isEmpty()) {
            return {};
        }
        bool ok = false;
        const double number = v.toDouble(&ok);
        if (!ok) {
            return TCellValue::FromText(v);
        }
        if (style >= 0 && size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)]) {
            const QDateTime dt = SerialToDateTime(number, m_date1904);
            if (dt.isValid()) {
                return TCellValue::FromDateTime(dt);
            }
        }
        return FiniteNumber(number);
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
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString ConfigNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString CalcExtNs =
    QStringLiteral("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0");

const QString ContentPart = QStringLiteral("content.xml");

// The text of a paragraph with its spaces, tabs and breaks; notes left out.
bool AppendOdsText(QXmlStreamReader& xml, QString& out, QString& error)
{
    int depth = 1;
    while (depth > 0 && xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isCharacters()) {
            out += xml.text();
        } else if (xml.isStartElement()) {
            if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("s")) {
                const QStringView c = xml.attributes().value(TextNs, QLatin1String("c"));
                out += QString(std::clamp(c.isEmpty() ? 1 : c.toInt(), 1, 1000), QLatin1Char(' '));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("tab")) {
                out += QLatin1Char('\t');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("line-break")) {
                out += QLatin1Char('\n');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == OfficeNs && xml.name() == QLatin1String("annotation")) {
                xml.skipCurrentElement();
            } else if (++depth > TImportLimits::MaxXmlDepth) {
                error = TooDeep(ContentPart);
                return false;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
        if (out.size() > TImportLimits::MaxCellChars) {
            error = TooLongText(ContentPart);
            return false;
        }
    }
    return !xml.hasError();
}

TCellValue OdsCellValue(const QXmlStreamAttributes& a, const QString& type, bool error, const QString& text)
{
    if (error) {
        return TCellValue::FromError(text);
    }
    if (type.isEmpty()) {
        return text.isEmpty() ? TCellValue() : TCellValue::FromText(text);
    }
    if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
        type == QLatin1String("currency")) {
        bool ok = false;
        const double v = a.value(OfficeNs, QLatin1String("value")).toDouble(&ok);
        return ok ? FiniteNumber(v) : TCellValue::FromText(text);
    }
    if (type == QLatin1String("date")) {
        const QString v = a.value(OfficeNs, QLatin1String("date-value")).toString();
        QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        if (!dt.isValid()) {
            dt = QDateTime(QDate::fromString(v, Qt::ISODate), QTime(0, 0));
        }
        return dt.isValid() ? TCellValue::FromDateTime(dt) : TCellValue::FromText(text);
    }
    if (type == QLatin1String("time")) {
        return text.isEmpty() ? TCellValue() : TCellValue::FromText(text);
    }
    if (type == QLatin1String("boolean")) {
        const QStringView v = a.value(OfficeNs, QLatin1String("boolean-value"));
        return TCellValue::FromBoolean(v == QLatin1String("true") || v == QLatin1String("1"));
    }
    if (a.hasAttribute(OfficeNs, QLatin1String("string-value"))) {
        return TCellValue::FromText(a.value(OfficeNs, QLatin1String("string-value")).toString());
    }
    return TCellValue::FromText(text);
}

bool ReadOdsCell(QXmlStreamReader& xml, TCellValue& cell, QString& error)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QString type = a.value(OfficeNs, QLatin1String("value-type")).toString();
    const bool isError = a.value(CalcExtNs, QLatin1String("value-type")) == QLatin1String("error");
    QString text;
    bool firstParagraph = true;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.isEndElement()) {
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.namespaceUri() == TextNs && xml.name() == QLatin1String("p")) {
            if (!firstParagraph) {
                text += QLatin1Char('\n');
            }
            firstParagraph = false;
            if (!AppendOdsText(xml, text, error)) {
                return false;
            }
        } else {
            xml.skipCurrentElement(); // notes, drawings
        }
    }
    if (xml.hasError()) {
        return false;
    }
    cell = OdsCellValue(a, type, isError, text);
    return true;
}

int RepeatCount(const QXmlStreamAttributes& a, QLatin1String name, int limit)
{
    const QStringView v = a.value(TableNs, name);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isEmpty() || !ok ? 1 : int(std::clamp<qint64>(n, 1, limit));
}

QString OdsActiveTable(const TZipArchive& zip)
{
    QString error;
    const std::unique_ptr<TGuardedPart> device = OpenXmlPart(zip, QStringLiteral("settings.xml"), error);
    if (!device) {
        return QString();
    }
    QXmlStreamReader xml(device.get());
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
    const auto full = [&] {
        error = QStringLiteral("аркуш завеликий для оціночної відомості");
        return false;
    };
    int row = 0;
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
        const int rowRepeat =
            RepeatCount(xml.attributes(), QLatin1String("number-rows-repeated"), TSheetData::MaxRows);
        std::vector<std::pair<int, TCellValue>> cells;
        // Counts past the last column stop there, however many cells follow.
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
            TCellValue value;
            if (!ReadOdsCell(xml, value, error)) {
                return false;
            }
            if (!value.IsEmpty()) {
                for (int i = 1; i <= colRepeat && column + i <= TSheetData::MaxColumns; ++i) {
                    cells.emplace_back(column + i, value);
                    if (qsizetype(cells.size()) > TSheetData::MaxCells) {
                        return full();
                    }
                }
            }
            column = std::min(column + colRepeat, TSheetData::MaxColumns);
        }
        // Empty rows repeated to the end of the sheet cost nothing; full ones are counted first.
        if (!cells.empty() &&
            sheet.CellCount() + qsizetype(cells.size()) * rowRepeat > TSheetData::MaxCells) {
            return full();
        }
        for (int r = 1; r <= rowRepeat && !cells.empty() && row + r <= TImportLimits::MaxReadRows; ++r) {
            for (const auto& [c, v] : cells) {
                if (!sheet.Set(c, row + r, v) && !sheet.LimitError().isEmpty()) {
                    error = sheet.LimitError();
                    return false;
                }
            }
        }
        row = std::min(row + rowRepeat, TSheetData::MaxRows);
    }
    return !xml.hasError();
}

} // namespace

bool ParseCellReference(QStringView ref, int& column, int& row)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > TSheetData::MaxColumns) {
            return false;
        }
        ++i;
    }
    if (i == 0 || i == ref.size()) {
        return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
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
        const bool wantFirst = attempt == 1 || active.isEmpty();
        const std::unique_ptr<TGuardedPart> device = OpenXmlPart(zip, ContentPart, error);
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
                if (!ReadOdsTable(xml, sheet, error) && !error.isEmpty()) {
                    return false;
                }
                found = !xml.hasError();
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError()) {
            error = Damaged(ContentPart, xml, device.get());
            return false;
        }
        if (found) {
            return true;
        }
        if (wantFirst) {
            break;
        }
    }
    error = QStringLiteral("у книзі немає аркушів");
    return false;
}

} // namespace dudavavo

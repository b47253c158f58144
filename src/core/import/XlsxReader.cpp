/*
 * Reads the sheet that was active when an .xlsx or .ods workbook was saved, taking it from a zip
 * archive into a TSheetData. For .xlsx, XlsxParser takes these steps in order: it finds the
 * workbook part through the package relationships, reads the workbook and its relationships, then
 * the shared strings and the styles, and last the chosen sheet. Cells refer to strings and date
 * styles by index while they stream past, so those must already be read. Small parts are read by
 * QXmlStreamReader through a TGuardedPart, whose TXmlGuard refuses costly XML shapes; shared
 * strings, sheets and content.xml are streamed by TXmlScanner. For .ods, the manifest is checked
 * for encryption, settings.xml names the active table, and content.xml is streamed to that table,
 * with repeated rows and columns expanded only within the sheet's bounds.
 */
#include "core/import/XlsxReader.h"

#include "core/import/ImportLimits.h"
#include "core/import/NumberFormats.h"
#include "core/import/XmlScanner.h"
#include "core/import/ZipArchive.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace dudavavo {

namespace {

// Every zip entry opened here is capped at this many bytes through OpenEntry.
constexpr qint64 MaxPartBytes = TImportLimits::MaxPartBytes;

// The small parts (workbook, relationships, styles, settings) are read with
// QXmlStreamReader; the large ones with TXmlScanner, which keeps the same bounds itself.
//
// Looks at the bytes of an XML part before QXmlStreamReader does and refuses
// the shapes that would cost that reader time or memory out of all proportion
// to the file: absurd nesting, elements with thousands of attributes (Qt checks
// them for duplicates pair by pair), and single texts or tags of megabytes. It
// keeps a few counters only, so the part can stream through it.
class TXmlGuard {
public:
    // part is the entry's name; it is used only in the refusal message.
    explicit TXmlGuard(const QString& part)
        : m_part(part)
    {}

    // The next bytes of the part; false once a limit is passed.
    bool Scan(QByteArrayView bytes);
    // Why the part was refused, in words for the user; empty while it was not.
    QString Reason() const { return m_reason; }

private:
    // Text lies between tags. Open follows a '<' until its first bytes show what it opens. Tag
    // runs to the next '>' outside quotes, and Quoted is inside an attribute value. Comment and
    // CData run until their own closing sequence.
    enum class State { Text, Open, Tag, Quoted, Comment, CData };
    // Start tags count toward depth and attribute work, End tags leave a level, and Other
    // (processing instructions and declarations) changes neither.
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
    // The count of '=' signs outside quotes in the current tag, taken as its number of attributes.
    int m_attributes = 0;
    // The sum over the whole part of the squared attribute counts of wide elements; it grows only
    // with many or very wide elements.
    qint64 m_attributeWork = 0;
    // The number of open elements. It never drops below zero, so stray end tags cannot lower the
    // count that deeper nesting is measured against.
    int m_depth = 0;
    int m_tail = 0; // how much of "-->" or "]]>" has been seen
};

// Elements with a handful of attributes cost the reader next to nothing; the
// pairwise check of wide ones is summed over the part and bounded.
constexpr int NarrowElement = 16;
// An element with 100 attributes adds 10000 to the sum. With that width, 400 elements reach
// exactly the bound, and the 401st passes it and is refused.
constexpr qint64 MaxAttributeWork = 4LL * 1000 * 1000;

// Scan returns false at once while a reason is set, so the first reason is the one kept.
bool TXmlGuard::Refuse(const QString& what)
{
    m_reason = QStringLiteral("файл пошкоджено або створено навмисно (%1: %2)").arg(m_part, what);
    return false;
}

// Called at the '>' of a tag. A start tag not closed by '/>' opens a level, and an end tag closes
// one. Only start tags add attribute work, self-closing ones included. The guard then goes back to
// Text with its run count reset.
bool TXmlGuard::EndTag()
{
    if (m_kind == TagKind::End) {
        m_depth = std::max(0, m_depth - 1);
    } else if (m_kind == TagKind::Start) {
        // m_last holds the last non-space byte before '>', so '<a/>', '<a />' and '<a b="x"/>' all
        // leave it '/' and open no level.
        if (m_last != '/' && ++m_depth > TImportLimits::MaxXmlDepth) {
            return Refuse(
                QStringLiteral("елементи вкладено глибше ніж на %1 рівнів").arg(TImportLimits::MaxXmlDepth));
        }
        // Only elements wider than NarrowElement add work; for example, 20 attributes add 400.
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

// State is kept across calls, so a tag or comment split between two reads goes on where it
// stopped. Each byte of markup is looked at once, while text is passed over with memchr.
bool TXmlGuard::Scan(QByteArrayView bytes)
{
    if (!m_reason.isEmpty()) {
        return false;
    }
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // Text is skipped up to the next '<' in one search. Its length adds to m_run across calls
        // until a '<' ends it.
        if (m_state == State::Text) {
            const void* lt = std::memchr(p, '<', size_t(end - p));
            const char* stop = lt ? static_cast<const char*>(lt) : end;
            m_run += stop - p;
            if (m_run > TImportLimits::MaxXmlTextBytes) {
                return Refuse(QStringLiteral("завеликий суцільний текст"));
            }
            p = stop;
            // A '<' starts a new markup item. Its counters restart here, so they cover only this
            // tag.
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
        // Every byte of a tag, comment or CDATA counts toward one bound. An overlong comment or
        // CDATA section is reported as oversized text, and an overlong tag as an oversized tag.
        if (++m_run > TImportLimits::MaxXmlTagBytes) {
            return Refuse(m_state == State::Comment || m_state == State::CData
                              ? QStringLiteral("завеликий суцільний текст")
                              : QStringLiteral("завеликий тег"));
        }
        switch (m_state) {
        case State::Open:
            // "<!--" and "<![CDATA[" run to their own ends; anything else is a tag.
            m_head.append(c);
            // The first byte after '<' decides the kind unless it is '!': '/' is an end tag, '?' a
            // processing instruction, and anything else a start tag. A bare '<>' ends at once.
            if (m_head.size() == 1 && c != '!') {
                m_kind = c == '/' ? TagKind::End : c == '?' ? TagKind::Other : TagKind::Start;
                m_state = State::Tag;
                if (c == '>') {
                    if (!EndTag()) {
                        return false;
                    }
                }
            } else if (m_head == "!--") {
                // Inside a comment, quotes and '>' end nothing until '-->' is seen.
                m_state = State::Comment;
                m_tail = 0;
            } else if (m_head == "![CDATA[") {
                m_state = State::CData;
                m_tail = 0;
            } else if (!QByteArrayView("!--").startsWith(m_head) &&
                       !QByteArrayView("![CDATA[").startsWith(m_head)) {
                // Once the bytes after '<' can no longer grow into '!--' or '![CDATA[', as in
                // '<!DOCTYPE', the item is read as a declaration, which opens no level.
                m_kind = TagKind::Other; // a declaration
                m_state = State::Tag;
                // The byte that settles the head can itself be '>', as in '<!>', so the tag is
                // closed here as well.
                if (c == '>' && !EndTag()) {
                    return false;
                }
            }
            break;
        case State::Tag:
            // Only outside quotes does '>' end the tag, which is why Quoted is a state of its own.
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
            // Only the same quote mark closes the value, so an apostrophe inside double quotes
            // stays part of the value.
            if (c == m_quote) {
                m_state = State::Tag;
                m_last = c;
            }
            break;
        case State::Comment:
        case State::CData: {
            const char closing = m_state == State::Comment ? '-' : ']';
            // m_tail counts the run of closing bytes just seen. Two or more '-' or ']' followed by
            // '>' end the section, so '--->' ends a comment too.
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
    // Takes ownership of the zip entry and opens itself read-only at once, so a QXmlStreamReader
    // can read it as soon as it is made.
    TGuardedPart(std::unique_ptr<QIODevice> entry, const QString& part)
        : m_entry(std::move(entry))
        , m_guard(part)
    {
        open(QIODevice::ReadOnly);
    }
    // The bytes come once from the entry, with no seeking back.
    bool isSequential() const override { return true; }
    const QIODevice* Entry() const { return m_entry.get(); }
    QString Refusal() const { return m_guard.Reason(); }
    // What the zip entry said when a read of it failed.
    QString ReadError() const { return m_readError; }

protected:
    // A read error of the entry is kept, unless it is the size cap, which Damaged reports itself;
    // the entry's -1 is passed on. When the guard refuses, this read returns -1 with the guard's
    // reason as the error string.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = m_entry->read(data, maxSize);
        if (n < 0 && !ZipEntryTooLarge(m_entry.get())) {
            m_readError = m_entry->errorString();
        }
        // Bytes are checked after they are copied into data but before the count is returned, so
        // refused bytes never reach the XML reader.
        if (n > 0 && !m_guard.Scan(QByteArrayView(data, n))) {
            setErrorString(m_guard.Reason());
            return -1;
        }
        return n;
    }
    // A read-only device: every write fails.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_entry;
    TXmlGuard m_guard;
    QString m_readError;
};

// Returns null when the entry cannot be opened, with OpenEntry's reason in error. Otherwise it
// returns the entry, capped at MaxPartBytes and wrapped in its guard.
std::unique_ptr<TGuardedPart> OpenXmlPart(const TZipArchive& zip, const QString& part, QString& error)
{
    std::unique_ptr<QIODevice> entry = zip.OpenEntry(part, MaxPartBytes, error);
    return entry ? std::make_unique<TGuardedPart>(std::move(entry), part) : nullptr;
}

// Picks the most specific reason in this order: the guard's refusal, the size cap, the entry's own
// read error, and only then the XML reader's error. A refusal or a failed read also stops the XML
// reader early, and its own message would hide the cause.
QString Damaged(const QString& part, const QXmlStreamReader& xml, const TGuardedPart* device)
{
    if (device && !device->Refusal().isEmpty()) {
        return device->Refusal();
    }
    if (device && ZipEntryTooLarge(device->Entry())) {
        return QStringLiteral("частина %1 завелика").arg(part);
    }
    if (device && !device->ReadError().isEmpty()) {
        return QStringLiteral("файл пошкоджено (%1: %2)").arg(part, device->ReadError());
    }
    // QXmlStreamReader says what is wrong in English; the user is told in the words of the interface.
    const QString what = xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                             ? QStringLiteral("частина обривається передчасно")
                             : QStringLiteral("розмітку XML порушено в рядку %1").arg(xml.lineNumber());
    return QStringLiteral("файл пошкоджено (%1: %2)").arg(part, what);
}

// A part read to its end may still have failed its checksum, which only the last read tells.
bool PartFailed(const QXmlStreamReader& xml, const TGuardedPart* device)
{
    // device must not be null; callers get here only after OpenXmlPart succeeded.
    return xml.hasError() || !device->ReadError().isEmpty();
}

// Gives the same words TXmlGuard uses for depth, for parts read by TXmlScanner.
QString TooDeep(const QString& part)
{
    return QStringLiteral("файл пошкоджено або створено навмисно (%1: елементи вкладено глибше ніж на %2 "
                          "рівнів)")
        .arg(part)
        .arg(TImportLimits::MaxXmlDepth);
}

// Used when a part lists more sheets, relationships or number formats than MaxWorkbookEntries.
QString TooManyEntries(const QString& part)
{
    return QStringLiteral("файл пошкоджено або створено навмисно (%1: понад %2 записів)")
        .arg(part)
        .arg(TImportLimits::MaxWorkbookEntries);
}

// MaxCellChars counts UTF-16 characters, as units does in the readers below.
QString TooLongText(const QString& part)
{
    return QStringLiteral("у частині %1 завеликий текст клітинки (понад %2 знаків)")
        .arg(part)
        .arg(TImportLimits::MaxCellChars);
}

// A number the file gives; what is no finite number reads as Excel's error.
TCellValue FiniteNumber(double v)
{
    // Infinity and NaN become #NUM!, so no non-finite number is stored in the sheet.
    return std::isfinite(v) ? TCellValue::FromNumber(v) : TCellValue::FromError(QStringLiteral("#NUM!"));
}

// Joins a relative target to the folder of the part that refers to it.
QString ResolvePart(const QString& base, const QString& target)
{
    // A leading '/' makes the target absolute within the package. The slash is dropped, which
    // leaves a name from the package root.
    if (target.startsWith(QLatin1Char('/'))) {
        return target.mid(1);
    }
    // A base without '/' lies at the root, so the target starts from there; FindWorkbookPart
    // passes an empty base this way.
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    QStringList parts =
        (slash < 0 ? QString() : base.left(slash)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // '..' climbs one folder but never above the root. With base 'xl/workbook.xml', target
        // '../docProps/a.xml' gives 'docProps/a.xml', and '../../a.xml' gives 'a.xml'.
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

// Returns the first attribute with this local name, whatever its prefix. With namespaced set, an
// attribute without a namespace is passed over, so a sheet's r:id is found and a plain id is not.
// Returns an empty view when none matches.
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

// --- Numbers as the file writes them ---

// Texts of a few ASCII digits, which is how cells, rows and counts are written,
// are read here; anything else (blanks, a sign, an exponent) by QString, whose
// reading the import has always had.
bool PlainDigits(QByteArrayView v, qsizetype maxDigits)
{
    // The digit cap keeps the sums below overflow: 18 digits stay under 10^18, which is less than
    // 2^63, and 9 digits stay under 2^31.
    if (v.isEmpty() || v.size() > maxDigits) {
        return false;
    }
    for (const char c : v) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

qint64 ToLongLong(QByteArrayView v, bool* ok)
{
    // For example, '1048576' is summed digit by digit to 1048576, while ' 12' or '-3' go to
    // QString's conversion.
    if (PlainDigits(v, 18)) {
        qint64 n = 0;
        for (const char c : v) {
            n = n * 10 + (c - '0');
        }
        *ok = true;
        return n;
    }
    return QString::fromUtf8(v).toLongLong(ok);
}

int ToInt(QByteArrayView v, bool* ok)
{
    // Nine digits always fit an int, at most 999999999. Longer texts take QString::toInt, which
    // reports failure on overflow.
    if (PlainDigits(v, 9)) {
        return int(ToLongLong(v, ok));
    }
    return QString::fromUtf8(v).toInt(ok);
}

// Digits with at most one point inside and at most 15 of them: the number they
// make and its power of ten are exact doubles, so one division rounds as a full
// conversion does.
double ToDouble(QByteArrayView v, bool* ok)
{
    // Indexed by the number of digits after the point, at most 15.
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !v.isEmpty() && v.front() == '-';
    const QByteArrayView digits = negative ? v.sliced(1) : v;
    qsizetype point = -1;
    int count = 0;
    quint64 mantissa = 0;
    // At most 16 bytes after the sign, that is 15 digits and a point. A longer text, or one with
    // an exponent, '+' or spaces, goes to QString.
    bool plain = !digits.isEmpty() && digits.size() <= 16;
    for (qsizetype i = 0; plain && i < digits.size(); ++i) {
        const char c = digits[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + quint64(c - '0');
            ++count;
        } else if (c == '.' && point < 0 && i > 0 && i + 1 < digits.size()) {
            point = i;
        } else {
            plain = false;
        }
    }
    // A count of at most 15 digits keeps the mantissa below 10^15, exact as a double. Example: for
    // '-12.50', the mantissa is 1250 and the point is at index 2 of '12.50', so the divisor is
    // 10^(5-2-1)=100 and the result is -12.5.
    if (plain && count <= 15) {
        const double magnitude = double(mantissa) / PowersOfTen[point < 0 ? 0 : digits.size() - point - 1];
        *ok = true;
        return negative ? -magnitude : magnitude;
    }
    return QString::fromUtf8(v).toDouble(ok);
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QByteArrayView View(const std::string& text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

QString ScannerDamaged(const QString& part, const QString& what)
{
    return QStringLiteral("файл пошкоджено (%1: %2)").arg(part, what);
}

// Text of a string item (<si> or <is>): every <t>, phonetic runs left out. Read
// level by level in one loop, however deep the item's elements go; units counts
// the text's UTF-16 characters.
bool ReadStringItem(TXmlScanner& xml, const QString& part, std::string& text, qsizetype& units,
                    QString& error)
{
    // Called just after the item's start tag, which is depth 1. It returns at the matching end
    // tag, leaving the scanner past it.
    text.clear();
    units = 0;
    int depth = 1;     // inside the item
    int textDepth = 0; // the level of the <t> being read, 0 outside one
    int skipDepth = 0; // the level of the <rPh> being left out, 0 outside one
    while (depth > 0) {
        switch (xml.Next()) {
        case TXmlScanner::TEvent::StartElement:
            if (++depth > TImportLimits::MaxXmlDepth) {
                error = TooDeep(part);
                return false;
            }
            // Only the outermost <t> or <rPh> counts. Once skipDepth is set, a <t> inside the
            // <rPh> is never taken as text.
            if (skipDepth == 0 && textDepth == 0) {
                if (xml.NameIs("rPh")) {
                    skipDepth = depth;
                } else if (xml.NameIs("t")) {
                    textDepth = depth;
                }
            }
            break;
        case TXmlScanner::TEvent::EndElement:
            // A level is left only at its own depth, so nested elements of the same name do not
            // end it early.
            if (depth == skipDepth) {
                skipDepth = 0;
            }
            if (depth == textDepth) {
                textDepth = 0;
            }
            --depth;
            break;
        case TXmlScanner::TEvent::Text:
            // The text of a <t> inside a rich-text run is taken too, since textDepth follows
            // whatever level the <t> sits at.
            if (textDepth > 0 && skipDepth == 0) {
                units += xml.AppendText(text);
                // The bound is checked as text arrives, so an oversized item is refused before all
                // of it is held.
                if (units > TImportLimits::MaxCellChars) {
                    error = TooLongText(part);
                    return false;
                }
            }
            break;
        // The item cannot end before its own end tag, so any end of input here is a failure, with
        // the scanner's reason.
        case TXmlScanner::TEvent::EndOfDocument:
        case TXmlScanner::TEvent::Failed:
            error = xml.Error();
            return false;
        }
    }
    return true;
}

// Inside an element: moves to its next child element (true), or to its end or a
// failure (false; error says which, empty at the end). Text between children is passed over.
bool NextChild(TXmlScanner& xml, QString& error)
{
    // Only the child's start tag is consumed. The caller must read or skip the child, so that the
    // next call starts after it.
    for (;;) {
        switch (xml.Next()) {
        case TXmlScanner::TEvent::StartElement:
            return true;
        case TXmlScanner::TEvent::EndElement:
            return false;
        case TXmlScanner::TEvent::Text:
            break;
        case TXmlScanner::TEvent::EndOfDocument:
        case TXmlScanner::TEvent::Failed:
            error = xml.Error();
            if (error.isEmpty()) { // a part ends only after its root: an end here is never success
                error = QStringLiteral("файл пошкоджено (частина обривається передчасно)");
            }
            return false;
        }
    }
}

// The text of an element that holds only text (a cell's <v>), as QXmlStreamReader's readElementText gives it.
bool ReadElementText(TXmlScanner& xml, const QString& part, std::string& text, QString& error)
{
    // Several text events inside the element are joined in order. On true, the scanner stands past
    // the element's end tag.
    text.clear();
    for (;;) {
        switch (xml.Next()) {
        case TXmlScanner::TEvent::Text:
            xml.AppendText(text);
            break;
        case TXmlScanner::TEvent::EndElement:
            return true;
        case TXmlScanner::TEvent::StartElement:
            error = ScannerDamaged(part, QStringLiteral("у значенні клітинки трапився елемент"));
            return false;
        case TXmlScanner::TEvent::EndOfDocument:
        case TXmlScanner::TEvent::Failed:
            error = xml.Error();
            return false;
        }
    }
}

// Holds what the earlier parts say that reading cells needs: the 1904 date flag, the shared
// strings and, for each cell style, whether it shows a date. Parse fills these in order before
// ReadSheet uses them, and runs once per parser.
class XlsxParser {
public:
    XlsxParser(const TZipArchive& zip, TSheetData& sheet)
        : m_zip(zip)
        , m_sheet(sheet)
    {}

    bool Parse(QString& error)
    {
        // The package's office document relationship names the workbook. Without a readable one,
        // the usual path is assumed.
        const QString workbookPart = FindWorkbookPart();
        QString sheetTarget;
        if (!ReadWorkbook(workbookPart, sheetTarget, error)) {
            return false;
        }
        // Both parts are read before the sheet, because cells name them by index as they stream
        // past and the sheet is read only once.
        if (!ReadSharedStrings(error) || !ReadStyles(error)) {
            return false;
        }
        return ReadSheet(sheetTarget, error);
    }

private:
    // Errors are not reported here: a missing or broken _rels/.rels falls back to xl/workbook.xml,
    // and the workbook read that follows reports any damage.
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
                // The first matching relationship wins, and its target is resolved from the
                // package root.
                return ResolvePart(QString(), xml.attributes().value(QLatin1String("Target")).toString());
            }
        }
        return QStringLiteral("xl/workbook.xml");
    }

    bool ReadRelationships(const QString& part, QHash<QString, QString>& targets, QString& error)
    {
        // The relationships of 'xl/workbook.xml' are in 'xl/_rels/workbook.xml.rels'. A part
        // without a folder (slash is -1) gives '_rels/<part>.rels'.
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString relsPart =
            part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
        // Unlike _rels/.rels, this part must exist, since no sheet can be found without it.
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
                // Targets are relative to the workbook's folder; for example,
                // 'worksheets/sheet1.xml' becomes 'xl/worksheets/sheet1.xml'.
                const QString resolved = ResolvePart(part, target);
                if (targets.size() >= TImportLimits::MaxWorkbookEntries) {
                    error = TooManyEntries(relsPart);
                    return false;
                }
                // A repeated Id replaces the earlier target.
                targets.insert(a.value(QLatin1String("Id")).toString(), resolved);
                // Matched by the end of the type URI, whatever it starts with. If several
                // relationships match, the last one wins.
                if (type.endsWith(QLatin1String("/sharedStrings"))) {
                    m_sharedStringsPart = resolved;
                } else if (type.endsWith(QLatin1String("/styles"))) {
                    m_stylesPart = resolved;
                }
            }
        }
        if (PartFailed(xml, device.get())) {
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
        // Without a workbookView, or with an activeTab outside the sheets (checked below), the
        // first sheet is read.
        int activeTab = 0;
        QStringList sheetIds;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = a.value(QLatin1String("date1904"));
                // Any other value, or no attribute at all, means the 1900 date system.
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("workbookView") &&
                       a.hasAttribute(QLatin1String("activeTab"))) {
                // toInt gives 0 for a value that is not a number, which selects the first sheet.
                activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("sheet")) {
                if (sheetIds.size() >= TImportLimits::MaxWorkbookEntries) {
                    error = TooManyEntries(part);
                    return false;
                }
                // The sheet's relationship id, kept in document order; the tab index selects from
                // this list.
                sheetIds << AttributeByLocalName(a, QLatin1String("id"), true).toString();
            }
        }
        if (PartFailed(xml, device.get())) {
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
        // An empty id, or one with no relationship, gives an empty target and the error below.
        sheetTarget = targets.value(sheetIds[activeTab]);
        if (sheetTarget.isEmpty()) {
            error = QStringLiteral("файл пошкоджено (немає аркуша %1)").arg(sheetIds[activeTab]);
            return false;
        }
        return true;
    }

    // Streams the part with TXmlScanner rather than the guarded QXmlStreamReader. Each <si>
    // becomes one entry, so a t="s" cell with value n takes the n-th <si>, counted from 0.
    bool ReadSharedStrings(QString& error)
    {
        const QString part =
            m_sharedStringsPart.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : m_sharedStringsPart;
        if (!m_zip.Contains(part)) {
            return true; // a workbook without texts has none
        }
        const std::unique_ptr<QIODevice> device = m_zip.OpenEntry(part, MaxPartBytes, error);
        if (!device) {
            return false;
        }
        TXmlScanner xml(*device, part);
        qsizetype chars = 0;
        std::string text;
        qsizetype units = 0;
        for (;;) {
            const TXmlScanner::TEvent event = xml.Next();
            if (event == TXmlScanner::TEvent::EndOfDocument) {
                return true;
            }
            if (event == TXmlScanner::TEvent::Failed) {
                error = xml.Error();
                return false;
            }
            // Only <si> start tags matter. ReadStringItem consumes each item to its end, so the
            // item's inner elements never reach this loop.
            if (event != TXmlScanner::TEvent::StartElement || !xml.NameIs("si")) {
                continue;
            }
            if (!ReadStringItem(xml, part, text, units, error)) {
                return false;
            }
            chars += units;
            // The count is checked before the string is added, so at most MaxSharedStrings entries
            // are kept. The character total covers every item read so far.
            if (qsizetype(m_sharedStrings.size()) >= TImportLimits::MaxSharedStrings ||
                chars > TImportLimits::MaxSharedStringChars) {
                error =
                    QStringLiteral("таблиця текстів книги завелика для оціночної відомості (%1)").arg(part);
                return false;
            }
            m_sharedStrings.push_back(FromUtf8(text));
        }
    }

    // Builds m_dateStyles. The n-th <xf> inside <cellXfs> is the style that a cell's s="n" names,
    // and its flag says whether its number format shows a date.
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
        // <xf> elements also appear outside <cellXfs>, so only those inside it are taken as cell
        // styles.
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
                    // A repeated numFmtId replaces the earlier decision.
                    dateCodes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                     IsDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // An xf whose numFmtId was not defined earlier in the part is checked against
                    // the built-in date formats.
                    const auto it = dateCodes.constFind(id);
                    m_dateStyles.push_back(it != dateCodes.constEnd() ? *it : IsBuiltinDateFormat(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        if (PartFailed(xml, device.get())) {
            error = Damaged(part, xml, device.get());
            return false;
        }
        return true;
    }

    // Cells are stored as they stream, so memory is bounded by TSheetData and not by anything kept
    // here.
    bool ReadSheet(const QString& part, QString& error)
    {
        const std::unique_ptr<QIODevice> device = m_zip.OpenEntry(part, MaxPartBytes, error);
        if (!device) {
            return false;
        }
        TXmlScanner xml(*device, part);
        // Positions past the sheet's end stay just past it, whatever the file counts up to.
        constexpr int PastLastRow = TSheetData::MaxRows + 1;
        constexpr int PastLastColumn = TSheetData::MaxColumns + 1;
        int row = 0;
        int column = 0;
        for (;;) {
            const TXmlScanner::TEvent event = xml.Next();
            if (event == TXmlScanner::TEvent::EndOfDocument) {
                return true;
            }
            if (event == TXmlScanner::TEvent::Failed) {
                error = xml.Error();
                return false;
            }
            if (event != TXmlScanner::TEvent::StartElement) {
                continue;
            }
            // Every other element is skipped whole, with all it contains. Only worksheet and
            // sheetData are entered, so that their rows and cells reach this loop.
            const QByteArrayView name = xml.Name();
            // A row without r follows the previous one. An r that is unreadable or out of range
            // sends the row's cells just past the last row; for example, r="2000000" gives
            // 1048577.
            if (SameBytes(name, "row")) {
                const QByteArrayView r = xml.Attribute("r");
                bool ok = false;
                const qint64 number = r.isEmpty() ? 0 : ToLongLong(r, &ok);
                row = r.isEmpty()
                          ? std::min(row + 1, PastLastRow)
                          : (ok && number >= 1 && number <= TSheetData::MaxRows ? int(number) : PastLastRow);
                // Column counting restarts with each row, so a cell without r that opens a row is
                // column 1.
                column = 0;
            } else if (SameBytes(name, "c")) {
                int refColumn = 0, refRow = 0;
                // A cell's own reference fixes both its column and row, and later cells without r
                // count on from it.
                if (ParseCellReference(xml.Attribute("r"), refColumn, refRow)) {
                    column = refColumn;
                    row = refRow;
                } else {
                    // Without a usable reference, the cell takes the next column, never beyond one
                    // past the last.
                    column = std::min(column + 1, PastLastColumn);
                }
                TCellValue value;
                if (!ReadCell(xml, part, value, error)) {
                    return false;
                }
                // A false result without a limit error does not stop the reading; only a limit
                // ends the import.
                if (!m_sheet.Set(column, row, value) && !m_sheet.LimitError().isEmpty()) {
                    error = m_sheet.LimitError();
                    return false;
                }
            } else if (!SameBytes(name, "worksheet") && !SameBytes(name, "sheetData")) {
                // Columns, views, merges, drawings...
                if (!xml.SkipElement()) {
                    // A failed skip means the part ended or broke inside the element.
                    error = xml.Error();
                    return false;
                }
            }
        }
    }

    // How the t attribute of a cell says to read its value.
    enum class TCellType { Number, Shared, Inline, Text, Boolean, Error, Date };

    // Compares the whole attribute, so 's' and 'str' differ, and an absent t (an empty view) falls
    // to Number.
    static TCellType CellType(QByteArrayView t)
    {
        if (SameBytes(t, "s")) {
            return TCellType::Shared;
        }
        if (SameBytes(t, "inlineStr")) {
            return TCellType::Inline;
        }
        if (SameBytes(t, "str")) {
            return TCellType::Text;
        }
        if (SameBytes(t, "b")) {
            return TCellType::Boolean;
        }
        if (SameBytes(t, "e")) {
            return TCellType::Error;
        }
        if (SameBytes(t, "d")) {
            return TCellType::Date;
        }
        return TCellType::Number; // "n", none, or one no writer uses
    }

    bool ReadCell(TXmlScanner& xml, const QString& part, TCellValue& cell, QString& error)
    {
        // t and s are taken while the scanner still stands on the <c> start tag, before its
        // children are read.
        const TCellType type = CellType(xml.Attribute("t"));
        bool ignored = false;
        // A missing s reads as 0, so the first cellXfs style is used. Only an index inside
        // m_dateStyles can mark a date.
        const int style = ToInt(xml.Attribute("s"), &ignored);
        // m_value is cleared for each cell, so a cell without <v> reads as empty rather than as
        // the previous cell's value. m_inline is not cleared here, which is why hasInline is
        // tracked.
        m_value.clear();
        bool hasInline = false;
        // error is cleared so that NextChild's false can be told apart: it is empty at the cell's
        // end and set on failure.
        error.clear();
        while (NextChild(xml, error)) {
            if (xml.NameIs("v")) {
                if (!ReadElementText(xml, part, m_value, error)) {
                    return false;
                }
            } else if (xml.NameIs("is")) {
                qsizetype units = 0;
                if (!ReadStringItem(xml, part, m_inline, units, error)) {
                    return false;
                }
                hasInline = true;
            } else if (!xml.SkipElement()) { // the formula itself: its result is in <v>
                error = xml.Error();
                return false;
            }
        }
        if (!error.isEmpty()) {
            return false;
        }
        cell = CellValue(type, style, hasInline);
        return true;
    }

    TCellValue CellValue(TCellType type, int style, bool hasInline) const
    {
        const QByteArrayView v = View(m_value);
        switch (type) {
        case TCellType::Shared: {
            bool ok = false;
            const int index = ToInt(v, &ok);
            // An unreadable index, or one outside the shared strings, gives an empty cell rather
            // than an error.
            return ok && index >= 0 && size_t(index) < m_sharedStrings.size()
                       ? TCellValue::FromText(m_sharedStrings[size_t(index)])
                       : TCellValue();
        }
        case TCellType::Inline:
            return hasInline ? TCellValue::FromText(FromUtf8(m_inline)) : TCellValue();
        case TCellType::Text:
            return TCellValue::FromText(FromUtf8(m_value));
        case TCellType::Boolean:
            // Only '1', with spaces around it allowed, is true; 'true' or '0' read as false.
            return TCellValue::FromBoolean(FromUtf8(m_value).trimmed() == QLatin1String("1"));
        case TCellType::Error:
            return TCellValue::FromError(FromUtf8(m_value));
        case TCellType::Date: {
            const QString text = FromUtf8(m_value);
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
            // A t="d" value is an ISO 8601 text; one that Qt cannot read is kept as text.
            return dt.isValid() ? TCellValue::FromDateTime(dt) : TCellValue::FromText(text);
        }
        case TCellType::Number:
            break;
        }
        // A number cell without <v>, for example one that is only formatted, is empty.
        if (v.isEmpty()) {
            return {};
        }
        bool ok = false;
        const double number = ToDouble(v, &ok);
        // A value that is no number, in a cell that claims to be one, is kept as text rather than
        // dropped.
        if (!ok) {
            return TCellValue::FromText(FromUtf8(m_value));
        }
        // Dates come only from the style. A serial that SerialToDateTime rejects stays a number.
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
    std::vector<QString> m_sharedStrings;
    std::vector<bool> m_dateStyles;
    // A cell's <v> and inline text as UTF-8, kept between cells so their room is reused.
    std::string m_value;
    std::string m_inline;
};

// --- OpenDocument ---

const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString ConfigNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString ManifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString CalcExtNs =
    QStringLiteral("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0");

const QString ContentPart = QStringLiteral("content.xml");

// The namespaces of content.xml by the ids the scanner gives them.
enum OdsNamespace { Office = 1, Table, Text, CalcExt };

// Listed in the order of OdsNamespace, starting with Office; the two must be changed together.
std::vector<QByteArray> OdsNamespaces()
{
    return {OfficeNs.toUtf8(), TableNs.toUtf8(), TextNs.toUtf8(), CalcExtNs.toUtf8()};
}

// The text of a paragraph with its spaces, tabs and breaks; notes left out. units
// counts the UTF-16 characters of out.
bool AppendOdsText(TXmlScanner& xml, std::string& out, qsizetype& units, QString& error)
{
    // Called on a <text:p> start tag, which is depth 1, and returns after the paragraph's end tag.
    // Spans, links and other inline elements are entered, so their text is kept.
    int depth = 1;
    while (depth > 0) {
        bool read = true;
        switch (xml.Next()) {
        case TXmlScanner::TEvent::Text:
            units += xml.AppendText(out);
            break;
        case TXmlScanner::TEvent::StartElement:
            if (xml.Namespace() == Text && xml.NameIs("s")) {
                const QByteArrayView c = xml.Attribute("c", Text);
                bool ok = false;
                // <text:s c="n"> stands for n spaces. No c means 1, an unreadable c reads as 0 and
                // so becomes 1, and the count is held to 1..1000 so one element cannot add
                // megabytes; for example, c="5" adds five spaces.
                const int count = std::clamp(c.isEmpty() ? 1 : ToInt(c, &ok), 1, 1000);
                out.append(size_t(count), ' ');
                units += count;
                // Skipped to their end, so nothing inside them adds text and depth stays
                // unchanged.
                read = xml.SkipElement();
            } else if (xml.Namespace() == Text && xml.NameIs("tab")) {
                out += '\t';
                ++units;
                read = xml.SkipElement();
            } else if (xml.Namespace() == Text && xml.NameIs("line-break")) {
                out += '\n';
                ++units;
                read = xml.SkipElement();
            } else if (xml.Namespace() == Office && xml.NameIs("annotation")) {
                // A cell's notes are left out of its text.
                read = xml.SkipElement();
            } else if (++depth > TImportLimits::MaxXmlDepth) {
                error = TooDeep(ContentPart);
                return false;
            }
            break;
        case TXmlScanner::TEvent::EndElement:
            --depth;
            break;
        case TXmlScanner::TEvent::EndOfDocument:
        case TXmlScanner::TEvent::Failed:
            // An end of input inside a paragraph is a failure, and the scanner's error is taken
            // below.
            read = false;
            break;
        }
        // Checked after every event, since a single <text:s> can add up to 1000 characters at
        // once.
        if (units > TImportLimits::MaxCellChars) {
            error = TooLongText(ContentPart);
            return false;
        }
        if (!read) {
            error = xml.Error();
            return false;
        }
    }
    return true;
}

// What a cell's attributes say of its value, copied before its paragraphs are read.
struct TOdsCell {
    std::string Type;
    // Set by calcext:value-type="error", which makes the cell an error whatever office:value-type
    // says.
    bool Error = false;
    std::string Value; // office:value, office:date-value or office:boolean-value, as the type wants
    // Tells string-value="" apart from no string-value at all.
    bool HasString = false;
    std::string String;
};

// The value type decides the value. A cell without a type keeps its paragraphs as text, and a
// value that cannot be read falls back to the paragraphs as shown.
TCellValue OdsCellValue(const TOdsCell& a, const std::string& paragraphs)
{
    const QByteArrayView type = View(a.Type);
    if (a.Error) {
        // An error cell's shown text is taken as the error's name.
        return TCellValue::FromError(FromUtf8(paragraphs));
    }
    if (type.isEmpty()) {
        return paragraphs.empty() ? TCellValue() : TCellValue::FromText(FromUtf8(paragraphs));
    }
    if (SameBytes(type, "float") || SameBytes(type, "percentage") || SameBytes(type, "currency")) {
        bool ok = false;
        const double v = ToDouble(View(a.Value), &ok);
        // A percentage keeps its stored fraction: office:value 0.25 is read as 0.25, not 25.
        return ok ? FiniteNumber(v) : TCellValue::FromText(FromUtf8(paragraphs));
    }
    if (SameBytes(type, "date")) {
        const QString v = FromUtf8(a.Value);
        QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        if (!dt.isValid()) {
            // A value that holds a date only reads as that day at midnight.
            dt = QDateTime(QDate::fromString(v, Qt::ISODate), QTime(0, 0));
        }
        return dt.isValid() ? TCellValue::FromDateTime(dt) : TCellValue::FromText(FromUtf8(paragraphs));
    }
    // A time cell keeps its shown text, not its duration value.
    if (SameBytes(type, "time")) {
        return paragraphs.empty() ? TCellValue() : TCellValue::FromText(FromUtf8(paragraphs));
    }
    if (SameBytes(type, "boolean")) {
        const QByteArrayView v = View(a.Value);
        // 'true' or '1' is true; anything else, including no value, is false.
        return TCellValue::FromBoolean(SameBytes(v, "true") || SameBytes(v, "1"));
    }
    // Other types, string among them, take office:string-value over the paragraphs when it is
    // present, even when it is empty.
    if (a.HasString) {
        return TCellValue::FromText(FromUtf8(a.String));
    }
    return TCellValue::FromText(FromUtf8(paragraphs));
}

// Kept for a whole table, so the room its strings take is reused between cells.
class TOdsCellReader {
public:
    bool Read(TXmlScanner& xml, TCellValue& cell, QString& error)
    {
        // Only the attribute that the value type needs is copied into Value; a float cell, for
        // example, takes office:value and ignores any date-value.
        const QByteArrayView valueType = xml.Attribute("value-type", Office);
        m_cell.Type.assign(valueType.data(), size_t(valueType.size()));
        m_cell.Error = SameBytes(xml.Attribute("value-type", CalcExt), "error");
        const QByteArrayView type = View(m_cell.Type);
        QByteArrayView value;
        if (SameBytes(type, "float") || SameBytes(type, "percentage") || SameBytes(type, "currency")) {
            value = xml.Attribute("value", Office);
        } else if (SameBytes(type, "date")) {
            value = xml.Attribute("date-value", Office);
        } else if (SameBytes(type, "boolean")) {
            value = xml.Attribute("boolean-value", Office);
        }
        m_cell.Value.assign(value.data(), size_t(value.size()));
        m_cell.HasString = xml.HasAttribute("string-value", Office);
        const QByteArrayView string = xml.Attribute("string-value", Office);
        m_cell.String.assign(string.data(), size_t(string.size()));

        // Paragraphs are joined with '\n', which counts as one character toward the length bound.
        m_text.clear();
        qsizetype units = 0;
        bool firstParagraph = true;
        error.clear();
        while (NextChild(xml, error)) {
            if (xml.Namespace() == Text && xml.NameIs("p")) {
                if (!firstParagraph) {
                    m_text += '\n';
                    ++units;
                }
                firstParagraph = false;
                if (!AppendOdsText(xml, m_text, units, error)) {
                    return false;
                }
            } else if (!xml.SkipElement()) { // notes, drawings
                error = xml.Error();
                return false;
            }
        }
        // NextChild leaves error empty at the cell's end; anything else is a failure.
        if (!error.isEmpty()) {
            return false;
        }
        cell = OdsCellValue(m_cell, m_text);
        return true;
    }

private:
    TOdsCell m_cell;
    std::string m_text;
};

// A missing or unreadable count means 1; other counts are clamped to 1..limit. For example, '0'
// gives 1, and '99999999' with a limit of 16384 gives 16384.
int RepeatCount(QByteArrayView v, int limit)
{
    bool ok = false;
    const qint64 n = v.isEmpty() ? 0 : ToLongLong(v, &ok);
    return v.isEmpty() || !ok ? 1 : int(std::clamp<qint64>(n, 1, limit));
}

// Returns empty when settings.xml is missing or unreadable or names no active table, and the
// caller then reads the first table. Errors are not reported.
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
            // The first ActiveTable item found is used.
            return xml.readElementText();
        }
    }
    return QString();
}

// Whether the manifest lists content.xml as encrypted: a document saved with a
// password, whose content is no XML until it is deciphered.
bool OdsContentEncrypted(const TZipArchive& zip)
{
    // A manifest that is missing or cannot be read counts as not encrypted, and reading
    // content.xml then shows what it holds.
    QString error;
    const std::unique_ptr<TGuardedPart> device =
        OpenXmlPart(zip, QStringLiteral("META-INF/manifest.xml"), error);
    if (!device) {
        return false;
    }
    QXmlStreamReader xml(device.get());
    bool inContent = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.namespaceUri() == ManifestNs) {
            if (xml.name() == QLatin1String("file-entry")) {
                // Each file-entry resets the flag, so the encryption-data of another file is not
                // taken for the content's.
                inContent = xml.attributes().value(ManifestNs, QLatin1String("full-path")) ==
                            QLatin1String("content.xml");
            } else if (inContent && xml.name() == QLatin1String("encryption-data")) {
                return true;
            }
        } else if (xml.isEndElement() && xml.namespaceUri() == ManifestNs &&
                   xml.name() == QLatin1String("file-entry")) {
            inContent = false;
        }
    }
    return false;
}

// Cells of one row that hold a value: a run of repeated columns is kept once.
struct TCellRun {
    // The 1-based column of the run's first cell.
    int FirstColumn = 0;
    // The number of cells in the run, already cut at the sheet's last column.
    int Count = 0;
    TCellValue Value;
};

// Called on a <table:table> start tag and returns at its end. The non-empty cells of each row are
// first gathered as runs and checked against the bounds, then written once per repeat of the row,
// so a repeated row is parsed only once.
bool ReadOdsTable(TXmlScanner& xml, TSheetData& sheet, QString& error)
{
    const auto full = [&] {
        error = QStringLiteral("аркуш завеликий для оціночної відомості");
        return false;
    };
    const auto failed = [&] {
        error = xml.Error();
        return false;
    };
    TOdsCellReader cellReader;
    std::vector<TCellRun> runs;
    int row = 0;
    // depth counts the table and the row groups entered. A row itself is read whole inside the
    // loop and never changes it.
    int depth = 1;
    while (depth > 0) {
        const TXmlScanner::TEvent event = xml.Next();
        if (event == TXmlScanner::TEvent::EndElement) {
            --depth;
            continue;
        }
        if (event == TXmlScanner::TEvent::Failed || event == TXmlScanner::TEvent::EndOfDocument) {
            return failed();
        }
        if (event != TXmlScanner::TEvent::StartElement) {
            continue;
        }
        // Elements outside the table namespace, such as forms or shapes, are skipped whole.
        if (xml.Namespace() != Table) {
            if (!xml.SkipElement()) {
                return failed();
            }
            continue;
        }
        if (!xml.NameIs("table-row")) {
            // Row groups and header rows hold rows; columns and the rest hold no cells.
            if (xml.Name().endsWith("rows") || xml.NameIs("table-row-group")) {
                ++depth;
            } else if (!xml.SkipElement()) {
                return failed();
            }
            continue;
        }
        // Repeats are clamped to the sheet's rows, and a large repeat of an empty row stores no
        // cells.
        const int rowRepeat = RepeatCount(xml.Attribute("number-rows-repeated", Table), TSheetData::MaxRows);
        runs.clear();
        // Cells of the row as if each repeated one were written out: the bound of the
        // sheet counts them all, though only those an evaluation sheet can use are kept.
        qsizetype rowCells = 0;
        // Counts past the last column stop there, however many cells follow.
        int column = 0;
        error.clear();
        while (NextChild(xml, error)) {
            if (!xml.NameIs("table-cell") && !xml.NameIs("covered-table-cell")) {
                if (!xml.SkipElement()) {
                    return failed();
                }
                continue;
            }
            const int colRepeat =
                RepeatCount(xml.Attribute("number-columns-repeated", Table), TSheetData::MaxColumns);
            TCellValue value;
            if (!cellReader.Read(xml, value, error)) {
                return false;
            }
            // count cuts a run at the last column. For example, with 16380 columns already passed,
            // a repeat of 10 keeps 4 cells.
            const int count = std::min(colRepeat, TSheetData::MaxColumns - column);
            // Empty cells take up columns but are not kept, so a row of gaps costs nothing.
            if (!value.IsEmpty() && count > 0) {
                runs.push_back({column + 1, count, value});
                rowCells += count;
                // rowCells is checked after each cell, so a very wide row is refused before the
                // row ends.
                if (rowCells > TSheetData::MaxCells) {
                    return full();
                }
            }
            column = std::min(column + colRepeat, TSheetData::MaxColumns);
        }
        if (!error.isEmpty()) {
            return false;
        }
        // Empty rows repeated to the end of the sheet cost nothing; full ones are counted first.
        if (rowCells > 0 && sheet.CellCount() + rowCells * rowRepeat > TSheetData::MaxCells) {
            return full();
        }
        // Only rows up to MaxReadRows and columns up to MaxReadColumns are written, although the
        // bound above counted them all.
        for (int r = 1; r <= rowRepeat && rowCells > 0 && row + r <= TImportLimits::MaxReadRows; ++r) {
            for (const TCellRun& run : runs) {
                const int last = std::min(run.FirstColumn + run.Count - 1, TImportLimits::MaxReadColumns);
                for (int c = run.FirstColumn; c <= last; ++c) {
                    // A false result without a limit error leaves the cell out, and reading goes
                    // on.
                    if (!sheet.Set(c, row + r, run.Value) && !sheet.LimitError().isEmpty()) {
                        error = sheet.LimitError();
                        return false;
                    }
                }
            }
        }
        // row advances by the full repeat even when nothing was written, so later rows keep their
        // places.
        row = std::min(row + rowRepeat, TSheetData::MaxRows);
    }
    return true;
}

} // namespace

// Letters name the column in base 26 without a zero: 'A'=1, 'Z'=26, 'AA'=27, with lower case read
// as upper. 'B12', for example, gives column 2, row 12. It fails without letters or digits, or
// outside the sheet.
bool ParseCellReference(QByteArrayView ref, int& column, int& row)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        // & ~0x20 turns a lower-case ASCII letter into its upper-case form.
        c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        // Checked after each letter, so a long run of letters cannot overflow c. 'XFD' is
        // 24*676+6*26+4 = 16384, the last column allowed.
        if (c > TSheetData::MaxColumns) {
            return false;
        }
        ++i;
    }
    if (i == 0 || i == ref.size()) {
        return false;
    }
    bool ok = false;
    // The rest must be a row number alone; '$' or any other character there makes the reading
    // fail.
    const int r = ToInt(ref.sliced(i), &ok);
    if (!ok || r < 1 || r > TSheetData::MaxRows) {
        return false;
    }
    column = int(c);
    row = r;
    return true;
}

// Each call makes a new parser, so nothing read from one workbook carries over to the next.
bool ReadXlsxActiveSheet(const TZipArchive& zip, TSheetData& sheet, QString& error)
{
    XlsxParser parser(zip, sheet);
    return parser.Parse(error);
}

bool ReadOdsActiveSheet(const TZipArchive& zip, TSheetData& sheet, QString& error)
{
    // Checked before content.xml is opened, so the user is told of the password rather than of
    // damage.
    if (OdsContentEncrypted(zip)) {
        error = QStringLiteral("книгу захищено паролем; збережіть її без пароля");
        return false;
    }
    const QString active = OdsActiveTable(zip);
    // When the remembered table is gone, the first one is what a spreadsheet program would show.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first pass looks for the named table. The second pass, or the only one when no name
        // is known, takes the first table in content.xml.
        const bool wantFirst = attempt == 1 || active.isEmpty();
        // content.xml is opened anew for each pass, so each pass reads it from the beginning.
        const std::unique_ptr<QIODevice> device = zip.OpenEntry(ContentPart, MaxPartBytes, error);
        if (!device) {
            return false;
        }
        TXmlScanner xml(*device, ContentPart, OdsNamespaces());
        for (;;) {
            const TXmlScanner::TEvent event = xml.Next();
            if (event == TXmlScanner::TEvent::EndOfDocument) {
                break;
            }
            if (event == TXmlScanner::TEvent::Failed) {
                error = xml.Error();
                return false;
            }
            if (event != TXmlScanner::TEvent::StartElement || xml.Namespace() != Table ||
                !xml.NameIs("table")) {
                continue;
            }
            // Names are compared exactly, after UTF-8 decoding. A table taken here is the answer,
            // whatever it holds.
            if (wantFirst || QString::fromUtf8(xml.Attribute("name", Table)) == active) {
                return ReadOdsTable(xml, sheet, error);
            }
            // Unwanted tables are skipped whole, so their cells cost no memory.
            if (!xml.SkipElement()) {
                error = xml.Error();
                return false;
            }
        }
        // After a pass that took the first table and found none, there is nothing left to retry.
        if (wantFirst) {
            break;
        }
    }
    // Reached only when content.xml holds no table at all.
    error = QStringLiteral("у книзі немає аркушів");
    return false;
}

} // namespace dudavavo

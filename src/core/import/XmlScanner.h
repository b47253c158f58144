#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QIODevice;

namespace dudavavo {

// Whether two byte strings are equal: on the short names of XML a loop beats a call of memcmp.
inline bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.data()[i] != b.data()[i]) {
            return false;
        }
    }
    return true;
}

// Reads the large XML parts of a workbook (a worksheet, its shared strings, an
// OpenDocument's content) straight from their bytes. A pull scanner: it reports
// elements and the text between them, holds only the element being read, and
// makes no QString of its own, so a reader converts only what it keeps.
//
// It refuses what QXmlStreamReader refuses (a part that is not well-formed XML
// with namespaces: tags that do not match, undeclared prefixes and entities,
// repeated attributes, bytes that are no UTF-8 or no XML character, text outside
// the root...) and the shapes TImportLimits bounds (nesting, attributes, tags and
// texts of megabytes). A DOCTYPE is refused outright: no workbook has one, and
// its entities are how a few bytes grow into gigabytes. Parts in another
// encoding than UTF-8 are converted as they are read.
class TXmlScanner {
public:
    enum class TEvent { StartElement, EndElement, Text, EndOfDocument, Failed };

    // Namespace ids: 0 for none, -1 for one the reader did not name, else the
    // position of its URI in the list given to the constructor, from 1.
    static constexpr int NoNamespace = 0;
    static constexpr int OtherNamespace = -1;

    // part names the part in messages; the device delivers its bytes.
    TXmlScanner(QIODevice& device, const QString& part, std::vector<QByteArray> namespaces = {});
    ~TXmlScanner();
    TXmlScanner(const TXmlScanner&) = delete;
    TXmlScanner& operator=(const TXmlScanner&) = delete;

    TEvent Next();

    // The element of a StartElement or EndElement: its local name, namespace and
    // level (the root is 1). Valid until the next call of Next().
    QByteArrayView Name() const { return m_name; }
    bool NameIs(QByteArrayView name) const { return SameBytes(m_name, name); }
    int Namespace() const { return m_nameNs; }
    int Depth() const { return m_depth; }

    // An attribute of the element just started, by local name and namespace (an
    // attribute without a prefix has none), its references resolved and its
    // blanks normalised as XML says. Null when it is absent. Valid until Next().
    QByteArrayView Attribute(QByteArrayView localName, int ns = NoNamespace);
    bool HasAttribute(QByteArrayView localName, int ns = NoNamespace) const;

    // Appends the text of a Text event as UTF-8, references resolved and line
    // ends made "\n"; returns how many UTF-16 units it added.
    qsizetype AppendText(std::string& out) const;

    // After a StartElement: reads to its end, checking what lies inside.
    bool SkipElement();

    // Why the part was refused, as a whole sentence for the user; empty while it was not.
    QString Error() const { return m_error; }

private:
    struct TAttribute {
        qsizetype Name = 0; // the qualified name, an offset into the buffer
        qsizetype NameSize = 0;
        qsizetype Prefix = 0; // bytes before the colon, 0 without one
        qsizetype Value = 0;
        qsizetype ValueSize = 0;
        bool Plain = true; // no reference and no blank to normalise
        int Binding = -1;  // the namespace binding of a prefixed attribute
        int Ns = NoNamespace;
    };
    struct TBinding {
        std::string Prefix; // empty for the default namespace
        std::string Uri;
        int Ns = NoNamespace;
    };
    struct TOpenElement {
        qsizetype NameOffset = 0; // in m_names
        qsizetype NameSize = 0;
        quint64 NameHash = 0; // of a name too long to keep
        size_t Bindings = 0;  // bindings in force outside the element
        int DefaultNs = NoNamespace;
        int Ns = NoNamespace;
    };
    enum class TStep { Done, More, Failed };
    enum class TPlace { Prolog, Content, Epilog };
    // The binding of the prefix "xml", which is never declared; and the mark of a
    // namespace declaration among the attributes.
    static constexpr int XmlBinding = 0x7fffffff;
    static constexpr int Declaration = -0x7fffffff;

    bool Begin();
    bool Fill(qsizetype keepFrom);
    qint64 ReadSource(char* data, qint64 maxSize);
    void Validate();
    // A token runs past what is read: the bounds, then more bytes.
    TStep NeedMore(qsizetype tokenStart, qint64 tokenBytes, bool text);

    TStep ScanText();
    TStep ScanMarkup();
    TStep ScanStartTag();
    TStep ScanEndTag();
    TStep ScanComment();
    TStep ScanCData();
    TStep ScanInstruction();
    TStep ScanDeclaration();
    // A reference from after its '&': the bytes it takes, 0 when more are needed, -1 when it is wrong.
    qsizetype CheckReference(const char* p, const char* end, QString& why);
    bool OpenElement(qsizetype nameAt, qsizetype nameSize, qsizetype prefix, bool empty);
    void CloseElement();
    int ResolvePrefix(QByteArrayView prefix);
    QByteArrayView BindingUri(int binding) const;
    int NamespaceId(QByteArrayView uri) const;

    TEvent Fail(const QString& what);
    TEvent Refuse(const QString& what);
    TStep FailStep(const QString& what);
    TStep RefuseStep(const QString& what);
    QByteArrayView View(qsizetype offset, qsizetype size) const { return {m_buffer.get() + offset, size}; }

    QIODevice& m_device;
    QString m_part;
    std::vector<QByteArray> m_namespaces;
    QString m_error;

    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_pos = 0;   // the next byte to scan
    qsizetype m_clean = 0; // bytes before this are checked characters
    qsizetype m_end = 0;   // bytes read
    bool m_eof = false;
    bool m_started = false;
    bool m_atStart = true; // where an XML declaration may stand
    QString m_badBytes;    // why the byte at m_clean is refused, when one is
    std::optional<QStringDecoder> m_decoder;
    QByteArray m_raw; // converted from another encoding, not yet buffered

    TPlace m_place = TPlace::Prolog;
    std::optional<TEvent> m_event; // what the token just scanned reports
    bool m_pendingEnd = false;     // an empty element's end is reported next
    int m_depth = 0;
    qint64 m_attributeWork = 0;
    std::vector<TOpenElement> m_open;
    std::string m_names;
    std::vector<TBinding> m_bindings;
    std::array<int, 64> m_prefixCache; // the binding last found for a prefix, by a hash of it
    int m_defaultNs = NoNamespace;

    QByteArrayView m_name;
    int m_nameNs = NoNamespace;
    std::vector<TAttribute> m_attributes;
    // Attribute values with references, by attribute; a deque, so a value handed out stays
    // where it is while later ones are decoded.
    std::deque<std::string> m_decoded;
    qsizetype m_textAt = 0;
    qsizetype m_textSize = 0;
    bool m_textPlain = true; // no reference and no carriage return
    bool m_textRaw = false;  // CDATA: an '&' is text
};

} // namespace dudavavo

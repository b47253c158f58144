/*
 * Keeps ini text as a vector of parsed lines, each holding its raw bytes plus the section or key
 * it names. Load or SetData splits the bytes and records the BOM and the line ending. Lookups scan
 * the vector linearly and stop at the first section of a given name, and writes replace or insert
 * single lines. Data joins the raw bytes back with the recorded ending, and Save writes them
 * through WriteFileAtomically.
 */
#include "core/base/IniFile.h"

#include "core/base/AtomicFile.h"
#include "core/base/TextUtils.h"

#include <QFile>

namespace dudavavo {

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IniFile::Load(const QString& fileName)
{
    m_lines.clear();
    if (fileName.isEmpty()) {
        return false;
    }
    QFile f(fileName);
    // The size is checked before the read and again after it, since the file can grow between the
    // two.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileSize) {
        return false;
    }
    const QByteArray data = f.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize || f.error() != QFileDevice::NoError) {
        return false;
    }
    SetData(data);
    return true;
}

void IniFile::SetData(const QByteArray& data)
{
    m_lines.clear();
    QByteArray text = data;
    // The BOM is remembered so that Data writes it back in front of the lines.
    m_bom = text.startsWith("\xEF\xBB\xBF");
    if (m_bom) {
        text.remove(0, 3);
    }
    // "\n" is chosen only when the text has newlines and no CRLF at all. So "a\nb" gives "\n",
    // while mixed text, or text with no newline, gives "\r\n".
    m_eol = (text.contains('\n') && !text.contains("\r\n")) ? QByteArray("\n") : QByteArray("\r\n");
    if (text.isEmpty()) {
        return;
    }
    // Only one final terminator is dropped, so "a\n" gives one line, and "a\n\n" gives "a" plus an
    // empty line.
    if (text.endsWith('\n')) {
        text.chop(1);
        if (text.endsWith('\r')) {
            text.chop(1);
        }
    }
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        m_lines.push_back(ParseLine(raw));
    }
}

QByteArray IniFile::Data() const
{
    QByteArray out;
    if (m_bom) {
        out += "\xEF\xBB\xBF";
    }
    for (const Line& line : m_lines) {
        out += line.raw;
        // Every line gets a terminator, the last included, so a text that ended without one gains
        // one.
        out += m_eol;
    }
    return out;
}

bool IniFile::Save(const QString& fileName, QString* error) const
{
    QString why;
    if (WriteFileAtomically(fileName, Data(), why)) {
        return true;
    }
    if (error) {
        *error = why;
    }
    return false;
}

IniFile::Line IniFile::ParseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    const QString text = QString::fromUtf8(raw).trimmed();
    // Sections are tested before comments, so "[;x]" counts as a section.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        line.kind = Kind::Section;
        line.name = text.mid(1, text.size() - 2).trimmed();
        return line;
    }
    if (text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#'))) {
        return line;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // A key needs a name before '=': "=x" has eq 0 and stays Other, so it is kept but never
    // matched.
    if (eq > 0) {
        line.kind = Kind::Key;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
    }
    return line;
}

qsizetype IniFile::FindSection(const QString& section) const
{
    const QString name = section.trimmed();
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        // Returns the first matching header only; reads and writes never see keys under a later
        // section of the same name.
        if (m_lines[i].kind == Kind::Section && SameName(m_lines[i].name, name)) {
            return i;
        }
    }
    return -1;
}

qsizetype IniFile::SectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    // A section runs to the next header or to the end, so comments and blank lines after its last
    // key belong to it.
    while (i < qsizetype(m_lines.size()) && m_lines[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

qsizetype IniFile::FindKey(const QString& section, const QString& key) const
{
    const qsizetype header = FindSection(section);
    if (header < 0) {
        return -1;
    }
    const QString name = key.trimmed();
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && SameName(m_lines[i].name, name)) {
            return i;
        }
    }
    return -1;
}

bool IniFile::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) >= 0;
}

QStringList IniFile::Sections() const
{
    QStringList out;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section) {
            out << line.name;
        }
    }
    return out;
}

QStringList IniFile::Keys(const QString& section) const
{
    QStringList out;
    const qsizetype header = FindSection(section);
    if (header < 0) {
        return out;
    }
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key) {
            out << m_lines[i].name;
        }
    }
    return out;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const qsizetype i = FindKey(section, key);
    return i < 0 ? def : m_lines[i].value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const qsizetype i = FindKey(section, key);
    return i < 0 ? def : StrToIntDef(m_lines[i].value, def);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Line breaks would split the entry into foreign lines on the next read.
    QString v = value;
    // A value "a\r\nb" is stored as "a  b", with one blank for each break character.
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString k = key.trimmed();
    const QByteArray raw = (k + QLatin1Char('=') + v).toUtf8();

    const qsizetype existing = FindKey(section, key);
    if (existing >= 0) {
        // The line of an existing key is rebuilt whole, so its old spacing is lost; every other
        // line stays untouched.
        m_lines[existing] = ParseLine(raw);
        return;
    }
    qsizetype header = FindSection(section);
    if (header < 0) {
        // A missing section is appended at the end of the text, together with its key.
        m_lines.push_back(ParseLine((QLatin1Char('[') + section.trimmed() + QLatin1Char(']')).toUtf8()));
        m_lines.push_back(ParseLine(raw));
        return;
    }
    // After the section's last key, so blank lines and comments that separate it
    // from the next section stay where they were.
    qsizetype pos = header + 1;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key) {
            pos = i + 1;
        }
    }
    // When the section has no keys, pos stays at header + 1, directly under the header.
    m_lines.insert(m_lines.begin() + pos, ParseLine(raw));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::EraseSection(const QString& section)
{
    qsizetype header;
    // The loop repeats because FindSection finds only the first of several sections with one name;
    // each pass removes one header and its lines.
    while ((header = FindSection(section)) >= 0) {
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + SectionEnd(header));
    }
}

} // namespace dudavavo

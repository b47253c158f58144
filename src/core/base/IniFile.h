#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace dudavavo {

// Initialization-file text: "[Section]" headers and "Key=Value" lines.
// Sections and keys match without regard to case and blanks around names and
// values carry no meaning. Lines that are not touched by a write are kept byte for
// byte (comments, foreign sections, other encodings), so updating a file in place
// never loses what other programs or versions put into it.
class IniFile {
public:
    // Files larger than this are not layout or settings files; refusing them keeps
    // a hostile file from taking unbounded memory.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    IniFile() = default;

    // Reads the file; a missing, unreadable or oversized file leaves the content empty and returns false.
    bool Load(const QString& fileName);
    void SetData(const QByteArray& data);
    QByteArray Data() const;

    // Writes atomically: on failure the file on disk is exactly as it was and
    // error holds a sentence for the user naming the file.
    bool Save(const QString& fileName, QString* error = nullptr) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    // The value of the first matching key; def when the key is absent.
    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    // def when the key is absent or its value is not an integer.
    int ReadInteger(const QString& section, const QString& key, int def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void EraseSection(const QString& section);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray raw; // without line terminator
        Kind kind = Kind::Other;
        QString name;  // section name or key, trimmed
        QString value; // key value, trimmed
    };

    static Line ParseLine(const QByteArray& raw);
    // Index of the section header, or -1.
    qsizetype FindSection(const QString& section) const;
    // Index one past the last line that belongs to the section starting at header.
    qsizetype SectionEnd(qsizetype header) const;
    qsizetype FindKey(const QString& section, const QString& key) const;

    std::vector<Line> m_lines;
    QByteArray m_eol = "\r\n";
    bool m_bom = false;
};

} // namespace dudavavo

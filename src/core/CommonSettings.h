#pragma once

#include "render/DtkFont.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace dudavavo {

class IniFile;

// What the settings file keeps between runs: the shared data, the layout file
// in use, the print fonts and the update option.
struct TCommonSettings {
    QString School1;
    QString School2;
    QDate IssueDate;
    QDate BeginDate;
    QDate EndDate;
    QDate ComissiaDate;
    QString Profession1;
    QString Profession2;
    QString Profession3;
    QStringList Qualification; // every line is written; at most five non-empty ones come back
    QString Golova;
    QString Director;
    QString LastFileName;
    bool AutoCheckUpdate = true;
};

// The ini content, keys in their order. Dates use the locale's short format with
// a four-digit year; reading also takes ISO dates.
void WriteCommonSettings(IniFile& ini, const TCommonSettings& settings, const TPrintFonts& fonts);
// Missing or unreadable values take their defaults (dates: today).
void ReadCommonSettings(const IniFile& ini, bool schoolLinesOnly, TCommonSettings& settings,
                        TPrintFonts& fonts);

// The settings file on disk: "common.dat" in the folder, enciphered; the plain
// "common.ini" beside it exists only while it is read or written.
class TSettingsFile {
public:
    static const QString FileName;
    static const QString KeyText;

    explicit TSettingsFile(const QString& folder);
    QString EncipheredPath() const;
    QString PlainPath() const;

    // False with error set when the file could not be written (the old one stays).
    bool Save(const TCommonSettings& settings, const TPrintFonts& fonts, QString& error) const;
    // A missing file gives every default. A damaged or foreign file is renamed
    // aside (keptAside says where) and also gives every default.
    void Load(bool schoolLinesOnly, TCommonSettings& settings, TPrintFonts& fonts,
              QString* keptAside = nullptr) const;

private:
    QString m_folder;
};

} // namespace dudavavo

#pragma once

#include "core/data/PrintCorrection.h"
#include "core/data/PrintFonts.h"
#include "core/data/SharedData.h"

#include <QDate>
#include <QMap>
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
    QMap<QString, TPrintCorrection> Corrections; // by printer queue
};

// The shared data the settings hold, and back.
TSharedData SharedDataOf(const TCommonSettings& settings);
void PutSharedData(TCommonSettings& settings, const TSharedData& data);

// The ini content, keys in their order. Dates use the locale's short format with
// a four-digit year; reading also takes ISO dates.
void WriteCommonSettings(IniFile& ini, const TCommonSettings& settings, const TPrintFonts& fonts);
// Missing or unreadable values take their defaults (dates: today).
void ReadCommonSettings(const IniFile& ini, bool schoolLinesOnly, TCommonSettings& settings,
                        TPrintFonts& fonts);

enum class TSettingsState {
    Missing, // no file yet: every default
    Loaded,
    Damaged,    // not a settings file of ours: moved aside, defaults taken
    Unreadable, // there but cannot be read (rights, not a regular file): left alone
};

struct TSettingsLoad {
    TSettingsState State = TSettingsState::Missing;
    QString KeptAside; // where a damaged file now lies
    QString Message;   // for the user; empty when all is well
    // Defaults must never be saved over settings that could not be read.
    bool SafeToSave() const { return State != TSettingsState::Unreadable; }
};

// The settings file on disk: "common.dat" in the folder, enciphered. It is
// deciphered in memory; the plain text never reaches the disk.
class TSettingsFile {
public:
    static const QString FileName;
    static const QString KeyText;

    explicit TSettingsFile(const QString& folder);
    QString EncipheredPath() const;
    // Names a damaged file moved aside until a window has told the user.
    QString AsideNoticePath() const;

    // False with error set when the file could not be written (the old one stays).
    bool Save(const TCommonSettings& settings, const TPrintFonts& fonts, QString& error) const;
    // A missing file gives every default. A damaged or foreign file is renamed
    // aside and also gives every default; an unreadable one is left where it is.
    TSettingsLoad Load(bool schoolLinesOnly, TCommonSettings& settings, TPrintFonts& fonts) const;
    // The notice of a damaged file that an earlier run moved aside, once.
    QString TakeAsideNotice() const;

private:
    QString m_folder;
};

} // namespace dudavavo

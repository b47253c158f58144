/*
 * Keeps the program's common settings in one enciphered ini file in a given folder: school,
 * profession and qualification lines, dates, signers, the last file name, print fonts, per-queue
 * print corrections and the update switch. WriteCommonSettings and ReadCommonSettings map these to
 * ini keys; on read they bound texts, font sizes and numbers and fall back to defaults.
 * TSettingsFile::Save enciphers the ini and writes it atomically. Load reads and deciphers the
 * file and then fills the settings from whatever ini it got, which is empty when the file is
 * missing or cannot be read. A damaged file is renamed aside with a notice, which TakeAsideNotice
 * returns once and deletes.
 */
#include "core/data/CommonSettings.h"

#include "core/base/AtomicFile.h"
#include "core/base/FileCipher.h"
#include "core/base/IniFile.h"
#include "core/base/StoredNames.h"
#include "core/data/SettingsKeys.h"
#include "core/base/TextUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace dudavavo {

namespace {

// Every text read is cut to this many characters.
constexpr int MaxTextLength = 2047;
// Only qualification keys 1 to 5 are read.
constexpr int QualificationLinesRead = 5;

QString DateFormat()
{
    // The locale's short date, with the century: a two-digit year would lose it.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return format;
}

QString ReadText(const IniFile& ini, const QString& section, const QString& key,
                 const QString& def = QString())
{
    return ini.ReadString(section, key, def).left(MaxTextLength);
}

int ReadInt(const IniFile& ini, const QString& section, const QString& key, int def)
{
    const QString v = ini.ReadString(section, key);
    // "0x" with hex digits is read as hex, so "0x1F" gives 31. Other text must be a whole signed
    // decimal number, or def is returned; " 12", with a space, gives def.
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = v.mid(2).toInt(&ok, 16);
        return ok ? n : def;
    }
    return StrToIntDef(v, def);
}

bool ReadBool(const IniFile& ini, const QString& section, const QString& key, bool def)
{
    const QString v = ini.ReadString(section, key);
    int n = 0;
    // Only text that looks numeric is read, and any nonzero value is true. Words such as "true",
    // an empty value and a missing value all give def.
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || TryStrToInt(v, n)) {
        return ReadInt(ini, section, key, def ? 1 : 0) != 0;
    }
    return def;
}

QDate ReadDate(const IniFile& ini, const QString& key)
{
    const QString v = ini.ReadString(SettingsKeys::CommonData, key).trimmed();
    // Tries the locale's short format with century first, then ISO. A missing or unparsable date
    // becomes today.
    QDate d = QLocale().toDate(v, DateFormat());
    if (!d.isValid()) {
        d = QDate::fromString(v, Qt::ISODate);
    }
    return d.isValid() ? d : QDate::currentDate();
}

QString ToCarets(QString text)
{
    // Quotes in the school lines are stored as carets. FromCarets turns every caret back into a
    // quote, including any caret that was typed.
    return text.replace(QLatin1Char('"'), QLatin1Char('^'));
}

QString FromCarets(QString text)
{
    return text.replace(QLatin1Char('^'), QLatin1Char('"'));
}

} // namespace

TSharedData SharedDataOf(const TCommonSettings& s)
{
    TSharedData d;
    d.School1 = s.School1;
    d.School2 = s.School2;
    d.Profession1 = s.Profession1;
    d.Profession2 = s.Profession2;
    d.Profession3 = s.Profession3;
    d.Qualification = s.Qualification;
    d.Golova = s.Golova;
    d.Director = s.Director;
    d.BeginDate = s.BeginDate;
    d.EndDate = s.EndDate;
    d.ComissiaDate = s.ComissiaDate;
    d.IssueDate = s.IssueDate;
    return d;
}

void PutSharedData(TCommonSettings& s, const TSharedData& d)
{
    s.School1 = d.School1;
    s.School2 = d.School2;
    s.Profession1 = d.Profession1;
    s.Profession2 = d.Profession2;
    s.Profession3 = d.Profession3;
    s.Qualification = d.Qualification;
    s.Golova = d.Golova;
    s.Director = d.Director;
    s.BeginDate = d.BeginDate;
    s.EndDate = d.EndDate;
    s.ComissiaDate = d.ComissiaDate;
    s.IssueDate = d.IssueDate;
}

void WriteCommonSettings(IniFile& ini, const TCommonSettings& s, const TPrintFonts& fonts)
{
    const QLocale locale;
    const QString dateFormat = DateFormat();
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::School1, ToCarets(s.School1));
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::School2, ToCarets(s.School2));
    // Dates are written in the locale's format from DateFormat, which ReadDate parses first.
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::IssueDate, locale.toString(s.IssueDate, dateFormat));
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::BeginDate, locale.toString(s.BeginDate, dateFormat));
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::EndDate, locale.toString(s.EndDate, dateFormat));
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::ComissiaDate, locale.toString(s.ComissiaDate, dateFormat));
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::Profession1, s.Profession1);
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::Profession2, s.Profession2);
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::Profession3, s.Profession3);
    for (int i = 0; i < s.Qualification.size(); ++i) {
        // Key numbers start at 1, matching ReadCommonSettings.
        ini.WriteString(SettingsKeys::CommonData, SettingsKeys::QualificationLine.arg(i + 1), s.Qualification[i]);
    }
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::Golova, s.Golova);
    ini.WriteString(SettingsKeys::CommonData, SettingsKeys::Director, s.Director);
    ini.WriteString(SettingsKeys::BlankSettings, SettingsKeys::LastFileName, s.LastFileName);
    for (const int tag : TPrintFonts::Tags) {
        const TDtkFont& f = *fonts.Font(tag);
        const QString section = TPrintFonts::SectionName(tag);
        ini.WriteString(section, SettingsKeys::FontName, f.Name);
        ini.WriteInteger(section, SettingsKeys::FontSize, f.Size);
        ini.WriteInteger(section, SettingsKeys::FontBold, f.Bold ? 1 : 0);
        ini.WriteInteger(section, SettingsKeys::FontItalic, f.Italic ? 1 : 0);
    }
    for (auto c = s.Corrections.cbegin(); c != s.Corrections.cend(); ++c) {
        // A queue name may hold what an ini key cannot ("=", "[", blanks at its ends).
        ini.WriteString(SettingsKeys::PrinterCorrections, QString::fromLatin1(QUrl::toPercentEncoding(c.key())),
                        FormatPrintCorrection(c.value()));
    }
    ini.WriteInteger(SettingsKeys::Settings, SettingsKeys::AutoCheckUpdate,
                     s.AutoCheckUpdate ? 1 : 0);
}

void ReadCommonSettings(const IniFile& ini, bool schoolLinesOnly, TCommonSettings& s, TPrintFonts& fonts)
{
    // The school lines come first, so with schoolLinesOnly every other field keeps its current
    // value.
    s.School1 = FromCarets(ReadText(ini, SettingsKeys::CommonData, SettingsKeys::School1));
    s.School2 = FromCarets(ReadText(ini, SettingsKeys::CommonData, SettingsKeys::School2));
    if (schoolLinesOnly) {
        return;
    }
    s.IssueDate = ReadDate(ini, SettingsKeys::IssueDate);
    s.BeginDate = ReadDate(ini, SettingsKeys::BeginDate);
    s.EndDate = ReadDate(ini, SettingsKeys::EndDate);
    s.ComissiaDate = ReadDate(ini, SettingsKeys::ComissiaDate);
    s.Profession1 = ReadText(ini, SettingsKeys::CommonData, SettingsKeys::Profession1);
    s.Profession2 = ReadText(ini, SettingsKeys::CommonData, SettingsKeys::Profession2);
    s.Profession3 = ReadText(ini, SettingsKeys::CommonData, SettingsKeys::Profession3);
    // Cleared before reading. Empty lines are dropped, so later lines move up.
    s.Qualification.clear();
    for (int i = 1; i <= QualificationLinesRead; ++i) {
        const QString line = ReadText(ini, SettingsKeys::CommonData, SettingsKeys::QualificationLine.arg(i));
        if (!line.isEmpty()) {
            s.Qualification << line;
        }
    }
    s.Golova = ReadText(ini, SettingsKeys::CommonData, SettingsKeys::Golova);
    s.Director = ReadText(ini, SettingsKeys::CommonData, SettingsKeys::Director);
    s.LastFileName = ReadText(ini, SettingsKeys::BlankSettings, SettingsKeys::LastFileName);
    // Default fonts replace missing or unusable values, per font tag.
    const TPrintFonts defaults;
    for (const int tag : TPrintFonts::Tags) {
        TDtkFont& f = *fonts.Font(tag);
        const TDtkFont& d = *defaults.Font(tag);
        const QString section = TPrintFonts::SectionName(tag);
        f.Name = ReadText(ini, section, SettingsKeys::FontName, d.Name);
        if (f.Name.isEmpty()) {
            f.Name = d.Name;
        }
        f.Size = ReadInt(ini, section, SettingsKeys::FontSize, d.Size);
        if (f.Size < 1 || f.Size > 200) {
            f.Size = d.Size; // a size no blank can take
        }
        f.Bold = ReadBool(ini, section, SettingsKeys::FontBold, d.Bold);
        f.Italic = ReadBool(ini, section, SettingsKeys::FontItalic, d.Italic);
        // Underline and strike-out are always off after reading; they are not stored.
        f.Underline = false;
        f.StrikeOut = false;
    }
    s.AutoCheckUpdate = ReadBool(ini, SettingsKeys::Settings, SettingsKeys::AutoCheckUpdate, true);
    // Cleared first, so only queues found in the file remain.
    s.Corrections.clear();
    for (const QString& key : ini.Keys(SettingsKeys::PrinterCorrections)) {
        TPrintCorrection c;
        // A value that cannot be read corrects nothing rather than something wrong.
        if (ParsePrintCorrection(ini.ReadString(SettingsKeys::PrinterCorrections, key), c)) {
            // The key is percent-decoded, undoing the encoding used in WriteCommonSettings.
            s.Corrections.insert(QUrl::fromPercentEncoding(key.toLatin1()), c);
        }
    }
}

const QString TSettingsFile::FileName = StoredNames::SettingsFile;
const QString TSettingsFile::KeyText = QStringLiteral("5C1D09A7-3E84B2F1-7A06C95D-E2B4481F");

// Paths are made by plain concatenation, so the folder is expected to end in a separator.
TSettingsFile::TSettingsFile(const QString& folder)
    : m_folder(folder)
{}

QString TSettingsFile::EncipheredPath() const
{
    return m_folder + FileName;
}

QString TSettingsFile::AsideNoticePath() const
{
    return m_folder + FileName + StoredNames::SettingsAsideSuffix;
}

bool TSettingsFile::Save(const TCommonSettings& settings, const TPrintFonts& fonts, QString& error) const
{
    IniFile ini;
    WriteCommonSettings(ini, settings, fonts);
    const QByteArray box = EncryptBytes(ini.Data(), CipherKeyFromText(KeyText));
    // An empty result is taken as enciphering failure; nothing is written then.
    if (box.isEmpty()) {
        error = QStringLiteral("Не вдалося зашифрувати налаштування для «%1».")
                    .arg(QDir::toNativeSeparators(EncipheredPath()));
        return false;
    }
    // The atomic write keeps the old file intact if writing fails.
    return WriteFileAtomically(EncipheredPath(), box, error);
}

TSettingsLoad TSettingsFile::Load(bool schoolLinesOnly, TCommonSettings& settings, TPrintFonts& fonts) const
{
    TSettingsLoad out;
    IniFile ini;
    const QString path = EncipheredPath();
    const QString native = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // Marks the load Unreadable, with a message that includes the reason.
    const auto unreadable = [&](const QString& why) {
        out.State = TSettingsState::Unreadable;
        out.Message =
            QStringLiteral("Файл налаштувань «%1» не вдалося прочитати (%2), тому взято налаштування "
                           "за замовчуванням. Файл залишено як є, і поки його не можна прочитати, "
                           "налаштування не зберігатимуться.")
                .arg(native, why);
    };
    // A broken symbolic link does not exist but is still a link. It therefore falls to the
    // non-file branch and is reported unreadable, not missing.
    if (!info.exists() && !info.isSymLink()) {
        out.State = TSettingsState::Missing;
    } else if (!info.isFile()) {
        // A pipe or a device would block the start or feed it without end.
        unreadable(QStringLiteral("це не звичайний файл"));
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            unreadable(QStringLiteral("немає доступу"));
        } else {
            // Reads at most one byte past MaxEncipheredBytes, so an oversized file is not read
            // whole.
            const QByteArray data = f.read(MaxEncipheredBytes + 1);
            QByteArray plain;
            if (f.error() != QFileDevice::NoError) {
                unreadable(QStringLiteral("помилка читання"));
            } else if (DecryptBytes(data, CipherKeyFromText(KeyText), plain) == TCipherResult::Ok) {
                ini.SetData(plain);
                out.State = TSettingsState::Loaded;
            } else {
                // Closed before the rename.
                f.close();
                // Nothing is lost: the damaged file stays beside, under a name of its own.
                QString aside = path + QStringLiteral(".damaged");
                // When a ".damaged" file already exists, a timestamp suffix of the form
                // -yyyyMMdd-hhmmss keeps the earlier one.
                if (QFileInfo::exists(aside)) {
                    aside += QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-hhmmss"));
                }
                if (QFile::rename(path, aside)) {
                    out.State = TSettingsState::Damaged;
                    out.KeptAside = aside;
                    out.Message = QStringLiteral("Файл налаштувань пошкоджено, тому взято налаштування за "
                                                 "замовчуванням.\nПошкоджений файл збережено як «%1».")
                                      .arg(QDir::toNativeSeparators(aside));
                    QString ignored;
                    // A failure to write the notice is ignored. TakeAsideNotice reads the notice
                    // later.
                    WriteFileAtomically(AsideNoticePath(), out.Message.toUtf8(), ignored);
                } else {
                    unreadable(QStringLiteral("файл пошкоджено, і його не вдалося перейменувати"));
                }
            }
        }
    }
    // Runs in every case. With an empty ini the texts are empty, the dates are today, the fonts
    // take their defaults and the update check is on.
    ReadCommonSettings(ini, schoolLinesOnly, settings, fonts);
    return out;
}

QString TSettingsFile::TakeAsideNotice() const
{
    QFile f(AsideNoticePath());
    // Only a regular file is read, and at most 4096 bytes. It is removed afterwards, so the notice
    // is returned once.
    if (!QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString notice = QString::fromUtf8(f.read(4096));
    f.close();
    f.remove();
    return notice;
}

} // namespace dudavavo

/*
 * Reads the published update descriptor from an INI file, decides whether an offered version is
 * later than the running one, cuts an offered installer name down to a bare file name, and formats
 * download progress. TTransferMeter keeps the start time and a running average speed between
 * calls, so Begin comes first, then Progress for each chunk, then End.
 */
#include "core/update/UpdateInfo.h"

#include "core/base/IniFile.h"
#include "core/base/StoredNames.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace dudavavo {

const QString TUpdateDescriptor::FileName = StoredNames::UpdateDescriptorFile;
const QString TUpdateDescriptor::Section = QStringLiteral("Rividire");
const QString TUpdateDescriptor::Critical = QStringLiteral("Critical");

TUpdateDescriptor TUpdateDescriptor::Read(const QString& path)
{
    IniFile ini;
    ini.Load(path);
    TUpdateDescriptor d;
    d.LastVersion = ini.ReadString(Section, QStringLiteral("LastVersion"));
    d.Importance = ini.ReadString(Section, QStringLiteral("Importance"));
    d.SetupFileName = ini.ReadString(Section, QStringLiteral("SetupFileName"));
    return d;
}

bool IsNewerVersion(const QString& candidate, const QString& current)
{
    const QStringList a = candidate.trimmed().split(QLatin1Char('.'));
    const QStringList b = current.trimmed().split(QLatin1Char('.'));
    // A blank candidate is never newer, even against a blank current version.
    if (candidate.trimmed().isEmpty()) {
        return false;
    }
    // The shorter list is padded with "0", so "1.2" against "1.2.0" finds every part equal and
    // gives false.
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString pa = i < a.size() ? a[i] : QStringLiteral("0");
        const QString pb = i < b.size() ? b[i] : QStringLiteral("0");
        bool okA = false;
        bool okB = false;
        const qulonglong na = pa.toULongLong(&okA);
        const qulonglong nb = pb.toULongLong(&okB);
        if (okA && okB) {
            if (na != nb) {
                return na > nb;
            }
            continue;
        }
        // Mixed parts compare as text: against an empty current version, "1" sorts after "" and
        // counts as newer.
        const int c = QString::compare(pa, pb, Qt::CaseSensitive);
        if (c != 0) {
            return c > 0;
        }
    }
    return false;
}

QString SafeSetupFileName(const QString& setupFileName)
{
    QString name = setupFileName;
    // Backslashes become slashes first so that fileName() strips Windows-style folders too:
    // "..\x\setup.exe" gives "setup.exe".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName();
}

void TTransferMeter::Begin(const QDateTime& now)
{
    DownloadStartTime = now;
    AvgSpeed = 0;
}

QString TTransferMeter::Progress(qint64 bytes, qint64 barMax, const QDateTime& now, const QLocale& locale)
{
    const double t = double(DownloadStartTime.msecsTo(now)) / 1000.0;
    if (t > 0) {
        // Each call averages the overall rate with the previous average: 1 MiB after 2 s is 512
        // KB/s, and starting from 0 the average becomes 256.
        AvgSpeed = (double(bytes) / 1024.0 / t + AvgSpeed) / 2.0;
    }
    QString remaining;
    if (AvgSpeed > 0) {
        // Past the expected size (a server that did not announce it) nothing is left to wait for.
        const double seconds = (double(barMax - bytes) / 1024.0) / AvgSpeed;
        remaining = RemainingText(seconds > 0 ? qint64(std::trunc(seconds)) : 0);
    }
    QLocale plain = locale;
    // The speed prints without group separators, e.g. 1234.5.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("Средняя скорость ") + plain.toString(AvgSpeed, 'f', 1) +
           QStringLiteral(" КБ/с; ") + remaining;
}

void TTransferMeter::End()
{
    AvgSpeed = 0;
}

QString TTransferMeter::RemainingText(qint64 seconds)
{
    // %2d pads with a blank, not a zero: 3725 seconds gives "Осталось  1: 2: 5".
    return QString::asprintf("Осталось %2d:%2d:%2d", int(seconds / 3600), int((seconds / 60) % 60),
                             int(seconds % 60));
}

} // namespace dudavavo

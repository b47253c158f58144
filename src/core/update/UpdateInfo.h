#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace dudavavo {

// What the site publishes about its newest version ("last_versions.ini").
struct TUpdateDescriptor {
    static const QString FileName; // "last_versions.ini", on the site and in the data folder
    static const QString Section;  // "Rividire"
    static const QString Critical; // the Importance of an update that must be installed

    QString LastVersion;
    QString Importance;
    QString SetupFileName;

    // Missing file, section or key: empty values.
    static TUpdateDescriptor Read(const QString& path);
};

// True when candidate is a later version than current. Parts separated by dots
// compare as numbers (3.10 is later than 3.9, 10.0 later than 3.1); a part
// that is not a number compares as text; a missing part counts as 0.
bool IsNewerVersion(const QString& candidate, const QString& current);

// The installer as a local file name: the last part of what the site names,
// so a crafted name cannot point outside the folder the user picks.
QString SafeSetupFileName(const QString& setupFileName);

// The speed and remaining-time line shown while an installer downloads.
class TTransferMeter {
public:
    QDateTime DownloadStartTime;
    double AvgSpeed = 0; // KB/s, 1 KB = 1024 bytes

    void Begin(const QDateTime& now);
    // Blends the overall rate since Begin into AvgSpeed and returns the details
    // line, with the remaining time counted against barMax bytes.
    QString Progress(qint64 bytes, qint64 barMax, const QDateTime& now, const QLocale& locale = QLocale());
    void End();

    static QString RemainingText(qint64 seconds);
};

} // namespace dudavavo

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

struct zip;

namespace dudavavo {

// Read-only access to the entries of a zip container (.xlsx, .ods). An entry
// is read as a device that refuses to deliver more than a set number of bytes,
// whatever size its header claims, so a zip bomb ends in an error.
class TZipArchive {
public:
    TZipArchive() = default;
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    bool Open(const QString& path, QString& error);
    // A container held in memory; data must outlive the archive.
    bool OpenData(const QByteArray& data, QString& error);
    // Names are matched as given, then without regard to case.
    bool Contains(const QString& name) const;
    std::unique_ptr<QIODevice> OpenEntry(const QString& name, qint64 maxBytes, QString& error) const;
    QByteArray ReadEntry(const QString& name, qint64 maxBytes, QString& error) const;

private:
    qint64 Locate(const QString& name) const;

    zip* m_zip = nullptr;
};

// An entry device whose size ran over the limit says so here.
bool ZipEntryTooLarge(const QIODevice* device);

// What libzip reports (its error code, and the errno or zlib code some carry),
// as a sentence for the user.
QString ZipErrorText(int zipError, int systemError);

} // namespace dudavavo

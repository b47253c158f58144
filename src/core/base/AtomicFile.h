#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace dudavavo {

// Replaces a file as a whole: until Commit() succeeds the old file stays as it
// was. Every write is checked before the commit, because QSaveFile::commit()
// can report success after a buffered write failed (a full disk). Errors are
// Ukrainian sentences naming the file, ready for the user.
class TAtomicFile {
public:
    explicit TAtomicFile(const QString& path);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Refuses a folder and a read-only file: replacing by rename would bypass
    // the protection the user set.
    bool Open(QString& error);
    // The device to write to between Open() and Commit().
    QIODevice& Device() { return m_file; }
    bool Write(const QByteArray& data);
    // True once a write to Device() has failed.
    bool Failed() const { return m_failed || m_file.error() != QFileDevice::NoError; }
    // Flushes, checks every write and renames over the target; on failure the
    // new text is thrown away and the old file is left.
    bool Commit(QString& error);
    void Cancel();

    QString Path() const { return m_path; }
    // The sentence for a failed write of this file, with the likely reason.
    QString WriteError() const;

private:
    QString m_path;
    QSaveFile m_file;
    bool m_failed = false;
    bool m_open = false;
};

// The whole of data into path, atomically and checked.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString& error);

} // namespace dudavavo

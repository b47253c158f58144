/*
 * Wraps QSaveFile so that a file is replaced only after every write has been checked. Open
 * validates the target and opens a temporary file, Write records a short write in m_failed, Commit
 * flushes and renames, and Cancel drops the temporary. m_open tracks whether a temporary exists,
 * so the destructor's Cancel does nothing after a commit. WriteFileAtomically runs Open, Write and
 * Commit in that order.
 */
#include "core/base/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace dudavavo {

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

TAtomicFile::TAtomicFile(const QString& path)
    : m_path(path)
    , m_file(path)
{}

TAtomicFile::~TAtomicFile()
{
    Cancel();
}

bool TAtomicFile::Open(QString& error)
{
    if (m_path.isEmpty()) {
        error = QStringLiteral("Не задано ім'я файлу для запису.");
        return false;
    }
    const QFileInfo info(m_path);
    if (info.isDir()) {
        error = QStringLiteral("Не вдалося записати «%1»: це папка.").arg(Native(m_path));
        return false;
    }
    // Both the effective access and the owner write bit must allow writing; if either is missing,
    // the file counts as read-only.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFile::WriteOwner))) {
        error = QStringLiteral("Не вдалося записати «%1»: файл лише для читання.").arg(Native(m_path));
        return false;
    }
    if (!m_file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Не вдалося записати «%1»: немає доступу до папки «%2».")
                    .arg(Native(m_path), Native(info.absolutePath()));
        return false;
    }
    m_open = true;
    m_failed = false;
    return true;
}

bool TAtomicFile::Write(const QByteArray& data)
{
    if (!m_open || m_failed) {
        return false;
    }
    if (m_file.write(data) != data.size()) {
        m_failed = true;
    }
    return !m_failed;
}

bool TAtomicFile::Commit(QString& error)
{
    if (!m_open) {
        error = WriteError();
        return false;
    }
    // A failed buffered write shows only here; commit() would not tell.
    if (m_failed || !m_file.flush() || m_file.error() != QFileDevice::NoError) {
        error = WriteError();
        Cancel();
        return false;
    }
    m_open = false;
    if (!m_file.commit()) {
        error = WriteError();
        return false;
    }
    return true;
}

void TAtomicFile::Cancel()
{
    if (m_open) {
        m_file.cancelWriting();
        m_file.commit(); // drops the temporary file, the target is untouched
        m_open = false;
    }
}

QString TAtomicFile::WriteError() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const QStorageInfo storage(folder);
    const QString kept =
        QFileInfo::exists(m_path) ? QStringLiteral(" Попередній файл залишився без змін.") : QString();
    // bytesAvailable is -1 when unknown, hence the >= 0 test. With under 64 KiB (65536 bytes)
    // free, the message names a full disk as the cause.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < 64 * 1024) {
        return QStringLiteral("Не вдалося записати «%1»: на диску недостатньо місця.%2")
            .arg(Native(m_path), kept);
    }
    return QStringLiteral("Не вдалося записати «%1».%2").arg(Native(m_path), kept);
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString& error)
{
    TAtomicFile file(path);
    if (!file.Open(error)) {
        return false;
    }
    // The result is not checked here: a failed write sets m_failed, and Commit reports it.
    file.Write(data);
    return file.Commit(error);
}

} // namespace dudavavo

/*
 * Opens zip containers from a file or from memory through libzip and hands out their entries as
 * read-only, sequential QIODevices that stop at a byte limit. TZipArchive finds an entry by name,
 * first exactly and then ignoring case. OpenEntry wraps the opened libzip file in a
 * TZipEntryDevice, which owns and closes it, and ReadEntry drains such a device into one array.
 * Codes from libzip, the system and zlib all end in ZipErrorText, which turns them into sentences
 * for the user. ZipEntryTooLarge tells an entry past its limit apart from other read errors.
 */
#include "core/import/ZipArchive.h"

#include <QFile>

#include <cerrno>
#include <zip.h>
#include <zlib.h>

namespace dudavavo {

namespace {

// Maps the errno that libzip passes along with a read or open error to a sentence; a code not
// listed is shown by its number.
QString SystemErrorText(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("файл не знайдено");
    case EACCES:
    case EPERM:
        return QStringLiteral("немає дозволу читати файл");
    case EISDIR:
        return QStringLiteral("це папка, а не файл");
    case EIO:
        return QStringLiteral("диск не прочитав дані");
    case ENOMEM:
        return QStringLiteral("забракло пам’яті");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("відкрито забагато файлів");
    default:
        return QStringLiteral("системна помилка %1").arg(code);
    }
}

// For ZIP_ER_ZLIB the zlib code arrives in the system slot; Z_BUF_ERROR is reported as data that
// ends early, and every other code as damaged data.
QString ZlibErrorText(int code)
{
    switch (code) {
    case Z_MEM_ERROR:
        return QStringLiteral("забракло пам’яті, щоб розпакувати дані");
    case Z_BUF_ERROR:
        return QStringLiteral("стиснені дані обриваються");
    default:
        return QStringLiteral("стиснені дані пошкоджено");
    }
}

QString ZipErrorOf(const zip_error_t* e)
{
    return dudavavo::ZipErrorText(zip_error_code_zip(e), zip_error_code_system(e));
}

class TZipEntryDevice : public QIODevice {
public:
    // m_left starts at maxBytes and counts down what the device may still deliver; the device
    // opens itself, so a caller can read from it at once.
    TZipEntryDevice(zip_file_t* file, qint64 maxBytes)
        : m_file(file)
        , m_left(maxBytes)
    {
        // Readers take large blocks: a buffer of QIODevice's own would only copy them once more.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // The device owns the libzip file handle and closes it when destroyed.
    ~TZipEntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    bool TooLarge() const { return m_tooLarge; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // With maxBytes 100, an entry of 100 bytes yields 100 bytes and then the probe reads
        // nothing, so 0 ends the stream. An entry of 101 bytes lets the probe read one byte, so
        // this call and every later one return -1. The probed byte is dropped, since the read
        // fails anyway.
        if (m_left <= 0) {
            // One byte more tells a full-sized entry from an oversized one.
            char probe;
            if (!m_tooLarge && zip_fread(m_file, &probe, 1) > 0) {
                m_tooLarge = true;
                setErrorString(QStringLiteral("too large"));
            }
            return m_tooLarge ? -1 : 0;
        }
        // Never asks for more than the limit left, so at most maxBytes bytes reach the caller.
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(std::min(maxSize, m_left)));
        if (n < 0) {
            setErrorString(ZipErrorOf(zip_file_get_error(m_file)));
            return -1;
        }
        m_left -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    qint64 m_left;
    bool m_tooLarge = false;
};

} // namespace

// False for any device not made by OpenEntry, and for a null pointer, since dynamic_cast yields
// null for those.
bool ZipEntryTooLarge(const QIODevice* device)
{
    const auto* d = dynamic_cast<const TZipEntryDevice*>(device);
    return d && d->TooLarge();
}

QString ZipErrorText(int zipError, int systemError)
{
    switch (zipError) {
    // No libzip code was recorded, so nothing more specific can be said.
    case ZIP_ER_OK:
        return QStringLiteral("невідома помилка zip-архіву");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("архів розбито на кілька томів, а такі не підтримуються");
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_TELL:
        return QStringLiteral("файл не вдалося прочитати: %1").arg(SystemErrorText(systemError));
    case ZIP_ER_OPEN:
        return QStringLiteral("файл не вдалося відкрити: %1").arg(SystemErrorText(systemError));
    case ZIP_ER_CRC:
        return QStringLiteral("контрольна сума не збігається — дані в архіві пошкоджено");
    case ZIP_ER_NOENT:
        return QStringLiteral("в архіві немає потрібної частини");
    case ZIP_ER_ZLIB:
        return ZlibErrorText(systemError);
    case ZIP_ER_MEMORY:
        return QStringLiteral("забракло пам’яті");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("дані стиснено невідомим способом");
    case ZIP_ER_EOF:
        return QStringLiteral("файл обривається передчасно");
    case ZIP_ER_NOZIP:
        return QStringLiteral("це не zip-архів, або його кінець втрачено");
    case ZIP_ER_INCONS:
        return QStringLiteral("будову zip-архіву порушено");
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("дані зашифровано невідомим способом");
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("книгу захищено паролем; збережіть її без пароля");
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("стиснені дані пошкоджено");
    case ZIP_ER_INVAL:
    case ZIP_ER_INTERNAL:
        // What a damaged header can also lead libzip to.
        return QStringLiteral("zip-архів пошкоджено (код бібліотеки %1)").arg(zipError);
    default:
        // Codes of writing and of misuse: a reader that only reads never meets them.
        return QStringLiteral("внутрішня помилка бібліотеки zip-архівів (код %1)").arg(zipError);
    }
}

// zip_discard closes without writing anything back, which is all a read-only archive needs.
TZipArchive::~TZipArchive()
{
    if (m_zip) {
        zip_discard(m_zip);
    }
}

// The file source covers the whole file (start 0, length -1). On success the archive takes over
// the source; when opening fails the source is still ours and is freed here. The error struct
// gathers both the libzip code and the errno, and zip_error_fini releases it on every path.
bool TZipArchive::Open(const QString& path, QString& error)
{
    // Through a source of its own, so a failure keeps what the system said.
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &e);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &e);
        if (!m_zip) {
            zip_source_free(source);
        }
    }
    if (!m_zip) {
        error = ZipErrorOf(&e);
    }
    zip_error_fini(&e);
    return m_zip != nullptr;
}

// Works like Open, but over a buffer source given 0 for freeing, so libzip reads the bytes in
// place and never frees them; hence data must outlive the archive.
bool TZipArchive::OpenData(const QByteArray& data, QString& error)
{
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &e);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &e);
        if (!m_zip) {
            zip_source_free(source);
        }
    }
    if (!m_zip) {
        error = ZipErrorOf(&e);
    }
    zip_error_fini(&e);
    return m_zip != nullptr;
}

// Returns -1 both when no archive is open and when neither lookup finds the name. The case-blind
// search runs only after the exact one fails, so an exact match wins when two names differ only in
// case.
qint64 TZipArchive::Locate(const QString& name) const
{
    if (!m_zip) {
        return -1;
    }
    const QByteArray n = name.toUtf8();
    qint64 index = zip_name_locate(m_zip, n.constData(), 0);
    if (index < 0) {
        index = zip_name_locate(m_zip, n.constData(), ZIP_FL_NOCASE);
    }
    return index;
}

bool TZipArchive::Contains(const QString& name) const
{
    return Locate(name) >= 0;
}

// The returned device owns the libzip file; error is set only when nullptr is returned.
std::unique_ptr<QIODevice> TZipArchive::OpenEntry(const QString& name, qint64 maxBytes, QString& error) const
{
    const qint64 index = Locate(name);
    if (index < 0) {
        error = QStringLiteral("немає частини %1").arg(name);
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        zip_error_t* e = zip_get_error(m_zip);
        error = ZipErrorOf(e);
        return nullptr;
    }
    return std::make_unique<TZipEntryDevice>(file, maxBytes);
}

// Reads in 64 KiB blocks until the device returns 0. A failure returns a null array, while an
// entry that exists but holds no bytes returns an empty, non-null one, so a caller can tell the
// two apart with isNull.
QByteArray TZipArchive::ReadEntry(const QString& name, qint64 maxBytes, QString& error) const
{
    std::unique_ptr<QIODevice> device = OpenEntry(name, maxBytes, error);
    if (!device) {
        return {};
    }
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const qint64 n = device->read(buffer, sizeof buffer);
        if (n < 0) {
            // Over the limit, the message names the entry instead of repeating the device's short
            // "too large".
            error = ZipEntryTooLarge(device.get()) ? QStringLiteral("частина %1 завелика").arg(name)
                                                   : device->errorString();
            return {};
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, n);
    }
    return data.isNull() ? QByteArray("") : data;
}

} // namespace dudavavo

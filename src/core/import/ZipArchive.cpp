#include "core/import/ZipArchive.h"

#include <QFile>

#include <zip.h>

namespace dudavavo {

namespace {

class TZipEntryDevice : public QIODevice {
public:
    TZipEntryDevice(zip_file_t* file, qint64 maxBytes)
        : m_file(file)
        , m_left(maxBytes)
    {
        open(QIODevice::ReadOnly);
    }
    ~TZipEntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    bool TooLarge() const { return m_tooLarge; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_left <= 0) {
            // One byte more tells a full-sized entry from an oversized one.
            char probe;
            if (!m_tooLarge && zip_fread(m_file, &probe, 1) > 0) {
                m_tooLarge = true;
                setErrorString(QStringLiteral("too large"));
            }
            return m_tooLarge ? -1 : 0;
        }
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(std::min(maxSize, m_left)));
        if (n < 0) {
            setErrorString(QString::fromUtf8(zip_error_strerror(zip_file_get_error(m_file))));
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

bool ZipEntryTooLarge(const QIODevice* device)
{
    const auto* d = dynamic_cast<const TZipEntryDevice*>(device);
    return d && d->TooLarge();
}

TZipArchive::~TZipArchive()
{
    if (m_zip) {
        zip_discard(m_zip);
    }
}

bool TZipArchive::Open(const QString& path, QString& error)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    return true;
}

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
        error = QString::fromUtf8(zip_error_strerror(&e));
    }
    zip_error_fini(&e);
    return m_zip != nullptr;
}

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
        error = zip_error_code_zip(e) == ZIP_ER_NOPASSWD || zip_error_code_zip(e) == ZIP_ER_WRONGPASSWD
                    ? QStringLiteral("книгу захищено паролем; збережіть її без пароля")
                    : QString::fromUtf8(zip_error_strerror(e));
        return nullptr;
    }
    return std::make_unique<TZipEntryDevice>(file, maxBytes);
}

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

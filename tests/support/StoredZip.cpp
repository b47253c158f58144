/*
 * Writes a zip archive in memory with every part stored uncompressed: each part gets a local
 * header followed by its bytes, a matching central directory record is collected alongside, and an
 * end record pointing at that directory closes the archive.
 */
#include "support/StoredZip.h"

namespace dudavavo::test {

namespace {

quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k) {
            // The mask 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so
            // the reflected CRC-32 polynomial is applied only on a set bit.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void Put(QByteArray& out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += char((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& parts, const QByteArray& wrongChecksum)
{
    QByteArray zip, directory;
    for (const auto& [name, data] : parts) {
        const quint32 offset = quint32(zip.size());
        // Flipping one bit guarantees a value that differs from the true checksum.
        const quint32 crc = Crc32(data) ^ (name == wrongChecksum ? 0x00010000u : 0u);
        const auto header = [&](QByteArray& out, bool central) {
            Put(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) {
                Put(out, 20, 2); // made by
            }
            Put(out, 20, 2);            // needed to extract
            Put(out, 0, 2 + 2 + 2 + 2); // flags, stored, time, date
            Put(out, crc, 4);
            Put(out, quint32(data.size()), 4);
            // Stored data has equal compressed and uncompressed sizes.
            Put(out, quint32(data.size()), 4);
            Put(out, quint32(name.size()), 2);
            Put(out, 0, 2); // extra
            if (central) {
                Put(out, 0, 2 + 2 + 2); // comment, disk, internal attributes
                Put(out, 0, 4);         // external attributes
                Put(out, offset, 4);
            }
            out += name;
        };
        header(zip, false);
        zip += data;
        header(directory, true);
    }
    const quint32 at = quint32(zip.size());
    zip += directory;
    Put(zip, 0x06054b50, 4);
    Put(zip, 0, 4);
    Put(zip, quint32(parts.size()), 2);
    Put(zip, quint32(parts.size()), 2);
    Put(zip, quint32(directory.size()), 4);
    Put(zip, at, 4);
    Put(zip, 0, 2);
    return zip;
}

} // namespace dudavavo::test

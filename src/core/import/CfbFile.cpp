/*
 * Reads a compound file held in memory. Open copies the bytes and checks the header. It then
 * builds the sector allocation table from the header and its extension sectors, and reads the
 * directory, the mini allocation table and the mini stream into members. ReadStream finds a stream
 * entry by name and follows its chain, either through the regular table in whole sectors or
 * through the mini table in 64-byte slices of the mini stream. Every sector lookup goes through
 * Sector, which rejects anything past the data, and every chain walk goes through Chain, which
 * bounds its length; Open must succeed first, since the stream calls use only what it stored.
 */
#include "core/import/CfbFile.h"

#include <QtEndian>

namespace dudavavo {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
// Indexes above this value are markers rather than sectors, so Sector refuses them.
constexpr quint32 MaxRegularSector = 0xFFFFFFFA;

quint16 U16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 U32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

bool TCfbFile::HasSignature(const QByteArray& data)
{
    // Only the first eight bytes are compared, so the eight-byte peek in ExcelApp is enough to
    // recognise the container.
    return data.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"));
}

bool TCfbFile::Fail(const QString& error)
{
    // Returns false so that callers can write return Fail(...) and keep the reason in m_error.
    m_error = error;
    return false;
}

bool TCfbFile::Sector(quint32 index, const char*& data) const
{
    // The header fills the first sector-sized block, so sector n starts one block later. With
    // 512-byte sectors, sector 0 is at 512 and sector 3 at 2048; the product is taken in 64 bits
    // so a large index cannot wrap.
    const quint64 offset = (quint64(index) + 1) * m_sectorSize;
    // A sector cut short by the end of the data counts as missing.
    if (index > MaxRegularSector || offset + m_sectorSize > quint64(m_data.size())) {
        return false;
    }
    data = m_data.constData() + offset;
    return true;
}

std::vector<quint32> TCfbFile::Chain(quint32 start, const std::vector<quint32>& fat, quint64 maxLength)
{
    // Follows the table links from start until the end marker. An empty result means failure, and
    // it is also what a start that is already the end marker gives. The walk stops on an index
    // past the table, after as many steps as the table has entries, or once it goes past maxLength
    // steps.
    std::vector<quint32> chain;
    quint32 s = start;
    while (s != EndOfChain) {
        // A chain longer than the table has entries loops back on itself.
        if (s >= fat.size() || chain.size() >= fat.size() || chain.size() > maxLength) {
            return {};
        }
        chain.push_back(s);
        s = fat[s];
    }
    return chain;
}

bool TCfbFile::Open(const QByteArray& data)
{
    // Every table is cleared first, so a failed Open leaves nothing behind from an earlier file.
    m_data = data;
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_miniStream.clear();
    // The size check after the signature guarantees that the 512-byte header read below stays
    // inside the data.
    if (!HasSignature(data) || data.size() < 512) {
        return Fail(QStringLiteral("немає заголовка складеного файлу"));
    }
    const char* h = data.constData();
    const quint16 sectorShift = U16(h + 0x1E);
    const quint16 miniShift = U16(h + 0x20);
    // Only shift 9 or 12 (512- or 4096-byte sectors) and shift 6 (64-byte mini sectors) are
    // accepted; all sector arithmetic below relies on these sizes.
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6) {
        return Fail(QStringLiteral("невідомий розмір сектора"));
    }
    m_sectorSize = 1u << sectorShift;
    m_miniSectorSize = 1u << miniShift;
    // Streams smaller than this value live in the mini stream; ReadStream compares each entry's
    // size against it.
    m_miniCutoff = U32(h + 0x38);
    const quint32 fatSectors = U32(h + 0x2C);
    const quint32 firstDir = U32(h + 0x30);
    const quint32 firstMiniFat = U32(h + 0x3C);
    const quint32 miniFatSectors = U32(h + 0x40);
    quint32 difatSector = U32(h + 0x44);
    const quint32 difatSectors = U32(h + 0x48);
    // Counts read from the header may not exceed the number of sectors the data holds, which also
    // bounds the loops below.
    const quint64 sectorCount = quint64(data.size()) / m_sectorSize;
    if (fatSectors > sectorCount || miniFatSectors > sectorCount || difatSectors > sectorCount) {
        return Fail(QStringLiteral("пошкоджена таблиця розміщення"));
    }

    // The FAT's own sectors: 109 in the header, the rest in DIFAT sectors.
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i) {
        fatList.push_back(U32(h + 0x4C + 4 * i));
    }
    for (quint32 n = 0; n < difatSectors && fatList.size() < fatSectors; ++n) {
        const char* d;
        if (!Sector(difatSector, d)) {
            return Fail(QStringLiteral("пошкоджена таблиця розміщення"));
        }
        // A DIFAT sector holds sectorSize/4 - 1 entries and ends with the index of the next DIFAT
        // sector: 127 entries plus a link for 512-byte sectors.
        const quint32 perSector = m_sectorSize / 4 - 1;
        for (quint32 i = 0; i < perSector && fatList.size() < fatSectors; ++i) {
            fatList.push_back(U32(d + 4 * i));
        }
        difatSector = U32(d + 4 * perSector);
    }
    for (const quint32 fs : fatList) {
        const char* d;
        if (!Sector(fs, d)) {
            return Fail(QStringLiteral("пошкоджена таблиця розміщення"));
        }
        // Each FAT sector adds sectorSize/4 links (128 for 512-byte sectors), so m_fat[s] is the
        // sector that follows s.
        for (quint32 i = 0; i < m_sectorSize / 4; ++i) {
            m_fat.push_back(U32(d + 4 * i));
        }
    }

    // Directory.
    const std::vector<quint32> dirChain = Chain(firstDir, m_fat, sectorCount);
    // An empty chain is both Chain's failure and an absent directory, and either one is refused.
    if (dirChain.empty()) {
        return Fail(QStringLiteral("пошкоджений каталог"));
    }
    for (const quint32 s : dirChain) {
        const char* d;
        if (!Sector(s, d)) {
            return Fail(QStringLiteral("пошкоджений каталог"));
        }
        // Directory entries are 128 bytes each, four per 512-byte sector.
        for (quint32 off = 0; off + 128 <= m_sectorSize; off += 128) {
            const char* e = d + off;
            Entry entry;
            // The length at 0x40 counts bytes including the terminating zero. Capped at 64, it
            // gives at most 31 characters; for example, 18 bytes give 8 characters.
            const int nameBytes = std::min<int>(U16(e + 0x40), 64);
            const int chars = std::max(0, nameBytes / 2 - 1);
            entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), chars);
            // Entry 0 must have type 5 (checked below), and StreamNames and ReadStream treat type
            // 2 as a stream.
            entry.type = quint8(e[0x42]);
            entry.start = U32(e + 0x74);
            entry.size = U32(e + 0x78); // the high half is unreliable in version 3 files
            m_entries.push_back(entry);
        }
    }
    if (m_entries.empty() || m_entries[0].type != 5) {
        return Fail(QStringLiteral("немає кореневого запису"));
    }

    // Mini FAT and mini stream for the small streams.
    const std::vector<quint32> miniFatChain = firstMiniFat == EndOfChain || firstMiniFat == FreeSector
                                                  ? std::vector<quint32>{}
                                                  : Chain(firstMiniFat, m_fat, sectorCount);
    // A missing mini table is accepted; in that case no stream below the cutoff can be read.
    for (const quint32 s : miniFatChain) {
        const char* d;
        if (!Sector(s, d)) {
            return Fail(QStringLiteral("пошкоджена мала таблиця розміщення"));
        }
        for (quint32 i = 0; i < m_sectorSize / 4; ++i) {
            m_miniFat.push_back(U32(d + 4 * i));
        }
    }
    const Entry& root = m_entries[0];
    if (root.size > 0 && root.start != EndOfChain) {
        // The root's chain is read through the regular table, and m_miniStream is filled before
        // any stream read, because mini reads slice this array.
        m_miniStream = ReadChain(root.start, root.size, false);
        if (m_miniStream.isNull()) {
            return Fail(QStringLiteral("пошкоджений малий потік"));
        }
    }
    return true;
}

QByteArray TCfbFile::ReadChain(quint32 start, quint64 size, bool mini)
{
    const quint32 unit = mini ? m_miniSectorSize : m_sectorSize;
    const std::vector<quint32>& fat = mini ? m_miniFat : m_fat;
    // A size larger than the whole file cannot be real, so it is refused before any memory is
    // reserved.
    if (size > quint64(m_data.size())) {
        return {};
    }
    // Units needed, rounded up: 1000 bytes in 512-byte sectors need 2, and the second contributes
    // 488 bytes.
    const quint64 needed = (size + unit - 1) / unit;
    // The walk is capped just past what this read needs, so a long or looping chain costs no more
    // than the read itself; any links beyond needed are ignored.
    const std::vector<quint32> chain = Chain(start, fat, needed + 1);
    if (chain.size() < needed) {
        return {};
    }
    QByteArray out;
    out.reserve(qsizetype(size));
    for (quint64 i = 0; i < needed; ++i) {
        const quint32 s = chain[size_t(i)];
        const quint64 take = std::min<quint64>(unit, size - quint64(out.size()));
        if (mini) {
            // Mini sector s is the 64-byte slice at s*64 of the mini stream, and the mini stream
            // must reach the end of that slice.
            const quint64 offset = quint64(s) * unit;
            if (offset + take > quint64(m_miniStream.size())) {
                return {};
            }
            out.append(m_miniStream.constData() + offset, qsizetype(take));
        } else {
            const char* d;
            if (!Sector(s, d)) {
                return {};
            }
            out.append(d, qsizetype(take));
        }
    }
    return out;
}

QStringList TCfbFile::StreamNames() const
{
    QStringList names;
    for (const Entry& e : m_entries) {
        if (e.type == 2) {
            names << e.name;
        }
    }
    return names;
}

bool TCfbFile::HasStream(const QString& name) const
{
    // Builds the full name list on every call and compares names ignoring case.
    return StreamNames().contains(name, Qt::CaseInsensitive);
}

QByteArray TCfbFile::ReadStream(const QString& name)
{
    for (const Entry& e : m_entries) {
        // The first stream entry in directory order whose name matches, ignoring case, is read; a
        // size below the cutoff selects the mini stream.
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0) {
            QByteArray data = ReadChain(e.start, e.size, e.size < m_miniCutoff);
            if (data.isNull()) {
                m_error = QStringLiteral("пошкоджений потік %1").arg(name);
            }
            // A zero-size stream returns an empty but non-null array, so only a failed read yields
            // the null result the header describes.
            if (data.isNull() && e.size == 0) {
                return QByteArray("");
            }
            return data;
        }
    }
    m_error = QStringLiteral("немає потоку %1").arg(name);
    return {};
}

} // namespace dudavavo

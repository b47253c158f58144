/*
 * Builds byte images of small compound files and of BIFF records for tests. MakeCfb sizes the
 * directory and each stream in 512-byte sectors, then lays out one FAT sector at sector 0, the
 * directory from sector 1 and the streams after it, writing each region's FAT chain as it goes.
 * The header, FAT, directory and data are concatenated in that order, so sector k starts at byte
 * 512 × (k + 1). BiffRecord puts a four-byte type and length header in front of its data.
 */
#include "CfbWriter.h"

#include <QtEndian>

namespace dudavavo::test {

namespace {

// Writes v little-endian at byte offset at; nothing grows b, so the caller must have sized it
// already.
void Put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void Put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

} // namespace

QByteArray MakeCfb(const QList<QPair<QString, QByteArray>>& streams)
{
    constexpr int S = 512;
    // Each directory sector holds four 128-byte entries and the root entry takes one slot, so 2
    // streams give (2 + 1 + 3) / 4 = 1 sector and 4 streams give 2.
    const int dirSectors = (int(streams.size()) + 1 + 3) / 4;
    QList<int> streamSectors;
    int dataSectors = 0;
    for (const auto& s : streams) {
        // Rounds up: a 1000-byte stream takes 2 sectors, an empty one none.
        streamSectors << (int(s.second.size()) + S - 1) / S;
        dataSectors += streamSectors.last();
    }
    const int total = 1 + dirSectors + dataSectors; // FAT, directory, data
    // The single FAT sector has 512 / 4 = 128 four-byte entries, one per sector, so the whole file
    // must fit in 128 sectors.
    Q_ASSERT(total <= S / 4);

    QByteArray header(S, '\0');
    header.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    Put16(header, 0x18, 0x003E);
    Put16(header, 0x1A, 3);
    Put16(header, 0x1C, 0xFFFE);
    Put16(header, 0x1E, 9);
    Put16(header, 0x20, 6);
    Put32(header, 0x2C, 1);          // one FAT sector
    Put32(header, 0x30, 1);          // directory starts at sector 1
    Put32(header, 0x38, 0);          // no mini stream: every stream in the FAT
    Put32(header, 0x3C, 0xFFFFFFFE); // no mini FAT
    Put32(header, 0x44, 0xFFFFFFFE); // no DIFAT sectors
    Put32(header, 0x4C, 0);          // the FAT is sector 0
    for (int i = 1; i < 109; ++i) {
        Put32(header, 0x4C + 4 * i, 0xFFFFFFFF);
    }

    QByteArray fat(S, '\xFF');
    Put32(fat, 0, 0xFFFFFFFD); // the FAT sector itself
    int next = 1;
    // Hands out count consecutive sectors from next, links each to the one after and ends the last
    // with 0xFFFFFFFE, then returns the first. It runs for the directory before any stream, so the
    // directory starts at sector 1 as the header says.
    const auto chain = [&](int count) {
        const int start = next;
        for (int i = 0; i < count; ++i, ++next) {
            Put32(fat, 4 * next, i + 1 < count ? quint32(next + 1) : 0xFFFFFFFE);
        }
        return start;
    };
    chain(dirSectors);

    QByteArray dir(dirSectors * S, '\0');
    const auto entry = [&](int index, const QString& name, int type, quint32 start, quint32 size) {
        const int at = index * 128;
        for (int i = 0; i < name.size() && i < 31; ++i) {
            Put16(dir, at + 2 * i, name[i].unicode());
        }
        // The length counts the terminating zero: "Root Entry" has 10 characters and gives 22.
        Put16(dir, at + 0x40, quint16((std::min<int>(int(name.size()), 31) + 1) * 2));
        dir[at + 0x42] = char(type);
        Put32(dir, at + 0x44, 0xFFFFFFFF);
        // Each stream entry points on to the next entry; the last one and the root store
        // 0xFFFFFFFF, and only the root points down to entry 1, and only when there are streams.
        Put32(dir, at + 0x48, index == 0 || index + 1 > streams.size() ? 0xFFFFFFFF : quint32(index + 1));
        Put32(dir, at + 0x4C, index == 0 && !streams.isEmpty() ? 1 : 0xFFFFFFFF);
        Put32(dir, at + 0x74, start);
        Put32(dir, at + 0x78, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0);
    QByteArray data;
    for (int i = 0; i < streams.size(); ++i) {
        const int start = chain(streamSectors[i]);
        entry(i + 1, streams[i].first, 2, quint32(start), quint32(streams[i].second.size()));
        QByteArray padded = streams[i].second;
        // Padding to whole sectors keeps each following stream on the sector its chain names.
        padded.append(QByteArray(streamSectors[i] * S - padded.size(), '\0'));
        data += padded;
    }
    return header + fat + dir + data;
}

// The length is written in 16 bits, so data longer than 65535 bytes keeps only the low bits of its
// size.
QByteArray BiffRecord(quint16 type, const QByteArray& data)
{
    QByteArray r(4, '\0');
    Put16(r, 0, type);
    Put16(r, 2, quint16(data.size()));
    return r + data;
}

} // namespace dudavavo::test

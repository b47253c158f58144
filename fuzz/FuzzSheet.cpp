#include "FuzzSheet.h"

#include "core/import/ExcelApp.h"
#include "core/import/ZipArchive.h"

#include <QtEndian>

#include <zlib.h>

namespace dudavavo {

namespace {

void Put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

// Reads only rows 1 to 40 and at most 400 columns per row, which bounds the work on very wide or
// long sheets.
void ReadBackSheet(const TSheetData& sheet)
{
    qsizetype chars = 0;
    for (int row = 1; row <= 40; ++row) {
        const int last = std::min(sheet.LastColumn(row), 400);
        for (int column = 1; column <= last; ++column) {
            chars += CellValueToText(sheet.Get(column, row)).size();
        }
    }
    // The sum is never negative; the test makes it used, so the cell reads count as part of the
    // run.
    if (chars < 0) {
        __builtin_trap();
    }
}

QByteArray ZipFromFuzzInput(const QByteArray& input)
{
    // Anything beginning with "PK" is handed on as a zip unchanged.
    if (input.startsWith("PK")) {
        return input;
    }
    QByteArray zip;
    QByteArray directory;
    quint16 count = 0;
    // Parts start at offset 3 if the input opens with "@@ ", else 4 bytes past the first "\n@@ ".
    // For "x\n@@ a\nDATA", indexOf gives 1, pos becomes 5, and the name is "a". With no marker at
    // all, pos is -1 and the result holds only the end record.
    qsizetype pos = input.startsWith("@@ ") ? 3 : input.indexOf("\n@@ ");
    if (pos >= 0 && !input.startsWith("@@ ")) {
        pos += 4;
    }
    // At most 64 parts are taken; a name line with no newline after it ends the parsing.
    while (pos >= 0 && pos < input.size() && count < 64) {
        const qsizetype eol = input.indexOf('\n', pos);
        if (eol < 0) {
            break;
        }
        const QByteArray name = input.mid(pos, eol - pos);
        qsizetype next = input.indexOf("\n@@ ", eol + 1);
        // A part's bytes run up to the next marker or the end of input; the newline that opens the
        // next marker is not part of them.
        const QByteArray data = input.mid(eol + 1, (next < 0 ? input.size() : next) - eol - 1);
        // Method 0 stores the bytes as they are, so the CRC covers them directly and both size
        // fields are the same.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Where this local header starts, recorded for the central directory entry.
        const quint32 offset = quint32(zip.size());
        Put32(zip, 0x04034b50);
        for (quint16 v : {20, 0, 0, 0, 0}) { // version, flags, stored, time, date
            Put16(zip, v);
        }
        Put32(zip, crc);
        Put32(zip, quint32(data.size()));
        Put32(zip, quint32(data.size()));
        Put16(zip, quint16(name.size()));
        Put16(zip, 0);
        zip += name + data;

        Put32(directory, 0x02014b50);
        // Version made by and version needed, then flags, method, time and date.
        for (quint16 v : {20, 20, 0, 0, 0, 0}) {
            Put16(directory, v);
        }
        Put32(directory, crc);
        Put32(directory, quint32(data.size()));
        Put32(directory, quint32(data.size()));
        Put16(directory, quint16(name.size()));
        for (quint16 v : {0, 0, 0, 0}) { // extra, comment, disk, internal attributes
            Put16(directory, v);
        }
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
        ++count;
        // Skipping 4 bytes passes the "\n@@ " so the next name starts right after it.
        pos = next < 0 ? -1 : next + 4;
    }
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    // Both disk numbers are 0; entries on this disk and entries in total are both count.
    for (quint16 v : {quint16(0), quint16(0), count, count}) {
        Put16(zip, v);
    }
    Put32(zip, quint32(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

void FuzzZipReader(const uint8_t* data, size_t size,
                   bool (*readActiveSheet)(const TZipArchive&, TSheetData&, QString&))
{
    const QByteArray bytes =
        ZipFromFuzzInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TZipArchive zip;
    QString error;
    // An input the archive cannot open ends the run before any reader is called.
    if (!zip.OpenData(bytes, error)) {
        return;
    }
    TSheetData sheet;
    if (readActiveSheet(zip, sheet, error)) {
        ReadBackSheet(sheet);
    }
}

} // namespace dudavavo

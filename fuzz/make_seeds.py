#!/usr/bin/python3
"""Seed corpora of the fuzzing harnesses from the workbook fixtures.

make_seeds.py FIXTURES OUT: OUT/xls gets the .xls files (Excel 97 and Excel 5.0/95)
as they are and once more their workbook stream alone, which the reader takes as it
takes Excel 2.0-4.0's bare records, so mutations reach the records without first
breaking the compound file; OUT/xlsx and OUT/ods get each zip fixture as it is and
once more as the harness's list of uncompressed parts ("@@ name" lines), where
mutations reach the XML."""
import os
import struct
import sys
import zipfile


def workbook_stream(data):
    """The Workbook or Book stream of a compound file, or None: enough of the format for
    the files LibreOffice and Gnumeric write (the FAT listed in the header)."""
    try:
        sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        fat_sectors = struct.unpack_from("<I", data, 0x2C)[0]
        fat = []
        for s in struct.unpack_from("<109I", data, 0x4C)[:fat_sectors]:
            fat += struct.unpack_from("<%dI" % (sector // 4), data, (s + 1) * sector)

        def chain(start, unit, table, source):
            out, s = b"", start
            while s < 0xFFFFFFFA and len(out) < len(source):
                out += source[s * unit:(s + 1) * unit]
                s = table[s]
            return out

        body = data[sector:]
        directory = chain(struct.unpack_from("<I", data, 0x30)[0], sector, fat, body)
        entries = []
        for at in range(0, len(directory) - 127, 128):
            e = directory[at:at + 128]
            name = e[:max(0, struct.unpack_from("<H", e, 0x40)[0] - 2)].decode("utf-16-le")
            entries.append((name, e[0x42], struct.unpack_from("<I", e, 0x74)[0], struct.unpack_from("<I", e, 0x78)[0]))
        mini = chain(entries[0][2], sector, fat, body)
        mini_fat = []
        first_mini_fat = struct.unpack_from("<I", data, 0x3C)[0]
        if first_mini_fat < 0xFFFFFFFA:
            raw = chain(first_mini_fat, sector, fat, body)
            mini_fat = list(struct.unpack_from("<%dI" % (len(raw) // 4), raw))
        for wanted in ("Workbook", "Book"):
            for name, kind, start, size in entries:
                if kind == 2 and name == wanted:
                    if size < struct.unpack_from("<I", data, 0x38)[0]:
                        return chain(start, 64, mini_fat, mini)[:size]
                    return chain(start, sector, fat, body)[:size]
    except (struct.error, IndexError, UnicodeDecodeError):
        pass
    return None


# Hostile fixtures that take a second to refuse would slow every mutation of them.
SLOW = {"long-text.xlsx", "many-shared-strings.xlsx", "columns-past-int.ods"}

src, out = sys.argv[1], sys.argv[2]
for fmt in ("xls", "xlsx", "ods"):
    os.makedirs(os.path.join(out, fmt), exist_ok=True)
for name in sorted(os.listdir(src)):
    path = os.path.join(src, name)
    fmt = os.path.splitext(name)[1].lstrip(".").lower()
    if fmt not in ("xls", "xlsx", "ods") or os.path.getsize(path) > 200000 or name in SLOW:
        continue
    with open(path, "rb") as f:
        data = f.read()
    with open(os.path.join(out, fmt, name), "wb") as f:
        f.write(data)
    if fmt == "xls":
        stream = workbook_stream(data)
        if stream:
            with open(os.path.join(out, fmt, name + ".stream"), "wb") as f:
                f.write(stream)
        continue
    try:
        with zipfile.ZipFile(path) as z:
            parts = [(i.filename, z.read(i.filename)) for i in z.infolist()
                     if i.file_size < 100000 and not i.filename.startswith(("Thumbnails", "Configurations2"))]
    except (zipfile.BadZipFile, OSError):
        continue
    with open(os.path.join(out, fmt, name + ".parts"), "wb") as f:
        f.write(b"\n".join(b"@@ " + n.encode() + b"\n" + d for n, d in parts))

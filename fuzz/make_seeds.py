#!/usr/bin/python3
"""Seed corpora of the fuzzing harnesses from the workbook fixtures.

make_seeds.py FIXTURES OUT: OUT/xls gets the .xls files as they are; OUT/xlsx
and OUT/ods get each zip fixture as it is and once more as the harness's list
of uncompressed parts ("@@ name" lines), where mutations reach the XML."""
import os
import sys
import zipfile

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
        continue
    try:
        with zipfile.ZipFile(path) as z:
            parts = [(i.filename, z.read(i.filename)) for i in z.infolist()
                     if i.file_size < 100000 and not i.filename.startswith(("Thumbnails", "Configurations2"))]
    except (zipfile.BadZipFile, OSError):
        continue
    with open(os.path.join(out, fmt, name + ".parts"), "wb") as f:
        f.write(b"\n".join(b"@@ " + n.encode() + b"\n" + d for n, d in parts))

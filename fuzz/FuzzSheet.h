#pragma once

#include "core/import/SheetData.h"

#include <QByteArray>

namespace dudavavo {

// Reads back what a reader left in the sheet the way the import does: the
// subject row and the graduates' rows as text.
void ReadBackSheet(const TSheetData& sheet);

// The zip container a harness reads. An input that is a zip already is taken
// as it is; any other is a list of parts, each "@@ name\n" and its bytes up to
// the next "\n@@ ", stored uncompressed, so mutations reach the XML itself
// instead of breaking the compression.
QByteArray ZipFromFuzzInput(const QByteArray& input);

class TZipArchive;
// One run of a zip-based reader on a fuzz input: the container is opened in
// memory, the active sheet read, and what it holds read back.
void FuzzZipReader(const uint8_t* data, size_t size,
                   bool (*readActiveSheet)(const TZipArchive&, TSheetData&, QString&));

} // namespace dudavavo

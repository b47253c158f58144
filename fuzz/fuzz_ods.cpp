// OpenDocument spreadsheets: the zip container, settings.xml and content.xml.
#include "FuzzSheet.h"
#include "core/import/XlsxReader.h"

using namespace dudavavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzZipReader(data, size, ReadOdsActiveSheet);
    return 0;
}

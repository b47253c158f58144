// Office Open XML workbooks: the zip container and the XML parts.
#include "FuzzSheet.h"
#include "core/import/XlsxReader.h"

using namespace dudavavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzZipReader(data, size, ReadXlsxActiveSheet);
    return 0;
}

// Office Open XML workbooks: the zip container and the XML parts.
#include "FuzzSheet.h"
#include "import/XlsxReader.h"
#include "import/ZipArchive.h"

#include <QByteArray>

using namespace dudavavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        ZipFromFuzzInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TZipArchive zip;
    QString error;
    if (!zip.OpenData(bytes, error)) {
        return 0;
    }
    TSheetData sheet;
    if (ReadXlsxActiveSheet(zip, sheet, error)) {
        ReadBackSheet(sheet);
    }
    return 0;
}

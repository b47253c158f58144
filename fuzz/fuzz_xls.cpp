// Excel 97-2003 workbooks: the compound file and the BIFF8 records.
#include "FuzzSheet.h"
#include "core/import/XlsReader.h"

#include <QByteArray>

using namespace dudavavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    TSheetData sheet;
    QString error;
    if (ReadXlsActiveSheet(bytes, sheet, error)) {
        ReadBackSheet(sheet);
    }
    return 0;
}

/*
 * Reads a workbook file into a TSheetData and answers cell reads from it. ReadWorkbookFile checks
 * the path and size, then picks a reader from the first bytes of the file and, for zip files, from
 * the parts inside. TExcelApp wraps this with a start flag: StartExcel must come before
 * OpenWorkbook, which keeps the sheet only when both the read and the size check succeed.
 * CellValueToText turns any cell value, including a failed read, into the text the import stores.
 */
#include "core/import/ExcelApp.h"

#include "core/import/CfbFile.h"
#include "core/import/EvaluationSheet.h"
#include "core/import/XlsReader.h"
#include "core/import/XlsxReader.h"
#include "core/import/ZipArchive.h"
#include "core/base/TextUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace dudavavo {

namespace {

bool ReadWorkbookFile(const QString& path, TSheetData& sheet, QString& error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("файл не знайдено");
        return false;
    }
    if (info.isDir()) {
        error = QStringLiteral("це папка, а не файл");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QFile says why in English; what a user can act on is whether the file may be read.
        error = info.isReadable() ? QStringLiteral("файл не вдалося відкрити для читання")
                                  : QStringLiteral("немає дозволу читати файл");
        return false;
    }
    // The size limit is checked after opening and before any content is read.
    if (file.size() > TExcelApp::MaxFileBytes) {
        error = QStringLiteral("файл завеликий для оціночної відомості");
        return false;
    }
    // peek leaves the read position unchanged, so readAll below still returns the whole file.
    const QByteArray head = file.peek(8);
    // A compound file and a bare BIFF stream both go to the .xls reader with all of the bytes.
    if (TCfbFile::HasSignature(head) || IsBareBiffStream(head)) {
        const QByteArray data = file.readAll();
        return ReadXlsActiveSheet(data, sheet, error);
    }
    if (head.startsWith("PK\x03\x04")) {
        // The zip reader opens the file by its path, so this handle is closed first.
        file.close();
        TZipArchive zip;
        if (!zip.Open(path, error)) {
            error = QStringLiteral("файл пошкоджено (%1)").arg(error);
            return false;
        }
        if (zip.Contains(QStringLiteral("xl/workbook.xml")) || zip.Contains(QStringLiteral("_rels/.rels"))) {
            return ReadXlsxActiveSheet(zip, sheet, error);
        }
        if (zip.Contains(QStringLiteral("content.xml"))) {
            QString ignored;
            const QByteArray mime = zip.ReadEntry(QStringLiteral("mimetype"), 256, ignored).trimmed();
            // A missing or empty mimetype part is accepted; only one that names something other
            // than a spreadsheet is refused.
            if (!mime.isEmpty() && !mime.startsWith("application/vnd.oasis.opendocument.spreadsheet")) {
                error = QStringLiteral("це документ OpenDocument, але не електронна таблиця");
                return false;
            }
            return ReadOdsActiveSheet(zip, sheet, error);
        }
    }
    error = QStringLiteral("це не книга Excel (.xls, .xlsx) і не таблиця OpenDocument (.ods)");
    return false;
}

} // namespace

bool TExcelApp::StartExcel()
{
    m_sheet.reset();
    m_error.clear();
    m_started = true;
    return true;
}

bool TExcelApp::OpenWorkbook(const QString& path)
{
    // The previous sheet is dropped first, so a failed open never leaves old cells readable.
    m_sheet.reset();
    m_error.clear();
    if (!m_started) {
        m_error = QStringLiteral("читання книг не розпочато");
        return false;
    }
    auto sheet = std::make_unique<TSheetData>();
    if (!ReadWorkbookFile(path, *sheet, m_error)) {
        // A reader may fail without giving a reason, and the user still gets one.
        if (m_error.isEmpty()) {
            m_error = QStringLiteral("файл пошкоджено");
        }
        return false;
    }
    // The sheet is stored before the size check because CheckSheetSize reads through ReadCell and
    // LastUsedColumn, and those see only m_sheet.
    m_sheet = std::move(sheet);
    if (!CheckSheetSize(*this, m_error)) {
        m_sheet.reset();
        return false;
    }
    return true;
}

TCellValue TExcelApp::ReadCell(int column, int row) const
{
    return m_sheet ? m_sheet->Get(column, row) : TCellValue::FailedRead();
}

int TExcelApp::LastUsedColumn(int row) const
{
    return m_sheet ? m_sheet->LastColumn(row) : 0;
}

bool TExcelApp::QuitExcel()
{
    const bool wasStarted = m_started;
    // m_error is left as it was.
    m_sheet.reset();
    m_started = false;
    return wasStarted;
}

QString CellValueToText(const TCellValue& value)
{
    switch (value.CellKind) {
    case TCellValue::Kind::Empty:
        return QString();
    case TCellValue::Kind::Text:
    case TCellValue::Kind::Error:
        return value.Text;
    case TCellValue::Kind::Number:
        return FloatToStrGeneral(value.Number);
    case TCellValue::Kind::Boolean:
        return value.Boolean ? QStringLiteral("ІСТИНА") : QStringLiteral("ХИБНІСТЬ");
    case TCellValue::Kind::Date: {
        const QLocale locale;
        // The locale's short date, with the century: a two-digit year would be read back wrongly.
        QString format = locale.dateFormat(QLocale::ShortFormat);
        // For example, a format dd.MM.yy becomes dd.MM.yyyy, while a format that already contains
        // yyyy is kept unchanged.
        if (!format.contains(QLatin1String("yyyy"))) {
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        }
        QString text = locale.toString(value.DateTime.date(), format);
        // A time is appended only when it is not exactly midnight, so plain dates read as dates
        // alone.
        if (value.DateTime.time() != QTime(0, 0)) {
            text += QLatin1Char(' ') + locale.toString(value.DateTime.time(), QLocale::ShortFormat);
        }
        return text;
    }
    case TCellValue::Kind::Failed:
        return QStringLiteral("0");
    }
    return QString();
}

} // namespace dudavavo

/*
 * Small helpers that check a QPrinter and set or read its page set-up, writing what they read into
 * a TDrawState. SetPaperSizeMm and SetPaperOrientation call GetDeviceMode first, so an invalid
 * printer throws std::runtime_error with a message for the user before anything is changed. The
 * two Read functions make no such check.
 */
#include "ui/print/PrinterUtils.h"

#include "core/render/DrawState.h"

#include <QPageSize>
#include <QPrinter>
#include <QString>

#include <stdexcept>

namespace dudavavo {

void GetDeviceMode(QPrinter& printer)
{
    if (!printer.isValid()) {
        // The message is carried as UTF-8 through toStdString, so whoever catches it can turn
        // what() back with QString::fromUtf8.
        throw std::runtime_error(
            QStringLiteral("Не вдалося налаштувати принтер «%1» для друку.\n\nПеревірте, що "
                           "принтер встановлено в системі, або виберіть інший командою "
                           "«Друк із вибором принтера...».")
                .arg(printer.printerName())
                .toStdString());
    }
}

void SetPaperSizeMm(QPrinter& printer, int widthMm, int lengthMm)
{
    GetDeviceMode(printer);
    // ExactMatch keeps the given size as it is, instead of snapping it to the nearest standard
    // size. The empty name leaves the naming to QPageSize.
    printer.setPageSize(
        QPageSize(QSizeF(widthMm, lengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
}

void SetPaperOrientation(QPrinter& printer, int orientation)
{
    GetDeviceMode(printer);
    // Only the value 2 selects landscape; 0, 1 and any other value give portrait.
    printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void ReadPrinterResolution(const QPrinter& printer, TDrawState& ds)
{
    // QPrinter reports a single resolution, so the same value is used for both axes.
    ds.PrinterDpiX = printer.resolution();
    ds.PrinterDpiY = printer.resolution();
}

void ReadPrinterOffsets(const QPrinter& printer, TDrawState& ds)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double dpi = printer.resolution();
    // Device pixels divided by dots per inch give inches, so a 60-pixel margin at 600 dpi is 0.1
    // inch. A resolution of 0 gives 0 instead of dividing by it.
    ds.PrinterOffsetX = dpi > 0 ? (page.left() - paper.left()) / dpi : 0.0;
    ds.PrinterOffsetY = dpi > 0 ? (page.top() - paper.top()) / dpi : 0.0;
}

} // namespace dudavavo

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>

namespace dudavavo {

// The system's printing service, asked directly where Qt does not tell: which
// printer is the default at this moment, whether a queue takes a paper size,
// and whether it accepted a job. Over CUPS where the build has it; elsewhere
// Available() is false and printing goes through QPrinter alone.
class TPrintSpooler {
public:
    enum class TPaperFit { Fits, DoesNotFit, Unknown };
    using TOptions = QList<QPair<QByteArray, QByteArray>>;

    static bool Available();
    // The default printer now, not at start-up; empty when there is none.
    static QString DefaultPrinter();
    static bool PrinterExists(const QString& printer);
    // Whether the queue offers paper of sizeMm, fed either way round, among its
    // sizes or within its custom-size range.
    static TPaperFit PaperFits(const QString& printer, const QSizeF& sizeMm);
    // Hands a PDF file to the queue. False, with a Ukrainian sentence in error,
    // when the system refuses the job or ends it without printing.
    static bool PrintPdf(const QString& printer, const QString& pdfFile, const QString& title,
                         const TOptions& options, QString& error);
};

} // namespace dudavavo

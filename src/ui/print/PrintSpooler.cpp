/*
 * Answers printing questions from the system's print service when the build defines
 * DUDAVAVO_HAVE_CUPS, and from QPrinterInfo otherwise. Under CUPS, each query opens a TDest for
 * the named queue, or for the default one when the name is empty, reads what it needs and frees it
 * on leaving scope, so nothing is kept between calls. PrintPdf first checks that the queue exists
 * and is not stopped, then submits the file with the given options. Afterwards it looks the new
 * job up in the queue's job list, to catch one that was cancelled at once. Without CUPS, PrintPdf
 * only fills in a message and returns false.
 */
#include "ui/print/PrintSpooler.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>

#ifdef DUDAVAVO_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace dudavavo {

namespace {

#ifdef DUDAVAVO_HAVE_CUPS

// CUPS takes the queue name without the instance after the slash.
QByteArray QueueName(const QString& printer)
{
    // section(..., 0, 0) keeps what stands before the first slash, so "Office/duplex" gives
    // "Office", and a name with no slash comes back whole. It is encoded with the local 8-bit
    // encoding, the same one DefaultPrinter uses to decode it.
    return printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

// One destination, freed with the object.
class TDest {
public:
    // An empty printer name passes null, which cupsGetNamedDest takes as the default destination.
    // The QueueName temporary lives to the end of the full expression, so its bytes stay valid for
    // the whole call.
    explicit TDest(const QString& printer)
        : m_dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT,
                                  printer.isEmpty() ? nullptr : QueueName(printer).constData(), nullptr))
    {}
    // Owns exactly one destination from cupsGetNamedDest and frees it with a count of 1.
    ~TDest()
    {
        // When the queue was not found, m_dest is null and there is nothing to free.
        if (m_dest) {
            cupsFreeDests(1, m_dest);
        }
    }
    // Copying is deleted, so the same destination can never be freed twice.
    TDest(const TDest&) = delete;
    TDest& operator=(const TDest&) = delete;
    // Both accessors hand out the raw pointer without checking it; callers test get() before they
    // dereference.
    cups_dest_t* operator->() const { return m_dest; }
    cups_dest_t* get() const { return m_dest; }
    QString Option(const char* name) const
    {
        // Looks only among the destination's own options. A missing destination or a missing
        // option gives an empty string, and toInt reads that as 0.
        return m_dest ? QString::fromUtf8(cupsGetOption(name, m_dest->num_options, m_dest->options))
                      : QString();
    }

private:
    // Null when CUPS does not know the named queue.
    cups_dest_t* m_dest;
};

// Closing advice added to the refusal messages in PrintPdf, after a blank line.
const QString Advice = QStringLiteral(
    "Бланк не надруковано. Перевірте в налаштуваннях друку системи, що принтер увімкнений і приймає "
    "завдання, і повторіть друк.");

#endif

} // namespace

// Fixed when the program is built by DUDAVAVO_HAVE_CUPS, not by whether a print service is running
// now.
bool TPrintSpooler::Available()
{
#ifdef DUDAVAVO_HAVE_CUPS
    return true;
#else
    return false;
#endif
}

QString TPrintSpooler::DefaultPrinter()
{
#ifdef DUDAVAVO_HAVE_CUPS
    // Asked every time: a printer set up while the program runs counts.
    const TDest dest{QString()};
    // No default destination gives the empty string that the header promises.
    if (!dest.get()) {
        return QString();
    }
    QString name = QString::fromLocal8Bit(dest->name);
    // An instance is appended after a slash, the same form QueueName strips off again before a
    // name is passed to CUPS.
    if (dest->instance) {
        name += QLatin1Char('/') + QString::fromLocal8Bit(dest->instance);
    }
    return name;
#else
    // Without CUPS, Qt's own name for the default printer is used; it is empty when Qt knows of
    // none.
    return QPrinterInfo::defaultPrinter().printerName();
#endif
}

bool TPrintSpooler::PrinterExists(const QString& printer)
{
    // An empty name would open the default destination under CUPS, so it is refused here instead
    // of being reported as existing.
    if (printer.isEmpty()) {
        return false;
    }
#ifdef DUDAVAVO_HAVE_CUPS
    // The temporary TDest is destroyed at the end of the statement, which frees the destination
    // straight after the check.
    return TDest(printer).get() != nullptr;
#else
    return !QPrinterInfo::printerInfo(printer).isNull();
#endif
}

TPrintSpooler::TPaperFit TPrintSpooler::PaperFits(const QString& printer, const QSizeF& sizeMm)
{
#ifdef DUDAVAVO_HAVE_CUPS
    const TDest dest(printer);
    if (!dest.get()) {
        return TPaperFit::Unknown;
    }
    // The queue's detailed capabilities. Every path after this point frees them once the sizes
    // have been read.
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get());
    if (!info) {
        return TPaperFit::Unknown;
    }
    // Hundredths of a millimetre, as CUPS counts. Each supported size is a
    // collection of two dimensions, a number each or, for custom sizes, a range.
    const int a = qRound(sizeMm.width() * 100);
    const int b = qRound(sizeMm.height() * 100);
    ipp_attribute_t* sizes = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info, "media-size");
    // Sizes given in points differ from whole millimetres by a fraction.
    const auto within = [](ipp_attribute_t* dimension, int value) {
        if (!dimension) {
            return false;
        }
        if (ippGetValueTag(dimension) == IPP_TAG_RANGE) {
            int upper = 0;
            // ippGetRange returns the lower bound and stores the upper bound in upper.
            const int lower = ippGetRange(dimension, 0, &upper);
            return value >= lower - 100 && value <= upper + 100;
        }
        return qAbs(ippGetInteger(dimension, 0) - value) <= 100;
    };
    // With no media-size attribute there are no sizes to try, so count stays 0.
    const int count = sizes ? ippGetCount(sizes) : 0;
    bool fits = false;
    for (int i = 0; i < count && !fits; ++i) {
        ipp_t* size = ippGetCollection(sizes, i);
        ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_ZERO);
        ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_ZERO);
        // Both orientations are tried. For a request of 297 by 210 mm, a = 29700 and b = 21000,
        // and a listed size of x 21000, y 29700 matches through the second pair.
        fits = (within(x, a) && within(y, b)) || (within(x, b) && within(y, a));
    }
    cupsFreeDestInfo(info);
    if (!fits && count == 0) {
        return TPaperFit::Unknown; // the queue says nothing about its paper
    }
    // A non-empty list with no match is a definite DoesNotFit.
    return fits ? TPaperFit::Fits : TPaperFit::DoesNotFit;
#else
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        return TPaperFit::Unknown;
    }
    // Sorted short side first; the loop below compares each listed size in its given order against
    // this sorted pair.
    const QSizeF mm(qMin(sizeMm.width(), sizeMm.height()), qMax(sizeMm.width(), sizeMm.height()));
    for (const QPageSize& size : info.supportedPageSizes()) {
        const QSizeF s = size.size(QPageSize::Millimeter);
        // Within one millimetre on each side, the same tolerance as under CUPS.
        if (qAbs(s.width() - mm.width()) <= 1 && qAbs(s.height() - mm.height()) <= 1) {
            return TPaperFit::Fits;
        }
    }
    // A custom size counts when the sorted size lies inside the printer's minimum and maximum
    // physical page, with all four bounds inclusive.
    if (info.supportsCustomPageSizes()) {
        const QSizeF min = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
        const QSizeF max = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
        if (mm.width() >= min.width() && mm.height() >= min.height() && mm.width() <= max.width() &&
            mm.height() <= max.height()) {
            return TPaperFit::Fits;
        }
    }
    // A printer that lists no sizes, and whose custom range did not take the size, gives Unknown,
    // as an empty list does under CUPS.
    return info.supportedPageSizes().isEmpty() ? TPaperFit::Unknown : TPaperFit::DoesNotFit;
#endif
}

bool TPrintSpooler::PrintPdf(const QString& printer, const QString& pdfFile, const QString& title,
                             const TOptions& options, QString& error)
{
#ifdef DUDAVAVO_HAVE_CUPS
    {
        // The destination lives in its own block, so it is freed before the job is submitted.
        const TDest dest(printer);
        if (!dest.get()) {
            // The message names the printer and adds the last error text that CUPS reports.
            error =
                QStringLiteral("Принтера «%1» немає в системі друку: %2\n\nВиберіть інший принтер командою "
                               "«Друк із вибором принтера...» і повторіть друк.")
                    .arg(printer, QString::fromUtf8(cupsLastErrorString()));
            return false;
        }
        // A paused queue would keep the job and say nothing; the user would take it as printed.
        if (dest.Option("printer-state").toInt() == IPP_PSTATE_STOPPED) {
            // The queue's own reason for stopping is added after a colon only when it has one.
            const QString why = dest.Option("printer-state-message");
            error = QStringLiteral("Принтер «%1» призупинено в системі друку%2.\n\n%3")
                        .arg(printer, why.isEmpty() ? QString() : QStringLiteral(": ") + why, Advice);
            return false;
        }
    }
    // cupsAddOption returns the new count and may reallocate opts. The array is freed right after
    // submission, whatever the outcome.
    cups_option_t* opts = nullptr;
    int count = 0;
    for (const auto& [name, value] : options) {
        count = cupsAddOption(name.constData(), value.constData(), count, &opts);
    }
    // The instance after a slash is dropped, so the job goes to the queue itself.
    const QByteArray queue = QueueName(printer);
    // The path is given in the file system's byte form through QFile::encodeName, and the title as
    // UTF-8.
    const int job = cupsPrintFile(queue.constData(), QFile::encodeName(pdfFile).constData(),
                                  title.toUtf8().constData(), count, opts);
    cupsFreeOptions(count, opts);
    // cupsPrintFile returns 0 on failure and the job id otherwise.
    if (job == 0) {
        error = QStringLiteral("Система друку не прийняла завдання для принтера «%1»: %2\n\n%3")
                    .arg(printer, QString::fromUtf8(cupsLastErrorString()), Advice);
        return false;
    }
    // A job can also be accepted and then dropped at once.
    cups_job_t* jobs = nullptr;
    // Lists the queue's jobs in every state; a myjobs of 0 includes the jobs of every user.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    // A job that is not found in the list stays PENDING and counts as accepted.
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < n; ++i) {
        if (jobs[i].id == job) {
            state = jobs[i].state;
        }
    }
    cupsFreeJobs(n, jobs);
    // Only aborted or cancelled counts as a failure; pending, held or processing jobs return true.
    if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED) {
        error = QStringLiteral("Система друку скасувала завдання %1 на принтері «%2».\n\n%3")
                    .arg(job)
                    .arg(printer, Advice);
        return false;
    }
    return true;
#else
    // Without CUPS nothing is sent, and the message names the file with the platform's own
    // separators.
    Q_UNUSED(printer);
    Q_UNUSED(title);
    Q_UNUSED(options);
    error = QStringLiteral("Друк файлу «%1» через систему друку тут недоступний.")
                .arg(QDir::toNativeSeparators(pdfFile));
    return false;
#endif
}

} // namespace dudavavo

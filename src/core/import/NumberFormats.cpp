/*
 * Stateless helpers for spreadsheet values. Two of them decide, from a number format's built-in id
 * or its code, whether the number is shown as a date or time. Another converts a date serial in
 * either the 1900 or the 1904 system into a local QDateTime, rounded to whole seconds. The last
 * gives the display text for a BIFF error code.
 */
#include "core/import/NumberFormats.h"

#include <cmath>

namespace dudavavo {

bool IsBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool IsDateFormatCode(const QString& code)
{
    // Only the first section decides; quoted text, escaped characters and
    // bracketed colours or conditions do not count.
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        code.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            // Inside quotes, everything up to the closing quote is skipped, so #,##0 "days" is not
            // a date.
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // These characters take the next one as a literal or as padding, so \d or _m does not
            // count as a date letter.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0) {
                // A bracket with no closing bracket is not read as a date.
                return false;
            }
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed time: [h], [mm], [ss].
            if (!inner.isEmpty() &&
                (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') ||
                 inner[0] == QLatin1Char('s')) &&
                inner.count(inner[0]) == inner.size()) {
                return true;
            }
            // Any other bracket content, such as a colour or a condition, is skipped whole.
            i = end;
        } else if (c == QLatin1Char(';')) {
            // The first ';' ends the first section, so 0.00;[Red]-0.00 is not a date.
            return false;
        } else {
            const QChar l = c.toLower();
            // Any of these letters outside quotes and brackets makes the format a date or time;
            // dd.mm.yyyy decides at its first d.
            if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
                l == QLatin1Char('h') || l == QLatin1Char('s')) {
                return true;
            }
        }
    }
    return false;
}

QDateTime SerialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) { // up to 9999-12-31
        return {};
    }
    double days = std::floor(serial);
    // The fraction becomes milliseconds, and rounding that reaches a full day carries into the day
    // count.
    qint64 msecs = std::llround((serial - days) * 86400000.0);
    if (msecs >= 86400000) {
        days += 1;
        msecs -= 86400000;
    }
    QDate date;
    if (date1904) {
        // In the 1904 system, serial 0 is 1904-01-01.
        date = QDate(1904, 1, 1).addDays(qint64(days));
    } else if (days >= 61) {
        date = QDate(1899, 12, 30).addDays(qint64(days)); // after the non-existent 1900-02-29
    } else if (days >= 1) {
        date = QDate(1899, 12, 31).addDays(qint64(days));
    } else {
        date = QDate(1899, 12, 31); // the time-only day 0
    }
    // Seconds as a clock shows them: a fraction stored as 0.49999 s is the whole second.
    qint64 secs = (msecs + 500) / 1000;
    // Rounding can reach 86400 seconds: a fraction of 0.999999 gives 86399914 ms, which rounds to
    // 86400 s and so becomes midnight of the next day.
    if (secs >= 86400) {
        date = date.addDays(1);
        secs = 0;
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(secs)));
}

QString BiffErrorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    // Any code not listed reads as #ERR!.
    default:
        return QStringLiteral("#ERR!");
    }
}

} // namespace dudavavo

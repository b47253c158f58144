#pragma once

#include "core/data/PrintCorrection.h"

#include <QDate>
#include <QStringList>

#include <optional>

class QTextStream;

namespace dudavavo {

// Exit statuses of the command line.
enum TExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitProblems = 3 };

// True when the arguments (without the program name) ask for a command-line run
// rather than the window: any option does; files alone open in the window.
bool IsCommandLineRun(const QStringList& args);

// What the arguments ask for, once read.
struct TCommandLineRun {
    enum class TKind { ExportPdf, Check, JournalExport, ToCsv };
    TKind Kind = TKind::ExportPdf;
    QString Output, LayoutFile, SharedFile, Sheet, JournalFile;
    bool WithBlank = false;
    bool Check = false;
    TPrintCorrection Correction;
    QDate From, To;

    // Texts are measured with fonts only where a supplement is laid out.
    bool NeedsGuiApplication() const { return Kind == TKind::ExportPdf || Kind == TKind::Check; }
};

// Reads the arguments. --help, --version and wrong usage are answered here, with no
// application object at all (so at once, and with no display): the exit code is returned.
// Otherwise run is set and nothing is returned.
std::optional<int> ParseCommandLine(const QStringList& args, TCommandLineRun& run, QTextStream& out,
                                    QTextStream& err);
// Runs what was read: the PDF export and the check need a Gui application (no display),
// the journal export and --to-csv a core one.
int RunParsedCommandLine(const TCommandLineRun& run, QTextStream& out, QTextStream& err);

// dudavavo --export-pdf OUT.pdf [--layout FILE.blf] [--shared-data FILE.ini] [--with-blank] SHEET,
// dudavavo --check SHEET [--layout FILE.blf] [--shared-data FILE.ini],
// dudavavo --journal-export FILE.csv|FILE.ods [--from DATE] [--to DATE],
// dudavavo --to-csv SHEET, and --help, --version: both steps at once.
int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// A date as scripts give it: YYYY-MM-DD or DD.MM.YYYY (D.M.YYYY too); false for anything else.
bool ParseCommandLineDate(const QString& text, QDate& date);

} // namespace dudavavo

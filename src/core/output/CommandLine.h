#pragma once

#include <QDate>
#include <QStringList>

class QTextStream;

namespace dudavavo {

// Exit statuses of the command line.
enum TExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitProblems = 3 };

// True when the arguments (without the program name) ask for a command-line run
// rather than the window: any option does; files alone open in the window.
bool IsCommandLineRun(const QStringList& args);

// dudavavo --export-pdf OUT.pdf [--layout FILE.blf] [--shared-data FILE.ini] [--with-blank] SHEET,
// dudavavo --check SHEET [--layout FILE.blf] [--shared-data FILE.ini],
// dudavavo --journal-export FILE.csv|FILE.ods [--from DATE] [--to DATE],
// and --help, --version. Needs a Gui application (no display).
int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// A date as scripts give it: YYYY-MM-DD or DD.MM.YYYY (D.M.YYYY too); false for anything else.
bool ParseCommandLineDate(const QString& text, QDate& date);

} // namespace dudavavo

/*
 * Handles runs without the window. ParseCommandLine turns the arguments into a TCommandLineRun, or
 * answers at once with an exit status for help, version or wrong usage. RunParsedCommandLine then
 * performs the chosen kind. Journal export and the CSV dump are self-contained. Check and PDF
 * export share one path: load shared data, then the layout, then the graduates from the sheet,
 * then run the problem check. A PDF export also writes the file and records it in the print
 * journal, where a journal failure only warns.
 */
#include "core/output/CommandLine.h"

#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "core/data/Session.h"
#include "core/base/IniFile.h"
#include "core/check/Preflight.h"
#include "core/import/EvaluationSheet.h"
#include "core/import/ExcelApp.h"
#include "core/journal/JournalExport.h"
#include "core/journal/PrintJournal.h"
#include "core/layout/BlankLayout.h"
#include "core/output/CommandLineFlags.h"
#include "core/output/PdfExport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace dudavavo {

namespace {

// Printed to standard output for --help, and to standard error after every usage problem.
const char Usage[] =
    "Usage: dudavavo --export-pdf OUT.pdf [--layout FILE.blf] [--shared-data FILE.ini] [--with-blank]\n"
    "                [--correction DX,DY[,SX,SY]] SHEET\n"
    "       dudavavo --check SHEET [--layout FILE.blf] [--shared-data FILE.ini]\n"
    "       dudavavo --journal-export FILE.csv|FILE.ods [--from DATE] [--to DATE]\n"
    "       dudavavo --to-csv SHEET\n"
    "       dudavavo --help | --version\n"
    "       dudavavo                      (opens the window)\n"
    "\n"
    "Saves the supplement of every graduate of the evaluation sheet SHEET (.xls, .xlsx, .ods),\n"
    "in sheet order, one page each, as one PDF file; what would print wrong is written to\n"
    "standard error as warnings. --check only lists what would print wrong, one line each.\n"
    "  --export-pdf OUT.pdf     the PDF file to write\n"
    "  --check                  list the problems: texts wider than their place on the blank, unknown\n"
    "                           or missing marks, subjects that do not fit, missing or repeated\n"
    "                           numbers, unknown gender, shared-data dates missing or out of order\n"
    "  --layout FILE.blf        the layout; without it the one remembered in the settings, else the default\n"
    "  --shared-data FILE.ini   plain ini with the settings file's sections (CommonData, the font\n"
    "                           sections); dates as in the settings or yyyy-MM-dd; without it the settings\n"
    "  --with-blank             draw the grey imitation of the blank under the data\n"
    "  --correction DX,DY[,SX,SY]  move every position to position*S+D (mm, decimal point): the\n"
    "                           correction of the printer the PDF will be printed on\n"
    "  --journal-export FILE    write the print journal (what was printed, to whom, on which blank,\n"
    "                           which blanks were spoiled) to FILE, oldest first: .csv (UTF-8) or .ods\n"
    "  --from DATE, --to DATE   only what was printed on these days and between them (local dates,\n"
    "                           both included), DATE as YYYY-MM-DD or DD.MM.YYYY\n"
    "  --to-csv SHEET           write the cells the import reads from SHEET (its active sheet) to standard\n"
    "                           output as CSV (RFC 4180, UTF-8), each cell as the import reads its text\n"
    "Exit status: 0 done (--check: nothing found), 1 an input could not be read or the output written,\n"
    "2 wrong usage, 3 (--check only) problems found.\n";

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The journal in the user's data folder, read as it is: nothing is created or moved.
int ExportJournalFile(const QString& file, const QDate& from, const QDate& to, QTextStream& out,
                      QTextStream& err)
{
    // Every failure prints one "dudavavo: " line and yields ExitFailed.
    const auto fail = [&](const QString& message) {
        err << "dudavavo: " << message << '\n';
        err.flush();
        return ExitFailed;
    };
    // Must run before AppDataDir is used.
    InitAppFolders();
    TPrintJournal journal;
    QString error;
    if (!journal.Open(AppDataDir(), error, TPrintJournal::TAccess::ReadOnly)) {
        return fail(error);
    }
    // A date that was not given stays invalid, as ParseCommandLine left it.
    TJournalFilter filter;
    filter.From = from;
    filter.To = to;
    int rows = 0;
    // rows receives the number of prints written, which is reported below.
    if (!ExportJournal(journal, filter, file, error, &rows)) {
        return fail(error);
    }
    out << "dudavavo: " << rows << " print(s) written to " << Native(file) << '\n';
    out.flush();
    return ExitOk;
}

// RFC 4180: a field with a comma, quote or line break is quoted, its quotes doubled.
void AppendCsvField(QString& line, const QString& text)
{
    // Plain text is appended untouched, and an empty text appends nothing. For example, a"b
    // becomes "a""b", and x,y becomes "x,y".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r'))) {
        line += text;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            line += QLatin1Char('"');
        }
        line += c;
    }
    line += QLatin1Char('"');
}

// The cells the import reads, as it reads their text, every row as wide as the widest.
int SheetToCsv(const QString& sheet, QTextStream& out, QTextStream& err)
{
    TExcelApp app;
    app.StartExcel();
    if (!app.OpenWorkbook(sheet)) {
        err << "dudavavo: " << Native(sheet) << ": " << app.LastError() << '\n';
        err.flush();
        return ExitFailed;
    }
    int lastRow = 0;
    int width = 0;
    // This first pass over at most MaxReadRows rows finds the last row holding any cell and the
    // widest row. Trailing empty rows are dropped; empty rows in between are kept. For example, if
    // rows 1 and 4 are used with 3 and 2 columns, lastRow is 4, width is 3, and rows 2 and 3 print
    // as ",,".
    for (int row = 1; row <= TImportLimits::MaxReadRows; ++row) {
        const int last = app.LastUsedColumn(row);
        if (last > 0) {
            lastRow = row;
            width = std::max(width, last);
        }
    }
    QString line;
    for (int row = 1; row <= lastRow; ++row) {
        line.clear();
        for (int column = 1; column <= width; ++column) {
            if (column > 1) {
                line += QLatin1Char(',');
            }
            // Columns past a row's own last used column are not read, only separated, so every
            // line holds width - 1 commas.
            if (column <= app.LastUsedColumn(row)) {
                AppendCsvField(line, CellValueToText(app.ReadCell(column, row)));
            }
        }
        // Each record ends with CRLF, as RFC 4180 asks.
        line += QLatin1String("\r\n");
        out << line;
    }
    out.flush();
    // The app is quit before the status check, so it is closed even when writing the output
    // failed.
    app.QuitExcel();
    if (out.status() != QTextStream::Ok) {
        err << "dudavavo: standard output could not be written\n";
        err.flush();
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

bool ParseCommandLineDate(const QString& text, QDate& date)
{
    // The patterns fix the shape before QDate parses the text, so a dotted day or month may have
    // one or two digits, while ISO needs exactly two.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    QDate parsed;
    if (iso.match(text).hasMatch()) {
        parsed = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else if (dotted.match(text).hasMatch()) {
        parsed = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    }
    // QDate rejects a day that does not exist in its month even when the pattern matched. date is
    // left untouched on every failure.
    if (!parsed.isValid()) {
        return false;
    }
    date = parsed;
    return true;
}

bool IsCommandLineRun(const QStringList& args)
{
    // Files alone ("dudavavo sheet.xlsx", as a file manager's "Open with" gives them) open in the window.
    return std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith(QLatin1Char('-')); });
}

std::optional<int> ParseCommandLine(const QStringList& args, TCommandLineRun& run, QTextStream& out,
                                    QTextStream& err)
{
    // Reset so that nothing is left over from earlier use; the references below write straight
    // into run.
    run = TCommandLineRun();
    QString& output = run.Output;
    QString& layoutFile = run.LayoutFile;
    QString& sharedFile = run.SharedFile;
    QString& sheet = run.Sheet;
    QString& journalFile = run.JournalFile;
    bool& withBlank = run.WithBlank;
    bool& check = run.Check;
    // Records that --correction was given, because the correction value itself cannot show that
    // for the exclusivity checks.
    bool corrected = false;
    TPrintCorrection& correction = run.Correction;
    QDate& from = run.From;
    QDate& to = run.To;
    // Set by either date option so that a date without --journal-export can be refused.
    bool dated = false;
    bool toCsv = false;
    const auto usage = [&](const QString& problem) {
        err << "dudavavo: " << problem << "\n\n" << Usage;
        err.flush();
        return ExitUsage;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the option's value unless none is left or it starts with
        // "--". A single dash is allowed, so "--correction -1,2" works. A taken value advances i
        // past itself.
        const auto value = [&](QString& into) {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
                return false;
            }
            into = args[++i];
            return true;
        };
        // Arguments are handled left to right, so --help answers only if no earlier argument has
        // failed; "--bogus --help" reports the unknown option.
        if (a == CommandLineFlags::Help || a == CommandLineFlags::HelpShort) {
            out << Usage;
            out.flush();
            return ExitOk;
        }
        if (a == CommandLineFlags::Version) {
            out << ProductName << ' ' << ProgramVersion << '\n';
            out.flush();
            return ExitOk;
        }
        if (a == CommandLineFlags::ExportPdf) {
            if (!value(output)) {
                return usage(QStringLiteral("--export-pdf needs the output file"));
            }
        } else if (a == CommandLineFlags::Layout) {
            if (!value(layoutFile)) {
                return usage(QStringLiteral("--layout needs a layout file"));
            }
        } else if (a == CommandLineFlags::SharedData) {
            if (!value(sharedFile)) {
                return usage(QStringLiteral("--shared-data needs an ini file"));
            }
        } else if (a == CommandLineFlags::Correction) {
            QString text, why;
            if (!value(text)) {
                return usage(QStringLiteral("--correction needs DX,DY or DX,DY,SX,SY"));
            }
            if (!ParsePrintCorrection(text, correction, &why)) {
                return usage(QStringLiteral("--correction: %1").arg(why));
            }
            corrected = true;
        } else if (a == CommandLineFlags::JournalExport) {
            if (!value(journalFile)) {
                return usage(QStringLiteral("--journal-export needs the output file"));
            }
        } else if (a == CommandLineFlags::From || a == CommandLineFlags::To) {
            QString text;
            // Both options share this parser. A repeated --from or --to overwrites the earlier
            // date, as every repeated value option does.
            QDate& date = a == CommandLineFlags::From ? from : to;
            if (!value(text) || !ParseCommandLineDate(text, date)) {
                return usage(QStringLiteral("%1 needs a date: YYYY-MM-DD or DD.MM.YYYY").arg(a));
            }
            dated = true;
        } else if (a == CommandLineFlags::Check) {
            check = true;
        } else if (a == CommandLineFlags::ToCsv) {
            toCsv = true;
        } else if (a == CommandLineFlags::WithBlank) {
            withBlank = true;
        } else if (a.startsWith(QLatin1String("-"))) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        } else if (sheet.isEmpty()) {
            sheet = a;
        } else {
            return usage(QStringLiteral("one evaluation sheet at a time"));
        }
    }
    // A journal export allows no sheet option at all; --from after --to is refused only when both
    // are given.
    if (!journalFile.isEmpty()) {
        if (check || !output.isEmpty() || !sheet.isEmpty() || !layoutFile.isEmpty() ||
            !sharedFile.isEmpty() || withBlank || corrected) {
            return usage(
                QStringLiteral("--journal-export is a run of its own: only --from and --to go with it"));
        }
        if (from.isValid() && to.isValid() && from > to) {
            return usage(QStringLiteral("--from is after --to"));
        }
        // Only the .csv or .ods extension is accepted, as JournalFormatOf decides.
        if (!JournalFormatOf(journalFile)) {
            return usage(QStringLiteral("--journal-export writes a .csv or an .ods file"));
        }
        run.Kind = TCommandLineRun::TKind::JournalExport;
        return std::nullopt;
    }
    // This is reached only without --journal-export, so a date here is a usage error.
    if (dated) {
        return usage(QStringLiteral("--from and --to go with --journal-export"));
    }
    // Runs only when --to-csv is present, after the journal and date checks above.
    if (toCsv) {
        if (check || !output.isEmpty() || !layoutFile.isEmpty() || !sharedFile.isEmpty() || withBlank || corrected) {
            return usage(QStringLiteral("--to-csv is a run of its own: give it the sheet alone"));
        }
        if (sheet.isEmpty()) {
            return usage(QStringLiteral("--to-csv needs an evaluation sheet"));
        }
        run.Kind = TCommandLineRun::TKind::ToCsv;
        return std::nullopt;
    }
    // What remains is one of the two sheet runs, and exactly one of them must be asked for.
    if (check && !output.isEmpty()) {
        return usage(QStringLiteral("--check and --export-pdf are two runs"));
    }
    if (output.isEmpty() && !check) {
        return usage(QStringLiteral("nothing to do: give --export-pdf OUT.pdf or --check"));
    }
    if (sheet.isEmpty()) {
        return usage(QStringLiteral("no evaluation sheet given"));
    }
    run.Kind = check ? TCommandLineRun::TKind::Check : TCommandLineRun::TKind::ExportPdf;
    return std::nullopt;
}

int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    TCommandLineRun run;
    // A value means ParseCommandLine has already answered (usage, help or version), and that code
    // is returned as it is.
    if (const std::optional<int> answered = ParseCommandLine(args, run, out, err)) {
        return *answered;
    }
    return RunParsedCommandLine(run, out, err);
}

int RunParsedCommandLine(const TCommandLineRun& run, QTextStream& out, QTextStream& err)
{
    const QString& output = run.Output;
    const QString& layoutFile = run.LayoutFile;
    const QString& sharedFile = run.SharedFile;
    const QString& sheet = run.Sheet;
    const bool withBlank = run.WithBlank;
    const bool check = run.Check;
    const TPrintCorrection& correction = run.Correction;
    // Journal export and the CSV dump return from here; the two sheet runs continue below.
    switch (run.Kind) {
    case TCommandLineRun::TKind::JournalExport:
        return ExportJournalFile(run.JournalFile, run.From, run.To, out, err);
    case TCommandLineRun::TKind::ToCsv:
        return SheetToCsv(sheet, out, err);
    case TCommandLineRun::TKind::ExportPdf:
    case TCommandLineRun::TKind::Check:
        break;
    }
    const auto fail = [&](const QString& file, const QString& reason) {
        err << "dudavavo: " << Native(file) << ": " << reason << '\n';
        err.flush();
        return ExitFailed;
    };

    // Shared data and fonts.
    InitAppFolders();
    TSession session;
    // A shared-data file takes the place of the settings, which are not loaded in that case.
    if (!sharedFile.isEmpty()) {
        IniFile ini;
        if (!ini.Load(sharedFile)) {
            return fail(sharedFile, QStringLiteral("cannot read the shared-data file"));
        }
        session.ReadSettings(ini);
    } else {
        // Only Damaged and Unreadable stop the run; any other state goes on with what LoadSettings
        // left.
        const TSettingsLoad loaded = session.LoadSettings(AppDataDir(), false);
        // Supplements without the school's data would be wrong, so nothing is written.
        if (loaded.State == TSettingsState::Damaged || loaded.State == TSettingsState::Unreadable) {
            return fail(TSettingsFile(AppDataDir()).EncipheredPath(), loaded.Message);
        }
    }

    // Layout.
    TBlankLayout& layout = session.BlankLayout;
    // Taken from the settings just loaded, before any LoadSettings call below.
    const QString remembered = layout.BlankFileName;
    if (!layoutFile.isEmpty()) {
        const QFileInfo info(layoutFile);
        // Checked here so that a directory or an unreadable path fails with this message before
        // LoadSettings is tried.
        if (!info.isFile() || !info.isReadable()) {
            return fail(layoutFile, QStringLiteral("cannot read the layout file"));
        }
        QString error;
        if (!layout.LoadSettings(layoutFile, &error)) {
            return fail(layoutFile, error);
        }
    } else if (!remembered.isEmpty() && QFileInfo::exists(remembered)) {
        QString error;
        if (!layout.LoadSettings(remembered, &error)) {
            return fail(remembered, error);
        }
    } else {
        // Even without a file, the field texts must be parsed into the lines, as the constructor's
        // ApplySettings did.
        layout.ApplySettings();
    }

    // Graduates.
    TExcelApp app;
    app.StartExcel();
    if (!app.OpenWorkbook(sheet)) {
        return fail(sheet, app.LastError());
    }
    // Subjects go first because ReadSheetPupils takes their count.
    session.SetSubjects(ReadSheetSubjects(app));
    // The first callback always answers true; the second moves each graduate into the session.
    ReadSheetPupils(
        app, session.Subjects.size(), [] { return true; }, [&](TPupil&& p) { session.AddPupil(std::move(p)); });
    // Closed before the check and the export, which read only the session.
    app.QuitExcel();

    // What would print wrong: the whole answer of --check, warnings of an export.
    const QStringList problems = ReportLines(session, CheckSession(session));
    if (check) {
        for (const QString& line : problems) {
            out << line << '\n';
        }
        out.flush();
        // ExitProblems is status 3 in the usage text.
        return problems.isEmpty() ? ExitOk : ExitProblems;
    }
    for (const QString& line : problems) {
        err << "dudavavo: попередження: " << line << '\n';
    }
    err.flush();

    TPdfOptions options;
    options.WithBlank = withBlank;
    options.Correction = correction;
    options.SourceFile = sheet;
    // The indices 0..n-1 select every graduate, in session order.
    std::vector<int> all(session.Pupils.size());
    for (size_t i = 0; i < all.size(); ++i) {
        all[i] = int(i);
    }
    QString error;
    if (!ExportPdf(output, session, options, all, error)) {
        return fail(output, error);
    }
    out << "dudavavo: " << session.Pupils.size() << " supplement(s) written to " << Native(output) << '\n';
    out.flush();

    // A PDF made here is accounted for like one saved from the window; a journal that
    // cannot take it does not undo the PDF.
    TJournalRecord record;
    record.Kind = TPrintKind::Pdf;
    record.Outcome = TPrintOutcome::Saved;
    record.Trial = withBlank;
    record.PageCount = int(session.Pupils.size());
    record.PdfFile = QFileInfo(output).absoluteFilePath();
    record.SheetFile = QFileInfo(sheet).absoluteFilePath();
    record.LayoutFile = layout.BlankFileName;
    TPrintJournal journal;
    // The steps short-circuit, so the warning carries the error of the first step that failed, and
    // an empty data folder gets its own message. The exit status stays ExitOk either way.
    if (AppDataDir().isEmpty() || !journal.Open(AppDataDir(), error) || !journal.Add(record, error)) {
        err << "dudavavo: попередження: PDF не записано в журнал друку: "
            << (AppDataDir().isEmpty() ? QStringLiteral("не знайдено папки даних користувача") : error) << '\n';
    } else if (!journal.Notice().isEmpty()) {
        err << "dudavavo: " << journal.Notice() << '\n';
    }
    err.flush();
    return ExitOk;
}

} // namespace dudavavo

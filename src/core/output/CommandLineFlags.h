/*
 * The exact spellings of the command-line flags, kept as compile-time Latin-1 constants so that
 * arguments can be compared with them directly.
 */
#pragma once

#include <QLatin1String>

// The command line's flags, as scripts call them.
namespace dudavavo::CommandLineFlags {

// ExportPdf, Check, JournalExport and ToCsv each choose one kind of run, matching the four kinds
// in TCommandLineRun.
inline constexpr QLatin1String ExportPdf("--export-pdf");
inline constexpr QLatin1String Check("--check");
inline constexpr QLatin1String Layout("--layout");
inline constexpr QLatin1String SharedData("--shared-data");
inline constexpr QLatin1String WithBlank("--with-blank");
inline constexpr QLatin1String Correction("--correction");
inline constexpr QLatin1String JournalExport("--journal-export");
inline constexpr QLatin1String From("--from");
inline constexpr QLatin1String To("--to");
inline constexpr QLatin1String ToCsv("--to-csv");
inline constexpr QLatin1String Help("--help");
inline constexpr QLatin1String HelpShort("-h");
inline constexpr QLatin1String Version("--version");

} // namespace dudavavo::CommandLineFlags

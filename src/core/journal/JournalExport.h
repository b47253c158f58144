#pragma once

#include "core/journal/PrintJournal.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace dudavavo {

class TJournalModel;

enum class TJournalFormat {
    Csv, // UTF-8 with a BOM, RFC 4180: commas, quoted where needed, CRLF after every row
    Ods, // an OpenDocument spreadsheet: times as dates, counts as numbers
};

// The format a file's suffix asks for (".csv", ".ods", in any case); none for another.
std::optional<TJournalFormat> JournalFormatOf(const QString& path);

// The prints a filter takes, oldest first, into path, with the listing's
// headings and texts; written atomically, so a failure leaves the old file.
// error is a Ukrainian sentence naming the file; rows gets the prints written.
bool ExportJournal(TPrintJournal& journal, const TJournalFilter& filter, const QString& path, QString& error,
                   int* rows = nullptr);
// The rows of a model in its order, as the journal window shows them.
bool ExportJournalModel(TJournalModel& model, const QString& path, QString& error, int* rows = nullptr);

// The file's bytes; every row of the model is fetched first.
QByteArray JournalCsv(TJournalModel& model);
QByteArray JournalOds(TJournalModel& model, QString& error);

} // namespace dudavavo

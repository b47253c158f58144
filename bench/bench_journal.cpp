// The journal window's listing over a journal of 50,000 prints: opening it (the query and
// the first screenful a view shows), filtering it, ordering it, and the count of real prints.
// The journal is written once into a temporary folder at the start (a few seconds).
// Run:  build/bench/bench_journal
#include "core/journal/JournalModel.h"
#include "core/journal/PrintJournal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

using namespace dudavavo;

namespace {

// Prints is how many records FillJournal writes; ScreenRows is how many rows ReadScreen reads, as
// one screenful of a view.
constexpr int Prints = 50000;
constexpr int ScreenRows = 40;

// Set by main only after the journal is filled, before any benchmark runs; every benchmark reads
// through it.
TPrintJournal* g_journal = nullptr;

// Writes Prints records with fields picked from fixed pools; on the first failing Add or
// MarkSpoiled it prints the error and returns false.
bool FillJournal(TPrintJournal& journal)
{
    const QStringList surnames = {"Коваленко", "Шевченко", "Бойко",    "Ткаченко", "Кравченко",  "Коваль",
                                  "Олійник",   "Шевчук",   "Поліщук",  "Лисенко",  "Бондаренко", "Мельник",
                                  "Ґудзь",     "Їжакевич", "Савченко", "Руденко",  "Марченко",   "Мороз",
                                  "Петренко",  "Клименко", "Павленко", "Левченко", "Іваненко",   "Єрмак"};
    const QStringList names = {"Ірина",    "Андрій", "Олена",    "Олег", "Мар'яна", "Тарас",
                               "Оксана",   "Богдан", "Наталія",  "Юрій", "Ганна",   "Василь",
                               "Світлана", "Ігор",   "Катерина", "Євген"};
    const QStringList printers = {"HP_LaserJet_M404", "Canon_MF3010", "Brother_HL1110", "Epson_L3150",
                                  "Kyocera_P2040"};
    const QStringList series = {"ВА", "ВВ", "ДА", "ДБ", "КА"};
    // A fixed seed gives the same pick sequence on every run, so every run writes the same journal
    // and timings stay comparable.
    std::mt19937 random(20250630);
    // random() % size always gives an index within the list, since every pool here is non-empty.
    const auto pick = [&](const QStringList& list) { return list[int(random() % list.size())]; };
    // Turning synchronous writes off only speeds up this filling step; the journal's contents are
    // unchanged.
    QSqlQuery(journal.Database())
        .exec(QStringLiteral("PRAGMA synchronous = OFF")); // setting up, not measured
    const QDateTime start(QDate(2022, 6, 1), QTime(9, 0));
    QString error;
    for (int i = 0; i < Prints; ++i) {
        TJournalRecord r;
        // Three school years, with the time of day spread over the working hours.
        r.Time = start.addDays(i * 3 * 365 / Prints).addSecs(qint64(random() % (9 * 3600)));
        r.Printer = pick(printers);
        r.Graduate =
            pick(surnames) + QLatin1Char(' ') + pick(names) + QLatin1Char(' ') + pick(names) + "ович";
        r.Series = pick(series);
        // Zero-padded to six digits: 1234 becomes "001234".
        r.Number = QStringLiteral("%1").arg(random() % 1000000, 6, 10, QLatin1Char('0'));
        // Registration numbers cycle from 1 to 400: i = 399 gives 400 and i = 400 gives 1.
        r.RegNumber = QString::number(i % 400 + 1);
        // Thirty consecutive prints share one sheet file: i from 0 to 29 gives group 0.
        r.SheetFile = QStringLiteral("/home/school/Відомості/група %1.xlsx").arg(i / 30);
        r.LayoutFile = QStringLiteral("/home/school/Макети/бланк.blf");
        // Out of 100: rolls 0–2 are PDF saves, 3–7 trial prints, 8 refused, and 9 stopped. Rolls
        // 10–11 are later marked spoiled, and the rest keep the record's default kind and outcome.
        const unsigned roll = random() % 100;
        if (roll < 3) {
            r.Kind = TPrintKind::Pdf;
            r.Outcome = TPrintOutcome::Saved;
            r.Printer.clear();
            r.PageCount = 30;
            r.PdfFile = QStringLiteral("/home/school/додатки %1.pdf").arg(i);
        } else if (roll < 8) {
            r.Trial = true;
        } else if (roll < 9) {
            r.Outcome = TPrintOutcome::Refused;
            r.Error = QStringLiteral("client-error-not-possible");
        } else if (roll < 10) {
            r.Outcome = TPrintOutcome::Stopped;
        }
        qint64 id = 0;
        if (!journal.Add(r, error, &id)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        // Marking needs the id that Add returned, so it can only follow a successful Add.
        if (roll >= 10 && roll < 12 && !journal.MarkSpoiled(id, true, QStringLiteral("зім'ято"), error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

// What a view asks for to paint its first screen.
void ReadScreen(const TJournalModel& model, benchmark::State& state)
{
    // The min keeps the reads within the model when a filter leaves fewer rows than a screen.
    const int rows = std::min(ScreenRows, model.rowCount());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < JournalColumnCount; ++c) {
            benchmark::DoNotOptimize(model.data(model.index(r, c)));
        }
        // Besides every column's display data, each row's duplicate role is asked for on column 0.
        benchmark::DoNotOptimize(model.data(model.index(r, 0), TJournalModel::DuplicateRole));
    }
    // Reports the model's row count after the screen has been read.
    state.counters["rows fetched"] = double(model.rowCount());
}

// At every start of the program: the file checked (quick_check) and made ready.
void BM_OpenJournal(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh journal is opened each iteration on the folder of the filled file, so the
        // measured time includes opening a 50,000-record file and, at the end of the iteration,
        // the object's destruction.
        TPrintJournal journal;
        QString error;
        if (!journal.Open(QFileInfo(g_journal->FilePath()).absolutePath(), error)) {
            state.SkipWithError("cannot open the journal");
            return;
        }
    }
}
BENCHMARK(BM_OpenJournal)->Unit(benchmark::kMillisecond);

void BM_OpenListing(benchmark::State& state)
{
    for (auto _ : state) {
        // The model is built inside the loop, so its first query is part of the measured time.
        TJournalModel model(*g_journal);
        ReadScreen(model, state);
    }
}
BENCHMARK(BM_OpenListing)->Unit(benchmark::kMillisecond);

void Filtered(benchmark::State& state, const TJournalFilter& filter)
{
    // The model is built once; only SetFilter and the screen read are timed.
    TJournalModel model(*g_journal);
    for (auto _ : state) {
        model.SetFilter(filter);
        ReadScreen(model, state);
    }
}

void BM_FilterByName(benchmark::State& state)
{
    TJournalFilter f;
    // The letter case of this query differs from the stored surname and given name it resembles.
    f.Graduate = QStringLiteral("ґУДЗЬ мар'");
    Filtered(state, f);
}
BENCHMARK(BM_FilterByName)->Unit(benchmark::kMillisecond);

void BM_FilterByNameNoneFound(benchmark::State& state)
{
    TJournalFilter f;
    // Not a name in the pools, so no row matches and ReadScreen reads nothing.
    f.Graduate = QStringLiteral("Нікого такого");
    Filtered(state, f);
}
BENCHMARK(BM_FilterByNameNoneFound)->Unit(benchmark::kMillisecond);

void BM_FilterByDateRange(benchmark::State& state)
{
    TJournalFilter f;
    // The records span about 1,095 days from the start date, so this month lies inside them.
    f.From = QDate(2024, 6, 1);
    f.To = QDate(2024, 6, 30);
    Filtered(state, f);
}
BENCHMARK(BM_FilterByDateRange)->Unit(benchmark::kMillisecond);

void BM_FilterBySeriesNumber(benchmark::State& state)
{
    TJournalFilter f;
    // Lower-case series letters, while the stored series are upper case.
    f.SeriesNumber = QStringLiteral("ва 1234");
    Filtered(state, f);
}
BENCHMARK(BM_FilterBySeriesNumber)->Unit(benchmark::kMillisecond);

void BM_SortByGraduate(benchmark::State& state)
{
    TJournalModel model(*g_journal);
    for (auto _ : state) {
        // The same model is sorted again on each iteration, so iterations after the first re-sort
        // rows already in order.
        model.sort(int(TJournalColumn::Graduate), Qt::AscendingOrder);
        ReadScreen(model, state);
    }
}
BENCHMARK(BM_SortByGraduate)->Unit(benchmark::kMillisecond);

// No index: every row is ordered first.
void BM_SortByMark(benchmark::State& state)
{
    TJournalModel model(*g_journal);
    for (auto _ : state) {
        model.sort(int(TJournalColumn::Mark), Qt::DescendingOrder);
        ReadScreen(model, state);
    }
}
BENCHMARK(BM_SortByMark)->Unit(benchmark::kMillisecond);

void BM_TotalsAll(benchmark::State& state)
{
    for (auto _ : state) {
        // An empty filter counts over every record.
        benchmark::DoNotOptimize(g_journal->Totals({}));
    }
}
BENCHMARK(BM_TotalsAll)->Unit(benchmark::kMillisecond);

void BM_TotalsOfAMonth(benchmark::State& state)
{
    TJournalFilter f;
    f.From = QDate(2024, 6, 1);
    f.To = QDate(2024, 6, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_journal->Totals(f));
    }
}
BENCHMARK(BM_TotalsOfAMonth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared before the journal, so the journal is destroyed first and the temporary folder is
    // removed after it.
    QTemporaryDir dir;
    TPrintJournal journal;
    QString error;
    // Filling runs only if the folder is valid and the journal opened. When FillJournal fails,
    // error stays empty, because it prints its own message.
    if (!dir.isValid() || !journal.Open(dir.path(), error) || !FillJournal(journal)) {
        std::fprintf(stderr, "cannot make the journal: %s\n", qPrintable(error));
        return 1;
    }
    g_journal = &journal;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

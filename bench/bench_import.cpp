// Opening and importing evaluation sheets: 30 x 20 and 10,000 rows, in each format; the check
// before printing over 10,000 graduates.
// Make the sheets first:  /usr/bin/python3 bench/make_bench_sheets.py build/bench-data
// Run:  build/bench/bench_import [--benchmark_filter=...]   (DUDAVAVO_BENCH_DATA overrides the folder)
#include "ui/data/ImportController.h"
#include "ui/shell/MainF.h"
#include "core/check/Preflight.h"
#include "core/data/Session.h"
#include "core/import/EvaluationSheet.h"
#include "core/import/ExcelApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>

#include <benchmark/benchmark.h>
#include <cstdio>

using namespace dudavavo;

namespace {

QString DataDir()
{
    const QString dir = qEnvironmentVariable("DUDAVAVO_BENCH_DATA");
    return dir.isEmpty() ? QStringLiteral(DUDAVAVO_BENCH_DATA) : dir;
}

QString Sheet(const benchmark::State& state, const char* size)
{
    static const char* formats[] = {"xls", "xlsx", "ods"};
    return DataDir() +
           QStringLiteral("/%1.%2").arg(QLatin1String(size), QLatin1String(formats[state.range(0)]));
}

// The reader alone: the file read and every cell the import asks for.
void OpenAndRead(benchmark::State& state, const char* size)
{
    const QString path = Sheet(state, size);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("bench sheets missing: run bench/make_bench_sheets.py");
        return;
    }
    for (auto _ : state) {
        TExcelApp app;
        app.StartExcel();
        if (!app.OpenWorkbook(path)) {
            state.SkipWithError(qPrintable(app.LastError()));
            return;
        }
        int rows = 0;
        for (int r = 3; !CellValueToText(app.ReadCell(2, r)).isEmpty(); ++r) {
            for (int c = 1; c <= 25; ++c) {
                benchmark::DoNotOptimize(CellValueToText(app.ReadCell(c, r)));
            }
            ++rows;
        }
        app.QuitExcel();
        state.counters["rows"] = rows;
    }
}

// The whole import of the window: wait panel, list, events processed per row.
void ImportInWindow(benchmark::State& state, const char* size)
{
    const QString path = Sheet(state, size);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("bench sheets missing: run bench/make_bench_sheets.py");
        return;
    }
    TMainF mainF;
    mainF.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        mainF.Import->ImportSheet(path);
    }
    state.counters["rows"] = mainF.lbPupils->count();
}

// The check before printing over a whole imported sheet: what the window runs after an import.
void BM_CheckLarge(benchmark::State& state)
{
    const QString path = Sheet(state, "large");
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("bench sheets missing: run bench/make_bench_sheets.py");
        return;
    }
    TSession session;
    TExcelApp app;
    app.StartExcel();
    if (!app.OpenWorkbook(path)) {
        state.SkipWithError(qPrintable(app.LastError()));
        return;
    }
    session.SetSubjects(ReadSheetSubjects(app));
    ReadSheetPupils(
        app, session.Subjects.size(), [] { return true; }, [&](TPupil&& p) { session.AddPupil(std::move(p)); });
    session.BlankLayout.ApplySettings();
    int marked = 0;
    for (auto _ : state) {
        marked = CheckSession(session).PupilsWithProblems();
    }
    state.counters["rows"] = double(session.Pupils.size());
    state.counters["marked"] = marked;
}
BENCHMARK(BM_CheckLarge)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenSmall(benchmark::State& s)
{
    OpenAndRead(s, "small");
}
void BM_OpenLarge(benchmark::State& s)
{
    OpenAndRead(s, "large");
}
void BM_ImportSmall(benchmark::State& s)
{
    ImportInWindow(s, "small");
}
void BM_ImportLarge(benchmark::State& s)
{
    ImportInWindow(s, "large");
}

// Argument: 0 = .xls, 1 = .xlsx, 2 = .ods
BENCHMARK(BM_OpenSmall)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLarge)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSmall)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLarge)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

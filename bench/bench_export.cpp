// The command-line PDF export of a 1,000-graduate sheet (one page each).
// Make the sheet first:  /usr/bin/python3 bench/make_bench_sheets.py build/bench-data
// Run:  build/bench/bench_export
#include "core/output/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

using namespace dudavavo;

namespace {

// Plain, and with the blank imitation under the data (arg 1).
void BM_ExportThousand(benchmark::State& state)
{
    QString dir = qEnvironmentVariable("DUDAVAVO_BENCH_DATA");
    if (dir.isEmpty()) {
        dir = QStringLiteral(DUDAVAVO_BENCH_DATA);
    }
    const QString sheet = dir + QStringLiteral("/thousand.xlsx");
    if (!QFileInfo::exists(sheet)) {
        state.SkipWithError("bench sheet missing: run bench/make_bench_sheets.py");
        return;
    }
    QTemporaryDir out;
    QString devNull;
    QTextStream sink(&devNull);
    QStringList args{QStringLiteral("--export-pdf"), out.filePath("all.pdf"), sheet};
    if (state.range(0) != 0) {
        args << QStringLiteral("--with-blank");
    }
    for (auto _ : state) {
        const int code = RunCommandLine(args, sink, sink);
        if (code != 0) {
            state.SkipWithError("export failed");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out.filePath("all.pdf")).size());
}
BENCHMARK(BM_ExportThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each export is recorded in the print journal: the benchmark's go to a test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

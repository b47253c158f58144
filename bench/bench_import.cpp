// Opening and importing evaluation sheets of 30, 1,000 and 10,000 graduates by 20 subjects, in
// each format; the check before printing over 10,000 graduates. Beside each reader, the floor
// it is measured against, in the same run: for .xlsx and .ods the sheet's XML parts inflated
// with libzip alone, a bare expat pass over the same XML, and both together; for .xls the
// file's bytes read and the records of its workbook stream walked.
// Make the sheets first:  /usr/bin/python3 bench/make_bench_sheets.py build/bench-data
// Run:  build/bench/bench_import [--benchmark_filter=...]   (DUDAVAVO_BENCH_DATA overrides the folder)
#include "core/check/Preflight.h"
#include "core/data/Session.h"
#include "core/import/CfbFile.h"
#include "core/import/EvaluationSheet.h"
#include "core/import/ExcelApp.h"
#include "ui/data/ImportController.h"
#include "ui/shell/MainF.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <expat.h>
#include <vector>
#include <zip.h>

using namespace dudavavo;

namespace {

QString DataDir()
{
    const QString dir = qEnvironmentVariable("DUDAVAVO_BENCH_DATA");
    return dir.isEmpty() ? QStringLiteral(DUDAVAVO_BENCH_DATA) : dir;
}

const char* const Formats[] = {"xls", "xlsx", "ods"};

QString Sheet(const benchmark::State& state, const char* size)
{
    return DataDir() +
           QStringLiteral("/%1.%2").arg(QLatin1String(size), QLatin1String(Formats[state.range(0)]));
}

// The sizes by the second argument of the floors: 0 = 30 rows, 1 = 1,000, 2 = 10,000.
const char* SizeName(int64_t size)
{
    static const char* const names[] = {"small", "thousand", "large"};
    return names[size];
}

// The XML parts a reader of the format scans: a worksheet and its shared strings, or content.xml.
std::vector<std::string> SheetParts(zip_t* archive, bool xlsx)
{
    std::vector<std::string> parts;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const std::string name = zip_get_name(archive, zip_uint64_t(i), 0);
        const bool wanted =
            xlsx ? (name.rfind("xl/worksheets/sheet", 0) == 0 || name == "xl/sharedStrings.xml")
                 : name == "content.xml";
        if (wanted) {
            parts.push_back(name);
        }
    }
    return parts;
}

// Inflates every part, handing each block on; the bytes inflated.
template <typename Sink>
qint64 InflateParts(const QString& path, bool xlsx, Sink&& sink)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        return -1;
    }
    qint64 total = 0;
    std::vector<char> block(128 * 1024);
    for (const std::string& part : SheetParts(archive, xlsx)) {
        zip_file_t* file = zip_fopen(archive, part.c_str(), 0);
        zip_int64_t n;
        while (file && (n = zip_fread(file, block.data(), block.size())) > 0) {
            sink(block.data(), int(n), false);
            total += n;
        }
        sink(block.data(), 0, true);
        if (file) {
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    return total;
}

bool HaveSheet(benchmark::State& state, const QString& path)
{
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("bench sheets missing: run bench/make_bench_sheets.py");
        return false;
    }
    return true;
}

// Floor of .xlsx and .ods: the parts inflated, nothing more. Arguments: format (1, 2), size.
void BM_FloorInflate(benchmark::State& state)
{
    const QString path = DataDir() + QStringLiteral("/%1.%2").arg(QLatin1String(SizeName(state.range(1))),
                                                                  QLatin1String(Formats[state.range(0)]));
    if (!HaveSheet(state, path)) {
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = InflateParts(path, state.range(0) == 1, [](const char*, int, bool) {});
    }
    state.counters["xml_bytes"] = double(bytes);
}

// Floor of .xlsx and .ods: a bare expat pass (no handlers, no namespaces) over the same XML,
// inflated once beforehand.
void BM_FloorExpat(benchmark::State& state)
{
    const QString path = DataDir() + QStringLiteral("/%1.%2").arg(QLatin1String(SizeName(state.range(1))),
                                                                  QLatin1String(Formats[state.range(0)]));
    if (!HaveSheet(state, path)) {
        return;
    }
    std::vector<std::string> parts(1);
    InflateParts(path, state.range(0) == 1, [&](const char* data, int n, bool end) {
        parts.back().append(data, size_t(n));
        if (end) {
            parts.emplace_back();
        }
    });
    for (auto _ : state) {
        for (const std::string& xml : parts) {
            if (xml.empty()) {
                continue;
            }
            XML_Parser parser = XML_ParserCreate(nullptr);
            if (XML_Parse(parser, xml.data(), int(xml.size()), 1) != XML_STATUS_OK) {
                state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
            }
            XML_ParserFree(parser);
        }
    }
}

// Floor of .xlsx and .ods as a reader meets it: the parts inflated and passed through expat block by block.
void BM_FloorInflateExpat(benchmark::State& state)
{
    const QString path = DataDir() + QStringLiteral("/%1.%2").arg(QLatin1String(SizeName(state.range(1))),
                                                                  QLatin1String(Formats[state.range(0)]));
    if (!HaveSheet(state, path)) {
        return;
    }
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        InflateParts(path, state.range(0) == 1, [&](const char* data, int n, bool end) {
            if (XML_Parse(parser, data, n, end) != XML_STATUS_OK) {
                state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
            }
            if (end) {
                XML_ParserReset(parser, nullptr);
            }
        });
        XML_ParserFree(parser);
    }
}

// Floor of .xls: the file's bytes read, its compound file opened, the workbook stream taken
// out and its records walked.
void BM_FloorBiff(benchmark::State& state)
{
    const QString path = DataDir() + QStringLiteral("/%1.xls").arg(QLatin1String(SizeName(state.range(1))));
    if (!HaveSheet(state, path)) {
        return;
    }
    qint64 records = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        TCfbFile cfb;
        if (!cfb.Open(file.readAll())) {
            state.SkipWithError("not a compound file");
            return;
        }
        const QByteArray stream = cfb.ReadStream(QStringLiteral("Workbook"));
        records = 0;
        for (qsizetype at = 0; at + 4 <= stream.size(); ++records) {
            at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
        }
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = double(records);
}

// Arguments: format (0 = .xls, 1 = .xlsx, 2 = .ods), size (0 = 30, 1 = 1,000, 2 = 10,000 rows).
BENCHMARK(BM_FloorBiff)->Args({0, 0})->Args({0, 1})->Args({0, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorInflate)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorExpat)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorInflateExpat)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The reader alone: the file read into the cell store and, when askCells, every cell the import asks for.
void OpenAndRead(benchmark::State& state, const QString& path, bool askCells)
{
    if (!HaveSheet(state, path)) {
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
        for (int r = 3; askCells && !CellValueToText(app.ReadCell(2, r)).isEmpty(); ++r) {
            for (int c = 1; c <= 25; ++c) {
                benchmark::DoNotOptimize(CellValueToText(app.ReadCell(c, r)));
            }
            ++rows;
        }
        app.QuitExcel();
        if (askCells) {
            state.counters["rows"] = rows;
        }
    }
}

void OpenAndRead(benchmark::State& state, const char* size)
{
    OpenAndRead(state, Sheet(state, size), true);
}

// The reader beside its floor, no cell asked for. Arguments: format, size as for the floors.
void BM_Read(benchmark::State& state)
{
    OpenAndRead(state, Sheet(state, SizeName(state.range(1))), false);
}
BENCHMARK(BM_Read)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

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
        app, session.Subjects.size(), [] { return true; },
        [&](TPupil&& p) { session.AddPupil(std::move(p)); });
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
void BM_OpenThousand(benchmark::State& s)
{
    OpenAndRead(s, "thousand");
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
BENCHMARK(BM_OpenThousand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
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

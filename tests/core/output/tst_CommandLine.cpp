// The command line as scripts use it: answers that need no application object, and
// --to-csv, the cells of a sheet exactly as the import reads them.
#include "core/import/ExcelApp.h"
#include "core/output/CommandLine.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// The program with no display, a platform that does not exist, and Qt telling on
// standard error of every plugin it loads: a window-system object would show there.
TRun RunWithoutDisplay(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir::tempPath() + QStringLiteral("/dudavavo-cli-test-data"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DUDAVAVO_EXE), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// RFC 4180, strictly: false on a stray quote or a line without its CRLF.
bool ParseCsv(const QString& text, QList<QStringList>& rows)
{
    QStringList row;
    QString field;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    return false;
                }
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r')) {
                if (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\n')) {
                    return false;
                }
                field += text[i++];
            }
        }
        row << field;
        field.clear();
        if (i < text.size() && text[i] == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (text.mid(i, 2) != QLatin1String("\r\n")) {
            return false;
        }
        i += 2;
        rows << row;
        row.clear();
    }
    return true;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Help, version and wrong usage are answered before anything of a window system.
    void answeredWithoutAnApplication_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("start"); // of standard output, or of standard error when it fails
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Dudavavo 3.1.0.0\n";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: dudavavo --export-pdf";
        QTest::newRow("short help") << QStringList{"-h"} << 0 << "Usage: dudavavo --export-pdf";
        QTest::newRow("unknown option") << QStringList{"--print-all"} << 2 << "dudavavo: unknown option --print-all";
        QTest::newRow("to-csv with an export") << QStringList{"--to-csv", "a.xls", "--export-pdf", "b.pdf"} << 2
                                               << "dudavavo: --to-csv is a run of its own";
        QTest::newRow("to-csv without a sheet") << QStringList{"--to-csv"} << 2
                                                << "dudavavo: --to-csv needs an evaluation sheet";
    }
    void answeredWithoutAnApplication()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, start);
        const TRun run = RunWithoutDisplay(args);
        QCOMPARE(run.code, code);
        QVERIFY2((code == 0 ? run.out : run.err).startsWith(start), qPrintable(run.out + run.err));
        if (code == 0) {
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // no plugin was loaded
        }
    }

    // Every cell the import reads, in its text, as many rows as the last used one and
    // every row as wide as the widest; a text with a comma, quote or line break quoted.
    void toCsvGivesTheImportsCells_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char* name : {"group.xls", "group.xlsx", "group.ods", "formulas.xls", "formulas.xlsx",
                                 "formulas.ods", "marks33.xlsx", "no-star.ods"}) {
            QTest::newRow(name) << FixturePath(QString::fromLatin1(name));
        }
        QTest::newRow("example sheet") << ExampleSheet();
    }
    void toCsvGivesTheImportsCells()
    {
        QFETCH(QString, sheet);
        const TRun run = RunWithoutDisplay({"--to-csv", sheet});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // not even a platform plugin
        QList<QStringList> rows;
        QVERIFY(ParseCsv(run.out, rows));

        TExcelApp app;
        app.StartExcel();
        QVERIFY2(app.OpenWorkbook(sheet), qPrintable(app.LastError()));
        int lastRow = 0;
        int width = 0;
        for (int row = 1; row <= TImportLimits::MaxReadRows; ++row) {
            if (app.LastUsedColumn(row) > 0) {
                lastRow = row;
                width = std::max(width, app.LastUsedColumn(row));
            }
        }
        QVERIFY(lastRow > 0);
        QCOMPARE(rows.size(), lastRow);
        for (int row = 1; row <= lastRow; ++row) {
            QCOMPARE(rows[row - 1].size(), width);
            for (int column = 1; column <= width; ++column) {
                QCOMPARE(rows[row - 1][column - 1], CellValueToText(app.ReadCell(column, row)));
            }
        }
    }

    // A sheet that cannot be read fails as the export does, with the reason and nothing written.
    void toCsvOfABadSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/відомість.xls") << QStringLiteral("файл не знайдено");
        QTest::newRow("bomb") << FixturePath("bomb.xlsx") << QString();
        QTest::newRow("a folder") << QDir::tempPath() << QStringLiteral("це папка");
        QTest::newRow("no evaluation sheet") << FixturePath("many-subjects.ods") << QStringLiteral("понад 300 предметів");
    }
    void toCsvOfABadSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, reason);
        const TRun run = RunWithoutDisplay({"--to-csv", sheet});
        QCOMPARE(run.code, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith(QStringLiteral("dudavavo: ") + QDir::toNativeSeparators(sheet) + ": "),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"

#include "core/data/Pupil.h"
#include "core/import/CfbFile.h"
#include "core/import/EvaluationSheet.h"
#include "core/import/ExcelApp.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

// The template the school fills in and the example sheet, as committed: read
// back with the program's own reader, and their Excel records read here for
// what the reader does not need (drop-down lists, frozen rows, page setup, formats).

using namespace dudavavo;

namespace {

const QString SheetName = QStringLiteral("Відомість");
const QStringList Headings = {"Реєстр. №", "Прізвище, ім'я, по батькові", "Стать", "Серія", "Номер"};
const QStringList Subjects = {"Українська мова",
                              "Зарубіжна література",
                              "Історія України",
                              "Математика",
                              "Інформатика",
                              "Фізика*і астрономія",
                              "Охорона праці",
                              "Основи галузевої економіки",
                              "Фізична культура",
                              "Матеріалознавство",
                              "Технологія*приготування їжі",
                              "Виробниче навчання",
                              "Виробнича практика"};
// Columns, 0-based as the records count them.
constexpr int StarColumn = 5 + 13;
constexpr int GenderColumn = 2;
constexpr int FirstMarkColumn = 5;

QString Resource(const QString& name)
{
    return QStringLiteral(DUDAVAVO_RESOURCES "/") + name;
}

void AddFiles()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("template") << Resource(QStringLiteral("Шаблон вiдомостi.xlt"));
    QTest::newRow("example") << Resource(QStringLiteral("Приклад відомості.xls"));
}

quint16 U16(const QByteArray& d, qsizetype at)
{
    return at + 2 <= d.size() ? qFromLittleEndian<quint16>(d.constData() + at) : 0;
}

quint32 U32(const QByteArray& d, qsizetype at)
{
    return at + 4 <= d.size() ? qFromLittleEndian<quint32>(d.constData() + at) : 0;
}

// A BIFF8 string whose length field (1 or 2 bytes) starts at `at`; `at` moves past it.
QString BiffString(const QByteArray& d, qsizetype& at, int lengthBytes)
{
    const int count = lengthBytes == 1 ? quint8(d.at(at)) : U16(d, at);
    const bool wide = d.at(at + lengthBytes) & 1;
    at += lengthBytes + 1;
    QString s;
    for (int i = 0; i < count; ++i) {
        s += wide ? QChar(U16(d, at + 2 * i)) : QChar(quint8(d.at(at + i)));
    }
    at += count * (wide ? 2 : 1);
    return s;
}

struct TRecord {
    quint16 Type;
    QByteArray Data;
};

// The workbook's global records and those of the sheet named SheetName.
struct TBook {
    QList<TRecord> Globals;
    QList<TRecord> Sheet;

    QList<QByteArray> Sheets(quint16 type) const { return Of(Sheet, type); }
    QList<QByteArray> Global(quint16 type) const { return Of(Globals, type); }

    // The number format of an XF (cell format) by its index: FORMAT's text or a built-in's number.
    QString FormatOfXf(int xf) const
    {
        const QList<QByteArray> xfs = Global(0x00E0);
        if (xf < 0 || xf >= xfs.size()) {
            return QStringLiteral("no XF %1").arg(xf);
        }
        const quint16 ifmt = U16(xfs[xf], 2);
        for (const QByteArray& f : Global(0x041E)) {
            qsizetype at = 2;
            if (U16(f, 0) == ifmt) {
                return BiffString(f, at, 2);
            }
        }
        return ifmt == 49 ? QStringLiteral("@") : QStringLiteral("built-in %1").arg(ifmt);
    }

private:
    static QList<QByteArray> Of(const QList<TRecord>& records, quint16 type)
    {
        QList<QByteArray> out;
        for (const TRecord& r : records) {
            if (r.Type == type) {
                out << r.Data;
            }
        }
        return out;
    }
};

// Reads the Workbook stream the way XlsReader finds it; an empty book when it cannot.
TBook ReadBook(const QString& path)
{
    QFile file(path);
    TCfbFile cfb;
    if (!file.open(QIODevice::ReadOnly) || !cfb.Open(file.readAll())) {
        return {};
    }
    const QByteArray stream = cfb.ReadStream(QStringLiteral("Workbook"));
    auto records = [&](qsizetype at) {
        QList<TRecord> out;
        while (at + 4 <= stream.size()) {
            const quint16 type = U16(stream, at);
            const quint16 size = U16(stream, at + 2);
            out.append({type, stream.mid(at + 4, size)});
            at += 4 + size;
            if (type == 0x000A) { // EOF
                break;
            }
        }
        return out;
    };
    TBook book;
    book.Globals = records(0);
    for (const QByteArray& bound : book.Global(0x0085)) {
        qsizetype at = 6;
        if (BiffString(bound, at, 1) == SheetName) {
            book.Sheet = records(U32(bound, 0));
        }
    }
    return book;
}

} // namespace

class TestTemplate : public QObject {
    Q_OBJECT
private slots:
    // What the import reads stays where it was.
    void readsAsAnEvaluationSheet_data() { AddFiles(); }
    void readsAsAnEvaluationSheet()
    {
        QFETCH(QString, file);
        TExcelApp app;
        QVERIFY(app.StartExcel());
        QVERIFY2(app.OpenWorkbook(file), qPrintable(app.LastError()));
        QVERIFY(!ReadBook(file).Sheet.isEmpty()); // the sheet keeps its name
        QVERIFY(CellValueToText(app.ReadCell(1, 1)).startsWith(QStringLiteral("Оціночна відомість")));
        for (int c = 1; c <= Headings.size(); ++c) {
            QCOMPARE(CellValueToText(app.ReadCell(c, 2)), Headings[c - 1]);
        }
        QCOMPARE(ReadSheetSubjects(app), Subjects);
        QCOMPARE(CellValueToText(app.ReadCell(StarColumn + 1, 2)), QStringLiteral("*"));
    }

    void numbersKeepTheirZeros_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("registration number") << 1 << 3 << "0001";
        QTest::newRow("number") << 5 << 14 << "001234";
    }
    void numbersKeepTheirZeros()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, text);
        TExcelApp app;
        QVERIFY(app.StartExcel());
        QVERIFY(app.OpenWorkbook(Resource(QStringLiteral("Приклад відомості.xls"))));
        const TCellValue cell = app.ReadCell(column, row);
        QCOMPARE(cell.CellKind, TCellValue::Kind::Text);
        QCOMPARE(cell.Text, text);
    }

    // Registration number, series and number take what is typed as text: "00012345" stays so.
    void textColumns_data() { AddFiles(); }
    void textColumns()
    {
        QFETCH(QString, file);
        const TBook book = ReadBook(file);
        for (const int column : {0, 3, 4}) {
            int found = 0;
            for (const QByteArray& info : book.Sheets(0x007D)) { // COLINFO
                if (U16(info, 0) <= column && column <= U16(info, 2)) {
                    QCOMPARE(book.FormatOfXf(U16(info, 6)), QStringLiteral("@"));
                    ++found;
                }
            }
            QCOMPARE(found, 1);
            // The cells already there have it too (LABELSST, LABEL, NUMBER, RK, BLANK).
            for (const TRecord& r : book.Sheet) {
                if (QList<quint16>{0x00FD, 0x0204, 0x0203, 0x027E, 0x0201}.contains(r.Type) &&
                    U16(r.Data, 2) == column) {
                    QCOMPARE(book.FormatOfXf(U16(r.Data, 4)), QStringLiteral("@"));
                }
            }
        }
    }

    // The instruction in A1 spans the headings, on a row tall enough for its lines.
    void instructionAcrossTheHeadings_data() { AddFiles(); }
    void instructionAcrossTheHeadings()
    {
        QFETCH(QString, file);
        const TBook book = ReadBook(file);
        const QList<QByteArray> merged = book.Sheets(0x00E5); // MERGEDCELLS
        QCOMPARE(merged.size(), 1);
        QCOMPARE(U16(merged[0], 0), 1);
        QCOMPARE(U16(merged[0], 2), 0); // row 1
        QCOMPARE(U16(merged[0], 4), 0);
        QCOMPARE(U16(merged[0], 6), 0); // A to the "*" column
        QCOMPARE(U16(merged[0], 8), StarColumn);
        TExcelApp app;
        QVERIFY(app.StartExcel() && app.OpenWorkbook(file));
        const int lines = int(CellValueToText(app.ReadCell(1, 1)).count(QChar('\n'))) + 1;
        bool seen = false;
        for (const QByteArray& row : book.Sheets(0x0208)) { // ROW
            if (U16(row, 0) == 0) {
                seen = true;
                QVERIFY(U16(row, 12) & 0x40);  // a height of its own
                const int twips = U16(row, 6); // 12 pt a line at least
                QVERIFY2(twips >= lines * 240, qPrintable(QString::number(twips)));
            }
        }
        QVERIFY(seen);
    }

    void headingsStayInView_data() { AddFiles(); }
    void headingsStayInView()
    {
        QFETCH(QString, file);
        const TBook book = ReadBook(file);
        const QList<QByteArray> window = book.Sheets(0x023E); // WINDOW2
        QCOMPARE(window.size(), 1);
        QVERIFY(U16(window[0], 0) & 0x0008); // frozen
        const QList<QByteArray> pane = book.Sheets(0x0041);
        QCOMPARE(pane.size(), 1);
        QCOMPARE(U16(pane[0], 0), 0); // no column frozen
        QCOMPARE(U16(pane[0], 2), 2); // rows 1-2
        QCOMPARE(U16(pane[0], 4), 2); // scrolling starts at row 3
    }

    void printsLandscapeOnePageWide_data() { AddFiles(); }
    void printsLandscapeOnePageWide()
    {
        QFETCH(QString, file);
        const TBook book = ReadBook(file);
        const QList<QByteArray> setup = book.Sheets(0x00A1);
        QCOMPARE(setup.size(), 1);
        const quint16 flags = U16(setup[0], 10);
        QVERIFY(!(flags & 0x0004));    // the settings hold
        QVERIFY(!(flags & 0x0002));    // landscape
        QCOMPARE(U16(setup[0], 6), 1); // pages wide
        QCOMPARE(U16(setup[0], 8), 0); // pages down: as many as needed
        const QList<QByteArray> wsbool = book.Sheets(0x0081);
        QCOMPARE(wsbool.size(), 1);
        QVERIFY(U16(wsbool[0], 0) & 0x0100); // fit to pages, not a fixed scale
    }

    // Gender and marks offer a drop-down list and refuse anything else in words.
    void dropDownLists_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("phrases");
        QStringList markWords, months;
        FillDictionaries(markWords, months);
        QStringList marks, quoted = {"від 1 до 12"};
        for (const QString& entry : markWords) {
            marks << entry.section('=', 0, 0);
            if (marks.size() > 12) {
                quoted << QStringLiteral("«%1»").arg(marks.last());
            }
        }
        const QStringList genders = {"ч", "ж"};
        const QStringList quotedGenders = {"«ч»", "«ж»"};
        for (const auto& [name, file] :
             {std::pair{"template", "Шаблон вiдомостi.xlt"}, std::pair{"example", "Приклад відомості.xls"}}) {
            const QString path = Resource(QString::fromUtf8(file));
            QTest::addRow("%s gender", name)
                << path << GenderColumn << GenderColumn << genders << quotedGenders;
            // Room for subjects added by inserting columns: F..AZ.
            QTest::addRow("%s marks", name) << path << FirstMarkColumn << 51 << marks << quoted;
        }
    }
    void dropDownLists()
    {
        QFETCH(QString, file);
        QFETCH(int, firstColumn);
        QFETCH(int, lastColumn);
        QFETCH(QStringList, items);
        QFETCH(QStringList, phrases);
        const TBook book = ReadBook(file);
        const QList<QByteArray> dval = book.Sheets(0x01B2);
        QCOMPARE(dval.size(), 1);
        QCOMPARE(U32(dval[0], 14), 2u); // two rules follow
        int found = 0;
        for (const QByteArray& dv : book.Sheets(0x01BE)) {
            const quint32 flags = U32(dv, 0);
            qsizetype at = 4;
            QString texts[4]; // input title, error title, input text, error text
            for (QString& t : texts) {
                t = BiffString(dv, at, 2);
            }
            const quint16 size = U16(dv, at);
            const QByteArray formula = dv.mid(at + 4, size);
            at += 4 + size;
            at += 4 + U16(dv, at); // the second formula
            if (U16(dv, at) != 1 || U16(dv, at + 6) != firstColumn) {
                continue;
            }
            ++found;
            QCOMPARE(U16(dv, at + 2), 2);   // from row 3
            QCOMPARE(U16(dv, at + 4), 499); // to row 500
            QCOMPARE(U16(dv, at + 8), lastColumn);
            QCOMPARE(flags & 0xF, 3u);        // a list
            QVERIFY(flags & 0x80);            // given in the rule itself
            QVERIFY(!(flags & 0x200));        // shown as a drop-down
            QCOMPARE((flags >> 4) & 0x7, 0u); // "stop": the value is refused
            QVERIFY(flags & 0x80000);         // with the error text
            QVERIFY(!texts[1].isEmpty());
            for (const QString& phrase : phrases) {
                QVERIFY2(texts[3].contains(phrase), qPrintable(texts[3] + " lacks " + phrase));
            }
            // One string token: the items between NULs.
            QCOMPARE(quint8(formula.at(0)), 0x17);
            qsizetype f = 1;
            QCOMPARE(BiffString(formula, f, 1).split(QChar(0)), items);
        }
        QCOMPARE(found, 1);
    }
};

QTEST_GUILESS_MAIN(TestTemplate)
#include "tst_Template.moc"

/*
 * Tests TDrawState's millimetre-to-device scaling for screen preview and printer, and where its
 * text, line and erase helpers put their output. Most checks render into a white RGB32 image. The
 * painter's brush fills each text cell, so the pure-red area gives the cell's exact pixel box.
 * Other tests check that erasing happens only in preview, that no helper changes the painter's
 * font, pen or brush, and that text drawn through a TTextCache is pixel-identical to direct
 * drawing. The last test writes a PDF and reads the words back to check printed positions in
 * millimetres.
 */
#include "core/layout/BlankLayout.h"
#include "core/render/DrawState.h"
#include "core/render/TextCache.h"
#include "support/TestSupport.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// The rectangle covered by pure red pixels: the background of a text cell
// drawn with a red brush (glyph ink stays inside the cell).
QRect RedBox(const QImage& img)
{
    // The box grows as the union of one-pixel rects and stays empty when there is no red. The
    // alpha byte is masked off before comparing.
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((row[x] & 0xffffff) == 0xff0000) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// True as soon as any pixel differs from pure white, ignoring alpha.
bool AnyInk(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((row[x] & 0xffffff) != 0xffffff) {
                return true;
            }
        }
    }
    return false;
}

// At the preview scale of 5.67 px/mm, 1300 x 900 px is about 229 x 159 mm, which holds a landscape
// page.
QImage WhiteImage(int w = 1300, int h = 900)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QFont SerifFont(int pixelSize)
{
    QFont f(QStringLiteral("Times New Roman"));
    // A pixel size keeps the glyph metrics independent of the screen's DPI setting.
    f.setPixelSize(pixelSize);
    return f;
}

// A 24 px serif font and a black pen, plus a brush whose colour marks the text cell's background.
void Prepare(QPainter& p, const QColor& brush = Qt::red)
{
    p.setFont(SerifFont(24));
    p.setPen(Qt::black);
    p.setBrush(brush);
}

// Zoom 1.5 at the given ppi; UpdateScale derives the px/mm factors. At 96 ppi that is 96 × 1.5 /
// 25.4 ≈ 5.669 px/mm.
TDrawState Preview(int ppi)
{
    TDrawState ds;
    ds.ScreenPpi = ppi;
    ds.Zoom = 1.5f;
    ds.UpdateScale();
    return ds;
}

} // namespace

class TestDrawState : public QObject {
    Q_OBJECT
private slots:
    // DevY rounds to the nearest pixel. For example, 148 mm × 5.669 = 839.05 gives 839, 210 mm
    // gives 1190.55 and so 1191, and 38 mm at 7.087 px/mm is 269.3, giving 269.
    void scale_data()
    {
        QTest::addColumn<int>("ppi");
        QTest::addColumn<float>("pxPerMm");
        QTest::addColumn<double>("yMm");
        QTest::addColumn<int>("row");
        QTest::newRow("96 ppi, A5 height") << 96 << 5.6692915f << 148.0 << 839;
        QTest::newRow("96 ppi, A5 width") << 96 << 5.6692915f << 210.0 << 1191;
        QTest::newRow("120 ppi, line at 38 mm") << 120 << 7.0866141f << 38.0 << 269;
    }
    void scale()
    {
        QFETCH(int, ppi);
        QFETCH(float, pxPerMm);
        QFETCH(double, yMm);
        QFETCH(int, row);
        TDrawState ds = Preview(ppi);
        QCOMPARE(ds.PxPerMmX, pxPerMm);
        QCOMPARE(ds.PxPerMmY, pxPerMm);
        QCOMPARE(ds.DevY(yMm), row);
        // DevX uses the same factor, so the same millimetres give the same pixel count.
        QCOMPARE(ds.DevX(yMm), row);
    }

    // FitScale(148, 839) sets 839/148 ≈ 5.669 px/mm and returns the zoom that gives it at 96 ppi:
    // 5.669 / (96/25.4) ≈ 1.4999.
    void fitScale()
    {
        TDrawState ds;
        ds.ScreenPpi = 96;
        const float zoom = ds.FitScale(148, 839);
        QCOMPARE(ds.PxPerMmY, float(839.0 / 148));
        QCOMPARE(ds.PxPerMmX, ds.PxPerMmY);
        QCOMPARE(zoom, ds.Zoom);
        QVERIFY(qAbs(zoom - 1.5f) < 0.001f);
    }

    // Expected dots are round((mm/25.4 − offset) × dpi). For 10 mm at 600 dpi with a 0.25 in
    // offset, (0.3937 − 0.25) × 600 = 86.2, which gives 86. Ties go to the even integer, so 2.5
    // gives 2 and 3.5 gives 4. A point left of the printable area gives a negative count, −75.
    void printerConversion_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("dots");
        QTest::newRow("600 dpi, 0.25 in offset, 10 mm") << 600 << 0.25 << 10.0 << 86;
        QTest::newRow("no offset is plain conversion") << 600 << 0.0 << 25.4 << 600;
        QTest::newRow("tie 2.5 goes down to even") << 2 << -1.25 << 0.0 << 2;
        QTest::newRow("tie 3.5 goes up to even") << 2 << -1.75 << 0.0 << 4;
        QTest::newRow("left of the printable area") << 300 << 0.25 << 0.0 << -75;
    }
    void printerConversion()
    {
        QFETCH(int, dpi);
        QFETCH(double, offset);
        QFETCH(double, mm);
        QFETCH(int, dots);
        TDrawState ds;
        ds.PrinterDpiX = ds.PrinterDpiY = dpi;
        ds.PrinterOffsetX = ds.PrinterOffsetY = offset;
        QCOMPARE(ds.MmToPrinterX(mm), dots);
        QCOMPARE(ds.MmToPrinterY(mm), dots);
        // In print mode DevX uses the printer conversion instead of the screen scale.
        ds.PrintMode = true;
        QCOMPARE(ds.DevX(mm), dots);
    }

    // TextOutMm puts the cell's left edge at x and its bottom at y. The cell is ascent + descent
    // high and one horizontal advance wide.
    void textSitsOnItsBaselineCell()
    {
        TDrawState ds = Preview(96);
        QImage img = WhiteImage();
        QPainter p(&img);
        Prepare(p);
        const QFontMetrics fm = p.fontMetrics();
        ds.TextOutMm(p, 30, QStringLiteral("Серія"), 22.0);
        p.end();
        const QRect box = RedBox(img);
        // 30 mm -> 170.08 px, 22 mm -> 124.72 px: the cell's left column 170, its bottom edge at row 125.
        QCOMPARE(box.left(), 170);
        QCOMPARE(box.bottom() + 1, 125);
        // Both size checks compare against the painter's own font metrics, so they hold for
        // whichever face is substituted.
        QCOMPARE(box.height(), fm.ascent() + fm.descent());
        QCOMPARE(box.width(), fm.horizontalAdvance(QStringLiteral("Серія")));
    }

    // TextOutCenteredOnLine centres on 40 + nearbyint(length/2), which rounds ties to even.
    // TextOutOverLine uses the exact middle. Length 1 gives 40 against 40.5, so +0.5. Length 3
    // gives 42 against 41.5, so −0.5. Length 46 gives 63 for both.
    void centredText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("overMinusCentred"); // mm, where the exact middle lies from the whole-mm one
        QTest::newRow("length 1") << 1 << 0.5;
        QTest::newRow("length 3") << 3 << -0.5;
        QTest::newRow("length 5") << 5 << 0.5;
        QTest::newRow("length 7") << 7 << -0.5;
        QTest::newRow("length 45") << 45 << 0.5;
        QTest::newRow("length 47") << 47 << -0.5;
        QTest::newRow("even length agrees") << 46 << 0.0;
    }
    void centredText()
    {
        QFETCH(int, length);
        QFETCH(double, overMinusCentred);
        const TDrawState ds = Preview(96);
        // A line starting at 40 mm, `length` mm long, at 60 mm.
        const TLineGeometry line{40, length, 60.0};
        const QString text = QStringLiteral("Математика");

        QImage centred = WhiteImage();
        QPainter p1(&centred);
        Prepare(p1);
        ds.TextOutCenteredOnLine(p1, line, text, 70.0);
        p1.end();
        QImage over = WhiteImage();
        QPainter p2(&over);
        Prepare(p2);
        ds.TextOutOverLine(p2, line, text);
        p2.end();

        const QRect a = RedBox(centred);
        const QRect b = RedBox(over);
        QCOMPARE(a.width(), b.width());
        QCOMPARE(a.bottom() + 1, ds.DevY(70.0)); // TextOutCenteredOnLine takes its own Y
        QCOMPARE(b.bottom() + 1, ds.DevY(60.0)); // TextOutOverLine rests on the line
        // The middle of the covered columns is (left + right + 1) / 2. Dividing by px/mm turns it
        // into millimetres from the image's left edge.
        const double centreA = (a.left() + a.right() + 1) / 2.0 / ds.PxPerMmX;
        const double centreB = (b.left() + b.right() + 1) / 2.0 / ds.PxPerMmX;
        // 0.2 mm is about 1.1 px, which allows for glyph-advance rounding.
        QVERIFY2(qAbs(centreA - (40 + std::nearbyint(length / 2.0))) < 0.2,
                 qPrintable(QString::number(centreA)));
        QVERIFY2(qAbs((centreB - centreA) - overMinusCentred) < 0.2,
                 qPrintable(QString::number(centreB - centreA)));
    }

    // TextOutAtCenter centres on the layout's name column. 53 mm × 5.669 ≈ 300.5 px, so the box's
    // middle must lie within half a pixel of that.
    void textAtCenterUsesTheNameColumn()
    {
        TBlankLayout layout; // CenterXmm 53 at the first start
        TDrawState ds = Preview(96);
        ds.Layout = &layout;
        QImage img = WhiteImage();
        QPainter p(&img);
        Prepare(p);
        ds.TextOutAtCenter(p, QStringLiteral("Вище професійне училище"), 57.0);
        p.end();
        const QRect box = RedBox(img);
        QVERIFY(qAbs((box.left() + box.right() + 1) / 2.0 - 53 * 5.6692915) <= 0.5);
    }

    // HLineMm takes a start and a length in mm and stops one pixel before the end point.
    void horizontalLineLeavesItsEndPoint()
    {
        const TDrawState ds = Preview(120);
        QImage img = WhiteImage();
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 1));
        ds.HLineMm(p, 10, 20, 38.0);
        p.end();
        // 10 mm -> 70.87 -> 71, 30 mm -> 212.6 -> 213 (not painted); row 269.
        QCOMPARE(img.pixelColor(71, 269), QColor(Qt::black));
        QCOMPARE(img.pixelColor(212, 269), QColor(Qt::black));
        QCOMPARE(img.pixelColor(213, 269), QColor(Qt::white));
        QCOMPARE(img.pixelColor(70, 269), QColor(Qt::white));
        // With a 1 px pen, the rows above and below the line must stay white.
        QCOMPARE(img.pixelColor(100, 268), QColor(Qt::white));
        QCOMPARE(img.pixelColor(100, 270), QColor(Qt::white));
    }

    // A white brush makes the cell background invisible, so only the glyphs count as ink. Erasing
    // the same text at the same centre and y must leave no ink behind.
    void eraseCoversCentredText()
    {
        TBlankLayout layout;
        TDrawState ds = Preview(96);
        ds.Layout = &layout;
        QImage img = WhiteImage();
        QPainter p(&img);
        Prepare(p, Qt::white);
        ds.TextOutAtCenter(p, QStringLiteral("Школа № 7"), 57.0);
        QVERIFY(AnyInk(img));
        // The same centre column that TextOutAtCenter used.
        ds.EraseCenteredText(p, layout.CenterXmm(), QStringLiteral("Школа № 7"), 57.0);
        p.end();
        QVERIFY(!AnyInk(img));
    }

    // Empty text still gets a cell two blanks wide whose bottom rests on y.
    void eraseOfEmptyTextStillErasesTwoBlanks()
    {
        const TDrawState ds = Preview(96);
        QImage img = WhiteImage();
        QPainter p(&img);
        Prepare(p);
        ds.EraseCenteredText(p, 100, QString(), 50.0);
        const int two = p.fontMetrics().horizontalAdvance(QStringLiteral("  "));
        p.end();
        QCOMPARE(RedBox(img).width(), two);
        QCOMPARE(RedBox(img).bottom() + 1, ds.DevY(50.0));
    }

    // The two x arguments are start and end in mm. Here 10 mm → 56.69 → 57 px and 50 mm → 283 px.
    // The row is one font cell high with its bottom at 30 mm.
    void eraseRowCoversTheRow()
    {
        const TDrawState ds = Preview(96);
        QImage img = WhiteImage();
        QPainter p(&img);
        Prepare(p);
        ds.EraseRowMm(p, 10, 50, 30.0);
        const int cell = p.fontMetrics().ascent() + p.fontMetrics().descent();
        p.end();
        const QRect box = RedBox(img);
        QCOMPARE(box, QRect(57, 170 - cell, 283 - 57, cell)); // 56.69 -> 57, 283.46 -> 283, 170.08 -> 170
    }

    // In print mode both erase helpers draw nothing, so the image stays white.
    void eraseNeverTouchesPaper()
    {
        TDrawState ds = Preview(96);
        ds.PrintMode = true;
        ds.PrinterDpiX = ds.PrinterDpiY = 300;
        QImage img = WhiteImage();
        QPainter p(&img);
        Prepare(p);
        ds.EraseRowMm(p, 0, 100, 50.0);
        ds.EraseCenteredText(p, 50, QStringLiteral("abc"), 50.0);
        p.end();
        QVERIFY(!AnyInk(img));
    }

    // Every text, line and erase helper is called once, and afterwards the painter's font, pen and
    // brush must equal the values set before.
    void painterStateIsLeftAlone()
    {
        TBlankLayout layout;
        TDrawState ds = Preview(96);
        ds.Layout = &layout;
        QImage img = WhiteImage();
        QPainter p(&img);
        Prepare(p);
        const QFont font = p.font();
        const QPen pen = p.pen();
        const QBrush brush = p.brush();
        const TLineGeometry line{10, 30, 40.0};
        ds.TextOutMm(p, 5, "a", 10);
        ds.TextOutAtCenter(p, "b", 20);
        ds.TextOutCenteredOnLine(p, line, "c", 30);
        ds.TextOutOverLine(p, line, "d");
        ds.LineMm(p, line);
        ds.EraseRowMm(p, 1, 2, 50);
        ds.EraseCenteredText(p, 20, "e", 60);
        QCOMPARE(p.font(), font);
        QCOMPARE(p.pen(), pen);
        QCOMPARE(p.brush(), brush);
    }

    // Text shaped once draws exactly what drawing it each time draws: the same width,
    // the same pixels, for faces, sizes and styles the supplement uses.
    void shapedOnceDrawsTheSame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("series") << "ВА" << 40 << true << false;
        QTest::newRow("name") << "Бондаренко_Левченко Олена Миколаївна" << 33 << false << false;
        QTest::newRow("apostrophe and ґ") << "Ґрунтознавство та м'ясо" << 29 << false << true;
        QTest::newRow("mark word") << "зарах." << 27 << true << true;
        QTest::newRow("digits") << "000123" << 50 << false << false;
        QTest::newRow("empty") << "" << 30 << false << false;
    }
    void shapedOnceDrawsTheSame()
    {
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(pixels);
        font.setBold(bold);
        font.setItalic(italic);
        // At 4 px/mm, 3 mm is 12 px, 150 mm is 600 px and 20.25 mm is 81 px. The second call shows
        // the cached copy when a cache is set.
        const auto draw = [&](TTextCache* cache) {
            QImage image(1400, 120, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            p.setBrush(QColor(230, 230, 230)); // the cell's background, measured by the same width
            TDrawState ds;
            ds.PxPerMmX = ds.PxPerMmY = 4;
            ds.Texts = cache;
            ds.TextOutMm(p, 3, text, 20.25);
            ds.TextOutMm(p, 150, text, 20.25); // the second time from the cache
            p.end();
            return image;
        };
        // Drawing without a cache is the reference image.
        const QImage direct = draw(nullptr);
        QImage probe(1, 1, QImage::Format_ARGB32);
        // The cache is built on a 1 × 1 image, which also serves below to measure the expected
        // width.
        TTextCache cache(&probe);
        const QImage shaped = draw(&cache);
        // Two draws of the same font and text leave one entry, even for empty text.
        QCOMPARE(cache.Size(), 1);
        QCOMPARE(shaped, direct);
        QPainter p(&probe);
        p.setFont(font);
        // The cached width must equal the font metrics' advance on the probe device.
        QCOMPARE(cache.Get(font, text).Width, p.fontMetrics().horizontalAdvance(text));
    }

    // Each row writes a PDF through QPdfWriter, which stands in for a printer, and checks the
    // recovered word boxes in points.
    void printedTextLandsAtItsMillimetres_data()
    {
        QTest::addColumn<double>("offsetInches");
        QTest::addColumn<bool>("shapedOnce"); // through the document's text cache, as a PDF export draws
        QTest::newRow("printable area at the paper corner") << 0.0 << false;
        QTest::newRow("printable area 0.25 in inside") << 0.25 << false;
        QTest::newRow("shaped once, at the corner") << 0.0 << true;
        QTest::newRow("shaped once, 0.25 in inside") << 0.25 << true;
    }
    void printedTextLandsAtItsMillimetres()
    {
        QFETCH(double, offsetInches);
        QFETCH(bool, shapedOnce);
        QTemporaryDir dir;
        // The offset and the cache flag are part of the file name, so each row writes its own
        // file.
        const QString pdf =
            OutputDir() + QStringLiteral("/mm-primitives-%1%2.pdf").arg(offsetInches).arg(shapedOnce ? "-cached" : "");
        {
            QPdfWriter writer(pdf);
            writer.setResolution(600);
            // A printer stand-in: the painter's origin is the printable area's corner.
            const double marginMm = offsetInches * 25.4;
            // The left and top margins equal the offset: 0.25 in is 6.35 mm.
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(148, 210), QPageSize::Millimeter),
                                             QPageLayout::Landscape, QMarginsF(marginMm, marginMm, 0, 0),
                                             QPageLayout::Millimeter));
            TDrawState ds;
            ds.PrintMode = true;
            // The printer dpi is taken from the writer, so the dot conversion matches its 600 dpi.
            ds.PrinterDpiX = ds.PrinterDpiY = writer.resolution();
            ds.PrinterOffsetX = ds.PrinterOffsetY = offsetInches;
            // The cache is bound to the writer but only used when the row asks for it.
            TTextCache texts(&writer);
            if (shapedOnce) {
                ds.Texts = &texts;
            }
            QPainter p(&writer);
            QFont f(QStringLiteral("Times New Roman"));
            f.setPointSize(12);
            p.setFont(f);
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            ds.TextOutMm(p, 30, QStringLiteral("Серія"), 22.0);
            // The line starts at 100 mm and is 50 mm long, so the word's middle is expected at 125
            // mm, resting on 100 mm.
            ds.TextOutOverLine(p, TLineGeometry{100, 50, 100.0}, QStringLiteral("Центр"));
        }
        // The scope above ends the painter and then the writer, so the PDF is complete before it
        // is read.
        const QList<TPdfWord> words = PdfWords(pdf);
        QCOMPARE(words.size(), 2);
        // 0.2 mm expressed in points, the unit of the word boxes.
        const double tol = 0.2 * PtPerMm;
        const TPdfWord& left = words[0];
        QCOMPARE(left.Text, QStringLiteral("Серія"));
        QVERIFY2(qAbs(left.XMin - 30 * PtPerMm) < tol, qPrintable(QString::number(left.XMin / PtPerMm)));
        // YMax is compared with the millimetre the text rests on, in the same way as the cell
        // bottom in the raster tests.
        QVERIFY2(qAbs(left.YMax - 22 * PtPerMm) < tol, qPrintable(QString::number(left.YMax / PtPerMm)));
        const TPdfWord& centre = words[1];
        QCOMPARE(centre.Text, QStringLiteral("Центр"));
        QVERIFY2(qAbs((centre.XMin + centre.XMax) / 2 - 125 * PtPerMm) < tol,
                 qPrintable(QString::number((centre.XMin + centre.XMax) / 2 / PtPerMm)));
        QVERIFY2(qAbs(centre.YMax - 100 * PtPerMm) < tol, qPrintable(QString::number(centre.YMax / PtPerMm)));
    }
};

// Creates the application object that QPainter and QPdfWriter need, then runs every private slot.
QTEST_MAIN(TestDrawState)
#include "tst_DrawState.moc"

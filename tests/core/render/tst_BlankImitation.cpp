/*
 * Draws the blank imitation onto a fixed white image and checks single pixels, or the box around
 * all non-white pixels, against positions worked out in millimetres. Render sets the screen
 * resolution and zoom, calls UpdateScale only after both are set, and points the draw state at the
 * layout before drawing. Tests that move a line edit a field's text and call ApplySettings before
 * rendering. A rule is found by its exact silver colour and empty paper by exact white, so blended
 * edge pixels match neither. Caption heights are checked straight through BlankCaptionHeight, with
 * no drawing.
 */
#include "core/layout/BlankLayout.h"
#include "core/render/BlankImitation.h"
#include "core/render/DrawState.h"

#include <QPainter>
#include <QTest>

using namespace dudavavo;

namespace {

// The colour a rule pixel must have exactly, opaque alpha included.
constexpr QRgb Silver = 0xffc0c0c0;

// The imitation at zoom 1.5 on a 96-ppi screen: 5.6692915 px per mm, 1191 x 839 px.
QImage Render(const TBlankLayout& layout, float zoom = 1.5f)
{
    TDrawState ds;
    ds.ScreenPpi = 96;
    ds.Zoom = zoom;
    ds.UpdateScale();
    ds.Layout = &layout;
    // 210 mm x 5.6692915 = 1190.55 and 148 mm x 5.6692915 = 839.05, rounded up and to nearest: the
    // whole page at the default zoom.
    QImage img(1191, 839, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawBlankImitation(p, layout, ds);
    return img;
}

bool IsSilver(const QImage& img, int x, int y)
{
    return img.pixel(x, y) == Silver;
}

bool IsWhite(const QImage& img, int x, int y)
{
    return img.pixel(x, y) == 0xffffffff;
}

// Bounding box of everything that is not white within the area.
QRect Ink(const QImage& img, const QRect& area)
{
    // Starts empty and grows by each non-white pixel, so an area with no ink gives an empty rect
    // that callers can test with isEmpty.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!IsWhite(img, x, y)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

class TestBlankImitation : public QObject {
    Q_OBJECT
private slots:
    void captionHeights_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<int>("h13");
        QTest::addColumn<int>("h12");
        QTest::addColumn<int>("h11");
        // Point size times zoom, halves rounded to even: 13 x 1.5 = 19.5 gives 20, 11 x 1.5 = 16.5
        // gives 16.
        QTest::newRow("zoom 1.5") << 1.5f << 20 << 18 << 16;
        // 6.5 and 5.5 both round to 6, and 12 x 0.5 is exactly 6.
        QTest::newRow("zoom 0.5: halves go to even") << 0.5f << 6 << 6 << 6;
        QTest::newRow("zoom 1") << 1.0f << 13 << 12 << 11;
    }
    void captionHeights()
    {
        QFETCH(float, zoom);
        QFETCH(int, h13);
        QFETCH(int, h12);
        QFETCH(int, h11);
        QCOMPARE(BlankCaptionHeight(13, zoom), h13);
        QCOMPARE(BlankCaptionHeight(12, zoom), h12);
        QCOMPARE(BlankCaptionHeight(11, zoom), h11);
    }

    void subjectRules_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("ruled");
        // Left page, step (137 - 99) / 7: first rule at 104.43 mm -> row 592.
        QTest::newRow("left subject column, k=1") << 100 << 592 << true;
        QTest::newRow("left mark column, k=1") << 450 << 592 << true;
        QTest::newRow("above the rule") << 100 << 591 << false;
        QTest::newRow("below the rule") << 100 << 593 << false;
        // 374 px / 5.6692915 = 65.97 mm, the last whole pixel before 66 mm, and it must stay
        // white.
        QTest::newRow("left subject column ends before 66 mm") << 374 << 592 << false;
        // 99 + 6 x 38 / 7 = 131.57 mm, which RoundRow turns into row 746.
        QTest::newRow("left subject column, k=6") << 100 << RoundRow(99 + 6 * 38.0 / 7) << true;
        // k=7 is LeftLastLine, a guide line: only the mark column gets a rule.
        QTest::newRow("left subject column, k=7") << 100 << 777 << false;
        // k=7 lands on 137 mm, and 137 x 5.6692915 = 776.69 rounds to 777.
        QTest::newRow("left mark column, k=7") << 450 << 777 << true;
        // Right page, step (62 - 16) / 8: first rule at 21.75 mm -> row 123.
        QTest::newRow("right subject column, k=1") << 700 << 123 << true;
        QTest::newRow("right mark column, k=1") << 1000 << 123 << true;
        // 62 mm x 5.6692915 = 351.50, just under the half, so row 351.
        QTest::newRow("right subject column, k=8") << 700 << 351 << false;
        QTest::newRow("right mark column, k=8") << 1000 << 351 << true;
        // No rule on the first rows: they are guide lines too.
        QTest::newRow("left first row") << 100 << 561 << false;
    }
    void subjectRules()
    {
        QFETCH(int, x);
        QFETCH(int, row);
        QFETCH(bool, ruled);
        TBlankLayout layout;
        const QImage img = Render(layout);
        QCOMPARE(IsSilver(img, x, row), ruled);
        // An unruled pixel must be plain white, not some other shade.
        if (!ruled) {
            QVERIFY(IsWhite(img, x, row));
        }
    }

    void headingIsCentredOnTheNameColumn()
    {
        TBlankLayout layout;
        const QImage img = Render(layout);
        // "ДОДАТОК ДО СВІДОЦТВА" rests on 9 mm (row 51), centred on 53 mm (300.5 px).
        const QRect ink = Ink(img, QRect(0, 0, 600, 51));
        QVERIFY(!ink.isEmpty());
        // 53 mm x 5.6692915 = 300.47 px; the midpoint of the ink's left and right edges may miss
        // it by 3 px.
        QVERIFY2(qAbs((ink.left() + ink.right()) / 2.0 - 300.5) <= 3,
                 qPrintable(QString("%1..%2").arg(ink.left()).arg(ink.right())));
        QVERIFY(ink.bottom() < 51);
        // The ink may rise at most 24 px above the baseline row, so nothing higher in the band is
        // counted as heading.
        QVERIFY(ink.top() > 51 - 24);
    }

    void captionsFollowTheirLines()
    {
        TBlankLayout moved;
        moved.Field("edFio1X")->Text = "20";
        moved.ApplySettings();
        // "навча" is the leftmost item on the study-start row (45 mm, row 255).
        const QRect band(0, 255 - 20, 600, 20);
        const int before = Ink(Render(TBlankLayout()), band).left();
        const int after = Ink(Render(moved), band).left();
        // The caption must move as far as the line: 13 mm is 73.70 px at this zoom, and 1.5 px is
        // allowed for rounding.
        QVERIFY2(qAbs((after - before) - 13 * 5.6692915) <= 1.5,
                 qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    void lastLineOnTheFirstSqueezesEveryRule()
    {
        TBlankLayout layout;
        // 99 is the left page's first row, so the last line falls on the first and every rule
        // between them is drawn at or near row 561.
        layout.Field("edLeftLastY")->Text = "99";
        layout.ApplySettings();
        const QImage img = Render(layout);
        QVERIFY(IsSilver(img, 100, 561));
        // Everything from row 565 down to the bottom of the image must be empty in the subject
        // column.
        for (int row = 565; row < 839; ++row) {
            QVERIFY2(IsWhite(img, 100, row), qPrintable(QString::number(row)));
        }
    }

private:
    // Fixed at the default 1.5 zoom on 96 ppi, so it only fits rows of images drawn by Render with
    // no zoom given.
    static int RoundRow(double mm) { return qRound(mm * 5.6692915); }
};

// The full test main, not the GUI-less one, since drawing text into a QImage needs a GUI
// application for its fonts.
QTEST_MAIN(TestBlankImitation)
#include "tst_BlankImitation.moc"

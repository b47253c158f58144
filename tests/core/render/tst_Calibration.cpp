/*
 * Checks the print calibration: a correction worked out from four scale readings, the refusal of
 * readings that cannot be right, the limit above which a correction is large, and where the
 * calibration page puts its numbers. Readings models a printer that maps each axis linearly, and
 * feeds it the nominal zero tick of each scale, scales 0 and 2 through x and 1 and 3 through y.
 * The page test writes a 600 dpi PDF, takes each word's box from it in points, turns it into
 * millimetres with PtPerMm, and matches the digits to tick positions. At the end it renders the
 * PDF to a PNG in the output folder with pdftoppm.
 */
#include "core/render/Calibration.h"
#include "core/render/DrawState.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Page width and height in millimetres, passed the same to CalibrationScales,
// CorrectionFromReadings and DrawCalibrationPage.
constexpr int W = 210;
constexpr int H = 148;

// What a printer that puts p at k*p + o (each axis) makes of the scales' "0" ticks.
std::array<double, 4> Readings(double kx, double ox, double ky, double oy)
{
    const auto s = CalibrationScales(W, H);
    // For example kx 1 and ox 1.5 read every x scale 1.5 mm past its nominal zero.
    return {kx * s[0].NominalMm + ox, ky * s[1].NominalMm + oy, kx * s[2].NominalMm + ox, ky * s[3].NominalMm + oy};
}

} // namespace

class TestCalibration : public QObject {
    Q_OBJECT
private slots:
    // The correction worked out from a printer's readings puts its prints back in place.
    void correctionFromReadings_data()
    {
        QTest::addColumn<double>("kx");
        QTest::addColumn<double>("ox");
        QTest::addColumn<double>("ky");
        QTest::addColumn<double>("oy");
        QTest::newRow("exact printer") << 1.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("offset only") << 1.0 << 1.5 << 1.0 << -0.8;
        QTest::newRow("feed stretches the page") << 1.0 << 0.0 << 1.004 << 0.3;
        QTest::newRow("both axes off") << 0.997 << -0.6 << 1.003 << 1.2;
    }
    void correctionFromReadings()
    {
        QFETCH(double, kx);
        QFETCH(double, ox);
        QFETCH(double, ky);
        QFETCH(double, oy);
        // Readings as a user takes them: to a tenth of a millimetre.
        std::array<double, 4> r = Readings(kx, ox, ky, oy);
        for (double& v : r) {
            // Rounds to a tenth of a millimetre: a reading of 10.37 becomes 103.7, then 104, then
            // 10.4.
            v = std::round(v * 10) / 10;
        }
        TPrintCorrection c;
        QString why;
        QVERIFY2(CorrectionFromReadings(r, W, H, c, &why), qPrintable(why));
        // Every point of the page lands within a few hundredths of a millimetre (plus the readings' rounding).
        for (const double x : {10.0, 60.0, 120.0, 200.0}) {
            // The page draws x at c.X(x) and the modelled printer moves that to kx times it plus
            // ox; 0.12 mm leaves room for readings rounded by up to 0.05 mm.
            QVERIFY2(std::abs(kx * c.X(x) + ox - x) < 0.12, qPrintable(QString::number(kx * c.X(x) + ox - x)));
        }
        for (const double y : {10.0, 70.0, 140.0}) {
            QVERIFY2(std::abs(ky * c.Y(y) + oy - y) < 0.12, qPrintable(QString::number(ky * c.Y(y) + oy - y)));
        }
        // Only the exact printer, whose rounded readings equal the nominal ticks, may give no
        // correction at all; every other row must give one.
        QCOMPARE(c.IsNone(), kx == 1.0 && ox == 0.0 && ky == 1.0 && oy == 0.0);
    }

    void readingsOffTheScale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<double>("reading");
        QTest::addColumn<QString>("said");
        QTest::newRow("A measured from the wrong edge") << 0 << 190.0 << "шкали A";
        QTest::newRow("B far off") << 1 << 35.0 << "шкали B";
        QTest::newRow("C not a number") << 2 << std::nan("") << "шкали C";
        QTest::newRow("D negative") << 3 << -108.0 << "шкали D";
        QTest::newRow("on the scale, but no printer does that") << 1 << 25.0 << "не може бути";
    }
    void readingsOffTheScale()
    {
        QFETCH(int, scale);
        QFETCH(double, reading);
        QFETCH(QString, said);
        std::array<double, 4> r = Readings(1, 0, 1, 0);
        r[size_t(scale)] = reading;
        // Starts from a value unlike an identity correction, so that any write on failure would
        // show in the comparison below.
        TPrintCorrection c{1, 2, 1, 1};
        QString why;
        QVERIFY(!CorrectionFromReadings(r, W, H, c, &why));
        QVERIFY2(why.contains(said), qPrintable(why));
        QCOMPARE(c, (TPrintCorrection{1, 2, 1, 1})); // untouched
    }

    void largeCorrections_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<bool>("large");
        QTest::newRow("small") << 1.5 << 1.004 << false;
        QTest::newRow("3 mm") << 3.0 << 1.0 << false;
        // The limit lies between 3 and 3.1 mm: 3 mm is not large, 3.1 mm is.
        QTest::newRow("3.1 mm") << 3.1 << 1.0 << true;
        // A 2.5 % scale is large, while the 0.4 % of the small row is not.
        QTest::newRow("scale 2.5 %") << 0.0 << 1.025 << true;
    }
    void largeCorrections()
    {
        QFETCH(double, dx);
        QFETCH(double, sy);
        QFETCH(bool, large);
        QCOMPARE(IsLargeCorrection(TPrintCorrection{dx, 0, 1, sy}), large);
    }

    // The scales' numbers stand on the paper where their ticks are meant to be, whatever
    // correction the printer has: the page measures the printer itself.
    void scalesStandWhereTheyMustBe()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("calibration.pdf");
        {
            QPdfWriter writer(pdf);
            writer.setResolution(600);
            // A 148 x 210 mm size turned landscape is a page 210 mm wide and 148 mm high, with no
            // margins, so page coordinates start at the paper's edge.
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(H, W), QPageSize::Millimeter), QPageLayout::Landscape,
                                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
            TDrawState ds;
            ds.PrintMode = true;
            // The same 600 dpi as the writer, so the drawing's millimetres match the PDF's.
            ds.PrinterDpiX = ds.PrinterDpiY = 600;
            QPainter p(&writer);
            DrawCalibrationPage(p, ds, W, H, QStringLiteral("blanks"));
            // Ending the painter, and leaving the scope that destroys the writer, finish the file
            // before PdfWords reads it.
            QVERIFY(p.end());
        }
        const QList<TPdfWord> words = PdfWords(pdf);
        // The name handed to DrawCalibrationPage must appear on the page in guillemets.
        QVERIFY(FindPdfWord(words, QStringLiteral("«blanks»")));
        for (const TCalibrationScale& s : CalibrationScales(W, H)) {
            for (const int k : {0, 5, 10}) { // the numbered ticks
                const double at = s.NominalMm + k * VernierPitch;
                // The number k nearest to where its tick is.
                double best = 1e9;
                for (const TPdfWord& w : words) {
                    if (w.Text != QString::number(k)) {
                        continue;
                    }
                    const double along = s.AlongX ? (w.XMin + w.XMax) / 2 / PtPerMm : (w.YMin + w.YMax) / 2 / PtPerMm;
                    const double across = s.AlongX ? (w.YMin + w.YMax) / 2 / PtPerMm : (w.XMin + w.XMax) / 2 / PtPerMm;
                    // Only digits within 12 mm across the scale's own line count, so the same
                    // number on another scale is not matched; of those, the nearest along the
                    // scale wins.
                    if (std::abs(across - s.AcrossMm) < 12 && std::abs(along - at) < std::abs(best)) {
                        best = along - at;
                    }
                }
                QVERIFY2(std::abs(best) < 0.2, qPrintable(QString("scale %1, tick %2: %3 mm off").arg(s.Name).arg(k).arg(best)));
            }
        }
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf,
                                                  OutputDir() + QStringLiteral("/calibration-page")});
        // Fails if pdftoppm cannot be started, runs past 30 seconds or exits with an error.
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
    }
};

QTEST_MAIN(TestCalibration)
#include "tst_Calibration.moc"

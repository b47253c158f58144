/*
 * Tests the number-text helpers under chosen default locales. They cover rounding doubles to int
 * with ties to even, reading decimals with either separator, writing decimals in the 15-digit 'g'
 * form of the current locale, and strict integer parsing. Each case runs under a TLocaleGuard for
 * the locale it needs. The later cases check that every call uses the default in force at that
 * moment. The locale-matching test alone has 2995 rows, covering five locales and many edge
 * values.
 */
#include "core/base/TextUtils.h"
#include "support/TestSupport.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace dudavavo;
using namespace dudavavo::test;

class TestTextUtils : public QObject {
    Q_OBJECT
private slots:
    // Ties go to the even neighbour: 22.5 gives 22, 23.5 gives 24 and -19.5 gives -20. Only exact
    // halves are ties, so 46.500001 gives 47.
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("22.5 down to even") << 22.5 << 22;
        QTest::newRow("23.5 up to even") << 23.5 << 24;
        QTest::newRow("-19.5 to even") << -19.5 << -20;
        QTest::newRow("-18.5 to even") << -18.5 << -18;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("not a tie") << 269.29133 << 269;
        QTest::newRow("just above half") << 46.500001 << 47;
        // Values out of range clamp to the int limits, and NaN gives 0.
        QTest::newRow("huge clamps") << 1e300 << std::numeric_limits<int>::max();
        QTest::newRow("huge negative clamps") << -1e300 << std::numeric_limits<int>::min();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(RoundHalfEven(value), expected);
    }

    void strToFloatAnySep_data()
    {
        QTest::addColumn<bool>("commaLocale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Each input is tried under a point locale and a comma locale, and both separators read
        // the same in either.
        for (const bool comma : {false, true}) {
            const char* loc = comma ? "comma locale" : "point locale";
            QTest::addRow("%s: 12.5", loc) << comma << "12.5" << 12.5;
            QTest::addRow("%s: 12,5", loc) << comma << "12,5" << 12.5;
            QTest::addRow("%s: whole", loc) << comma << "22" << 22.0;
            QTest::addRow("%s: negative", loc) << comma << "-3,25" << -3.25;
            QTest::addRow("%s: blanks around", loc) << comma << " 7.5 " << 7.5;
            // The default -1.0 is returned when the whole text is not one finite number: letters,
            // an extra separator, empty text, "inf" or "nan". Blanks before and after the number
            // are allowed.
            QTest::addRow("%s: not a number", loc) << comma << "abc" << -1.0;
            QTest::addRow("%s: empty", loc) << comma << "" << -1.0;
            QTest::addRow("%s: trailing letter", loc) << comma << "22.4x" << -1.0;
            QTest::addRow("%s: two separators", loc) << comma << "1.2.3" << -1.0;
            QTest::addRow("%s: infinity refused", loc) << comma << "inf" << -1.0;
            QTest::addRow("%s: nan refused", loc) << comma << "nan" << -1.0;
        }
    }
    void strToFloatAnySep()
    {
        QFETCH(bool, commaLocale);
        QFETCH(QString, text);
        QFETCH(double, expected);
        TLocaleGuard guard(commaLocale ? CommaLocale() : PointLocale());
        QCOMPARE(StrToFloatAnySep(text, -1.0), expected);
    }

    void floatToStrGeneral_data()
    {
        QTest::addColumn<bool>("commaLocale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole, point") << false << 22.0 << "22";
        QTest::newRow("whole, comma") << true << 22.0 << "22";
        QTest::newRow("fraction, point") << false << 22.6 << "22.6";
        QTest::newRow("fraction, comma") << true << 22.6 << "22,6";
        // No group separators are written, so 12345.5 stays "12345,5" under a comma locale.
        QTest::newRow("no group separator") << true << 12345.5 << "12345,5";
        // Fifteen significant digits hide the binary error of 0.1 + 0.2 and give "0.3".
        QTest::newRow("15 significant digits") << false << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << true << -3.25 << "-3,25";
        // Negative zero is written as "0".
        QTest::newRow("zero") << false << -0.0 << "0";
    }
    void floatToStrGeneral()
    {
        QFETCH(bool, commaLocale);
        QFETCH(double, value);
        QFETCH(QString, expected);
        TLocaleGuard guard(commaLocale ? CommaLocale() : PointLocale());
        QCOMPARE(FloatToStrGeneral(value), expected);
        // What is written reads back as the same value.
        QCOMPARE(StrToFloatAnySep(FloatToStrGeneral(value), 999), value == 0 ? 0.0 : value);
    }

    // Whole numbers take a short way; every value must still read as QLocale's 'g' with 15 digits
    // wrote it, in every locale, whatever the default was before.
    void floatToStrGeneralMatchesLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        // The Swedish and Arabic locales add, as their row names say, a different minus sign and
        // non-Latin digits.
        const QList<QPair<const char*, QLocale>> locales = {
            {"point", PointLocale()},
            {"comma", CommaLocale()},
            {"Swedish minus", QLocale(QLocale::Swedish, QLocale::Sweden)},
            {"Arabic digits", QLocale(QLocale::Arabic, QLocale::Egypt)},
            {"C", QLocale::c()},
        };
        // The edge values include whole numbers around 15 significant digits, where 'g' with 15
        // digits switches to exponent form (999999999999999 stays fixed, 1e15 does not). They also
        // include tiny and huge magnitudes, the neighbours of 12 and of 1e15, negative zero and
        // infinity.
        const QList<QPair<const char*, double>> values = {
            {"1", 1},
            {"12", 12},
            {"-12", -12},
            {"4.5", 4.5},
            {"-0.5", -0.5},
            {"12345", 12345},
            {"1e14", 1e14},
            {"999999999999999", 999999999999999.0},
            {"-999999999999999", -999999999999999.0},
            {"1e15", 1e15},
            {"-1e15", -1e15},
            {"1e15 + 2", 1e15 + 2},
            {"2^53", 9007199254740992.0},
            {"1e16", 1e16},
            {"1e300", 1e300},
            {"1e-5", 1e-5},
            {"-1e-5", -1e-5},
            {"0.1 + 0.2", 0.1 + 0.2},
            {"1/3", 1.0 / 3},
            {"largest double", std::numeric_limits<double>::max()},
            {"smallest normal", std::numeric_limits<double>::min()},
            {"smallest subnormal", std::numeric_limits<double>::denorm_min()},
            {"just below 1e15", std::nextafter(1e15, 0.0)},
            {"just above 12", std::nextafter(12.0, 13.0)},
            {"just below 12", std::nextafter(12.0, 11.0)},
            {"-0", -0.0},
            {"infinity", std::numeric_limits<double>::infinity()},
        };
        for (const auto& [localeName, locale] : locales) {
            for (const auto& [valueName, value] : values) {
                QTest::addRow("%s, %s", localeName, valueName) << locale << value;
            }
            // i runs -1000, -993, up to 995, which is 286 values, and each is also tried with .5
            // added. With the 27 named values that gives 599 rows per locale and 2995 in all.
            for (int i = -1000; i <= 1000; i += 7) {
                QTest::addRow("%s, %d", localeName, i) << locale << double(i);
                QTest::addRow("%s, %d.5", localeName, i) << locale << i + 0.5;
            }
        }
    }
    void floatToStrGeneralMatchesLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        TLocaleGuard guard(locale);
        // How the text was always made: the default locale, no group separators, 15 digits.
        QLocale general;
        general.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        // Both zeros are expected as "0".
        const QString expected = value == 0.0 ? QStringLiteral("0") : general.toString(value, 'g', 15);
        QCOMPARE(FloatToStrGeneral(value), expected);
    }

    // The locale is kept between calls, and follows QLocale::setDefault.
    void floatToStrGeneralFollowsTheDefault()
    {
        {
            TLocaleGuard guard(PointLocale());
            QCOMPARE(FloatToStrGeneral(4.5), QStringLiteral("4.5"));
            QCOMPARE(FloatToStrGeneral(-7), QStringLiteral("-7"));
        }
        {
            TLocaleGuard guard(CommaLocale());
            QCOMPARE(FloatToStrGeneral(4.5), QStringLiteral("4,5"));
            // FloatToStrFixed pads to the given 2 decimals with the locale's separator.
            QCOMPARE(FloatToStrFixed(4.5, 2), QStringLiteral("4,50"));
            // Reading still accepts a point under a comma locale.
            QCOMPARE(StrToFloatAnySep(QStringLiteral("4.5"), 0), 4.5);
        }
        {
            TLocaleGuard guard(QLocale(QLocale::Arabic, QLocale::Egypt));
            // The expected digits come from QLocale itself, so the check holds whatever digits
            // that locale uses.
            QCOMPARE(FloatToStrGeneral(12), QLocale().toString(12));
        }
        TLocaleGuard guard(PointLocale());
        // Once the earlier guards end, a point locale again gives "4.5" and "12", so nothing from
        // the comma or Arabic scope remains.
        QCOMPARE(FloatToStrGeneral(4.5), QStringLiteral("4.5"));
        QCOMPARE(FloatToStrGeneral(12), QStringLiteral("12"));
    }

    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "30" << 30;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("plus sign") << "+4" << 4;
        // The whole text must be an integer. A trailing letter, a decimal point, an inner blank, a
        // lone sign or empty text give the default 99, while a leading "+" is allowed.
        QTest::newRow("digit then letter") << "3a" << 99;
        QTest::newRow("decimal") << "3.0" << 99;
        QTest::newRow("blank inside") << "3 0" << 99;
        QTest::newRow("sign only") << "-" << 99;
        QTest::newRow("empty") << "" << 99;
        // A value past int range gives the default instead of wrapping, while 2147483647 itself is
        // accepted.
        QTest::newRow("beyond int range") << "99999999999" << 99;
        QTest::newRow("int max") << "2147483647" << 2147483647;
    }
    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(StrToIntDef(text, 99), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_TextUtils.moc"

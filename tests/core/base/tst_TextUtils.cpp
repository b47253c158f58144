#include "core/base/TextUtils.h"
#include "support/TestSupport.h"

#include <QTest>

#include <limits>

using namespace dudavavo;
using namespace dudavavo::test;

class TestTextUtils : public QObject {
    Q_OBJECT
private slots:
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
        for (const bool comma : {false, true}) {
            const char* loc = comma ? "comma locale" : "point locale";
            QTest::addRow("%s: 12.5", loc) << comma << "12.5" << 12.5;
            QTest::addRow("%s: 12,5", loc) << comma << "12,5" << 12.5;
            QTest::addRow("%s: whole", loc) << comma << "22" << 22.0;
            QTest::addRow("%s: negative", loc) << comma << "-3,25" << -3.25;
            QTest::addRow("%s: blanks around", loc) << comma << " 7.5 " << 7.5;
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
        QTest::newRow("no group separator") << true << 12345.5 << "12345,5";
        QTest::newRow("15 significant digits") << false << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << true << -3.25 << "-3,25";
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

    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "30" << 30;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("plus sign") << "+4" << 4;
        QTest::newRow("digit then letter") << "3a" << 99;
        QTest::newRow("decimal") << "3.0" << 99;
        QTest::newRow("blank inside") << "3 0" << 99;
        QTest::newRow("sign only") << "-" << 99;
        QTest::newRow("empty") << "" << 99;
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

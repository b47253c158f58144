/*
 * Tests the wording helpers that turn pupil data into printed words. These are mark codes spelled
 * out by gender, gender endings, splitting the full name over two lines, splitting subject names
 * at '*', the pieces of a date, and the small token routines. initTestCase fills the two
 * dictionaries once and sets the default locale before any other slot runs. Later slots read
 * m_markWords and m_monthNames but never change them.
 */
#include "core/data/Pupil.h"
#include "core/base/TextUtils.h"
#include "core/render/Wording.h"

#include <QTest>

using namespace dudavavo;

class TestWording : public QObject {
    Q_OBJECT
private:
    // Entries have the form "code=word".
    QStringList m_markWords;
    // Indexed by month number, so entry 0 is a blank and entry 12 is the last month.
    QStringList m_monthNames;

private slots:
    void initTestCase()
    {
        FillDictionaries(m_markWords, m_monthNames);
        // The default locale stays Ukrainian for every later test function in this object.
        QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    }

    void dictionaries()
    {
        // The last mark entry maps to a stem; the markToWord cases show that it gets a gender
        // ending.
        QCOMPARE(m_markWords.size(), 21);
        QCOMPARE(m_markWords.first(), QStringLiteral("1=один"));
        QCOMPARE(m_markWords[4], QStringLiteral("5=п'ять"));
        QCOMPARE(m_markWords.last(), QStringLiteral("звільн.=звільнен"));
        QCOMPARE(m_monthNames.size(), 13);
        QCOMPARE(m_monthNames[0], QStringLiteral(" "));
        QCOMPARE(m_monthNames[5], QStringLiteral("травня"));
        QCOMPARE(m_monthNames[12], QStringLiteral("грудня"));
    }

    // Matching ignores case and accepts shortened or dotted forms of a code, such as "зв", "зв."
    // and "звільн". Blanks are not trimmed, so a blank on either side means no match. Anything
    // that matches nothing is returned unchanged.
    void markToWord_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("word");
        QTest::newRow("number") << "10"
                                << "ч"
                                << "десять";
        QTest::newRow("apostrophe") << "9"
                                    << "ж"
                                    << "дев'ять";
        // The excused stem gets the feminine ending for "ж".
        QTest::newRow("excused, female") << "зв"
                                         << "ж"
                                         << "звільнена";
        QTest::newRow("excused in capitals, female in capitals") << "ЗВ"
                                                                 << "Ж"
                                                                 << "звільнена";
        QTest::newRow("excused, male") << "зв."
                                       << "ч"
                                       << "звільнений";
        QTest::newRow("excused, no gender") << "звільн"
                                            << ""
                                            << "звільнений";
        QTest::newRow("not assessed, female") << "на"
                                              << "ж"
                                              << "не атестована";
        // Only the female code changes the wording; any other code gets the masculine form.
        QTest::newRow("not assessed, other code") << "на"
                                                  << "x"
                                                  << "не атестований";
        // This word has no gender form, so the pupil's code does not matter.
        QTest::newRow("passed, any gender") << "зарах."
                                            << "ж"
                                            << "зараховано";
        QTest::newRow("passed, other spelling") << "зар"
                                                << "ч"
                                                << "зараховано";
        QTest::newRow("typed in full is completed") << "звільнен"
                                                    << "ж"
                                                    << "звільнена";
        QTest::newRow("leading blank matches nothing") << " 10"
                                                       << "ч"
                                                       << " 10";
        QTest::newRow("trailing blank matches nothing") << "зв "
                                                        << "ж"
                                                        << "зв ";
        QTest::newRow("unknown printed as typed") << "добре"
                                                  << "ч"
                                                  << "добре";
        QTest::newRow("decimal printed as typed") << "4,5"
                                                  << "ч"
                                                  << "4,5";
        QTest::newRow("empty stays empty") << ""
                                           << "ж"
                                           << "";
    }
    void markToWord()
    {
        QFETCH(QString, mark);
        QFETCH(QString, gender);
        QFETCH(QString, word);
        QCOMPARE(MarkToWord(mark, gender, m_markWords), word);
    }

    // Only "ж" in either case gives the female endings. Every other value, including an empty one
    // or a Latin letter, gives the male endings.
    void genderEndings_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("navcha");
        QTest::addColumn<QString>("opanuva");
        QTest::newRow("ж") << "ж"
                           << "лась"
                           << "ла";
        QTest::newRow("Ж") << "Ж"
                           << "лась"
                           << "ла";
        QTest::newRow("ч") << "ч"
                           << "вся"
                           << "в";
        QTest::newRow("empty") << ""
                               << "вся"
                               << "в";
        QTest::newRow("Latin letter") << "f"
                                      << "вся"
                                      << "в";
    }
    void genderEndings()
    {
        QFETCH(QString, gender);
        QFETCH(QString, navcha);
        QFETCH(QString, opanuva);
        const TGenderEndings e = GenderEndings(gender);
        QCOMPARE(e.AfterNavcha, navcha);
        QCOMPARE(e.AfterOpanuva, opanuva);
    }

    // The first line is everything before the first blank, with underscores turned into blanks.
    // The second line is everything after that blank, left as it is, so underscores stay and a
    // second blank is kept.
    void splitFio_data()
    {
        QTest::addColumn<QString>("fio");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("three words") << "Коваленко Ірина Петрівна"
                                     << "Коваленко"
                                     << "Ірина Петрівна";
        QTest::newRow("compound surname") << "Бондаренко_Левченко Олена М_Н"
                                          << "Бондаренко Левченко"
                                          << "Олена М_Н";
        QTest::newRow("one word") << "Коваленко"
                                  << "Коваленко"
                                  << "";
        QTest::newRow("leading blank") << " Ірина Петрівна"
                                       << ""
                                       << "Ірина Петрівна";
        QTest::newRow("double blank") << "А  Б"
                                      << "А"
                                      << " Б";
    }
    void splitFio()
    {
        QFETCH(QString, fio);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const TFioLines lines = SplitFio(fio);
        QCOMPARE(lines.First, first);
        QCOMPARE(lines.Second, second);
    }

    // The name is split at every '*' and empty parts are kept: "**" gives three empty rows, and an
    // empty name gives one empty row.
    void splitSubjectName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no star") << "Математика" << QStringList{"Математика"};
        QTest::newRow("one star") << "Охорона*праці" << QStringList{"Охорона", "праці"};
        QTest::newRow("two stars only") << "**" << QStringList{"", "", ""};
        QTest::newRow("ending in star") << "Фізика*" << QStringList{"Фізика", ""};
        QTest::newRow("empty") << "" << QStringList{""};
    }
    void splitSubjectName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, rows);
        QCOMPARE(SplitSubjectName(name), rows);
    }

    // The day has two digits with a leading zero, the month is the table entry at the month's
    // number, and the year is its last two digits.
    void datePieces_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("May, leading zero") << QDate(2024, 5, 7) << "07"
                                           << "травня"
                                           << "24";
        QTest::newRow("January") << QDate(2009, 1, 31) << "31"
                                 << "січня"
                                 << "09";
        QTest::newRow("December") << QDate(2030, 12, 1) << "01"
                                  << "грудня"
                                  << "30";
    }
    void datePieces()
    {
        QFETCH(QDate, date);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        const TDatePieces p = DatePieces(date, m_monthNames);
        QCOMPARE(p.Day, day);
        QCOMPARE(p.Month, month);
        QCOMPARE(p.Year, year);
    }

    // TakeToken returns the text before the separator and removes that text and the separator only
    // when asked. With no separator it returns all of the text and leaves the source empty.
    // AfterFirst returns what follows the first occurrence and is empty when there is none.
    // ReplaceAll does not rescan what it inserted, so "aaa" becomes six a's, and an empty pattern
    // changes nothing.
    void textRoutines()
    {
        QString text = QStringLiteral("a=b=c");
        QCOMPARE(TakeToken('=', text, false), QStringLiteral("a"));
        QCOMPARE(text, QStringLiteral("a=b=c"));
        QCOMPARE(TakeToken('=', text, true), QStringLiteral("a"));
        QCOMPARE(text, QStringLiteral("b=c"));
        QString none = QStringLiteral("abc");
        QCOMPARE(TakeToken('=', none, true), QStringLiteral("abc"));
        QCOMPARE(none, QString());
        QCOMPARE(AfterFirst(QStringLiteral("=="), QStringLiteral("a==b==c")), QStringLiteral("b==c"));
        QCOMPARE(AfterFirst(QStringLiteral("#"), QStringLiteral("abc")), QString());
        QCOMPARE(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")),
                 QStringLiteral("aaaaaa"));
        QCOMPARE(ReplaceAll(QStringLiteral("a_b_c"), QStringLiteral("_"), QStringLiteral(" ")),
                 QStringLiteral("a b c"));
        QCOMPARE(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    }
};

// These helpers need no GUI, so only a core application is created.
QTEST_GUILESS_MAIN(TestWording)
#include "tst_Wording.moc"

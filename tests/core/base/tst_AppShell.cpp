/*
 * Tests the application shell helpers: window captions built from the layout file and the imported
 * sheet, special-folder lookup with its single fallback, creation of the data folder, HTML hint
 * markup, and where read-only program files are found. Folder lookups are passed in as callables,
 * so the fallback order can be seen by recording which folders were asked for. Only the second
 * folder test calls the real system lookup, and it does so under QStandardPaths test mode.
 */
#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "core/base/HintText.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace dudavavo;

class TestAppShell : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a layout path and a sheet path. An empty layout stands for the default
    // layout, and a non-empty sheet adds its base name in quotes after the program name.
    void mainCaption_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("caption");
        QTest::newRow("default layout, no sheet")
            << ""
            << ""
            << "Dudavavo 3.1 - Налаштування макету: \"За замовчуванням\"";
        QTest::newRow("layout file") << "/home/u/макети/школа.blf"
                                     << ""
                                     << "Dudavavo 3.1 - Налаштування макету: \"школа\"";
        // Only the text after the last dot is dropped, so "зразок.нове.blf" becomes "зразок.нове".
        QTest::newRow("only the last extension goes")
            << "/x/зразок.нове.blf"
            << ""
            << "Dudavavo 3.1 - Налаштування макету: \"зразок.нове\"";
        QTest::newRow("after an import")
            << ""
            << "/data/Група 21.xls"
            << "Dudavavo 3.1 - \"Група 21\" - Налаштування макету: \"За замовчуванням\"";
        // A Windows-style path is split at backslashes too, so "C:\Users\x\A.blf" gives "A" on any
        // system the test runs on.
        QTest::newRow("name remembered with backslashes") << "C:\\Users\\x\\A.blf"
                                                          << ""
                                                          << "Dudavavo 3.1 - Налаштування макету: \"A\"";
    }
    void mainCaption()
    {
        QFETCH(QString, layout);
        QFETCH(QString, sheet);
        QFETCH(QString, caption);
        QCOMPARE(MainCaption(layout, sheet), caption);
    }

    // The naming rule is the same as for the main caption: a null path means the default layout,
    // otherwise the file's base name is used.
    void blankSettingsCaption()
    {
        QCOMPARE(BlankSettingsCaption(QString()),
                 QStringLiteral("Налаштування макету бланка Додатку: \"За замовчуванням\""));
        QCOMPARE(BlankSettingsCaption("/a/b.blf"),
                 QStringLiteral("Налаштування макету бланка Додатку: \"b\""));
    }

    void specialFolderFallsBackThenStops()
    {
        // Records every folder id the lookup is asked for, to check the order and that the retry
        // happens at most once.
        QList<int> asked;
        // The shell knows no folder at all: one retry for the data folder, then an empty path.
        const auto none = [&](int folder) {
            asked << folder;
            return QString();
        };
        QCOMPARE(GetSpecialFolderPath(CSIDL_PERSONAL, none), QString());
        QCOMPARE(asked, QList<int>({CSIDL_PERSONAL, CSIDL_APPDATA}));
        asked.clear();
        // Asking for the data folder itself does not retry, so only one lookup is made.
        QCOMPARE(GetSpecialFolderPath(CSIDL_APPDATA, none), QString());
        QCOMPARE(asked, QList<int>({CSIDL_APPDATA}));

        const auto onlyData = [](int folder) {
            return folder == CSIDL_APPDATA ? QStringLiteral("/d/") : QString();
        };
        // The fallback's trailing slash is dropped: "/d/" comes back as "/d".
        QCOMPARE(GetSpecialFolderPath(CSIDL_PERSONAL, onlyData), QStringLiteral("/d"));
        // Initialisation fails when no data folder can be found, and it leaves AppDataDir empty.
        QVERIFY(!InitAppFolders(none));
        QCOMPARE(AppDataDir(), QString());
    }

    void appDataDirIsCreatedWithParents()
    {
        QTemporaryDir home;
        const QString base = home.filePath("a/b/share");
        // The lookup returns a base three levels below the temporary folder, and that base does
        // not exist yet. InitAppFolders must create "Rividire" under it together with all its
        // parents.
        QVERIFY(InitAppFolders([&](int) { return base; }));
        QCOMPARE(AppDataDir(), base + "/Rividire/");
        QVERIFY(QDir(AppDataDir()).exists());
        // ExeDir ends with a slash and holds the running test binary, so a file name can be
        // appended to it directly.
        QVERIFY(ExeDir().endsWith('/'));
        QVERIFY(QFileInfo::exists(ExeDir() + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

        // The real lookup: the generic data location, created when missing.
        QStandardPaths::setTestModeEnabled(true);
        const QString real = SystemFolderLookup(CSIDL_APPDATA);
        QVERIFY(!real.isEmpty());
        QVERIFY(QDir(real).exists());
        QStandardPaths::setTestModeEnabled(false);
    }

    void hintMarkup()
    {
        const QFont font;
        // A short hint keeps its inline markup and is not wrapped in a table.
        const QString shortHint = HintToHtml("Виведення <b>на поточний</b> принтер", font);
        QVERIFY(shortHint.contains("<b>на поточний</b>"));
        QVERIFY(!shortHint.contains("<table"));

        const QString longHint = HintToHtml("<b>Друк після діалогу вибору принтера</b><p><p>" +
                                                QString("дуже довгий текст ").repeated(20),
                                            font);
        // A long hint is put in a table 500 wide. Laid out with 2000 available, its ideal width
        // stays within 510, which allows 10 of slack over the table width.
        QVERIFY(longHint.contains("width=\"500\""));
        QTextDocument doc;
        doc.setDefaultFont(font);
        doc.setHtml(longHint);
        doc.setTextWidth(2000); // room to spare: the table alone keeps it narrow
        QVERIFY2(doc.idealWidth() <= 510, qPrintable(QString::number(doc.idealWidth())));

        // "<p><p>" keeps its blank line.
        QTextDocument para;
        para.setHtml(HintToHtml("a<p><p>b", font));
        // Line breaks may come out as QChar::LineSeparator or as '\n', so both are counted. Two in
        // total means the empty paragraph between "a" and "b" survives.
        QCOMPARE(para.toPlainText().count(QChar::LineSeparator) + para.toPlainText().count('\n'), 2);
    }

    // Read-only files that ship with the program: beside the executable (the build
    // folder) first, else under the install prefix's share/dudavavo.
    void programDataFiles()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QDir root(prefix.path());
        QVERIFY(root.mkpath("bin") && root.mkpath("share/dudavavo"));
        const QString bin = root.filePath("bin") + '/';
        // Creates an empty file and reports whether it could be opened for writing.
        const auto touch = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly);
        };
        const QString name = QStringLiteral("Шаблон вiдомостi.xlt");
        QCOMPARE(ProgramDataFile(name, bin), QDir(bin).filePath(name)); // in neither: beside, for the message
        QVERIFY(touch(root.filePath("share/dudavavo/" + name)));
        // Only the installed copy exists, so it is found under share/dudavavo.
        QCOMPARE(ProgramDataFile(name, bin), root.filePath("share/dudavavo/" + name));
        QVERIFY(touch(QDir(bin).filePath(name)));
        // Once a copy sits beside the executable, it wins over the installed one.
        QCOMPARE(ProgramDataFile(name, bin), QDir(bin).filePath(name));
    }
};

QTEST_MAIN(TestAppShell)
#include "tst_AppShell.moc"

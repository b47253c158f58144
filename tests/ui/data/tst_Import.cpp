#include "ui/shell/MainF.h"
#include "core/base/AppFolders.h"
#include "ui/preview/GuideLines.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

QString Fixture(const QString& name)
{
    return QStringLiteral(DUDAVAVO_FIXTURES "/") + name;
}

// The command line on a workbook: its exit code and what it wrote to standard error.
QPair<int, QString> ExportPdf(const QString& sheet)
{
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DUDAVAVO_EXE), {QStringLiteral("--export-pdf"), dir.filePath("out.pdf"), sheet});
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

QStringList ListItems(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->item(i)->text();
    }
    return items;
}

} // namespace

class TestImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TMainF> m_main;

    TMainF& Main() { return *m_main; }
    TScriptedPrompt& Prompts() { return **m_prompt; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(PointLocale());
        m_prompt = std::make_unique<TPromptGuard>();
        m_folders = std::make_unique<TDataFolderGuard>();
    }

    void init()
    {
        Prompts().Messages.clear();
        Prompts().Opened.clear();
        m_main = std::make_unique<TMainF>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void importsTheActiveSheet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "group.xls";
        QTest::newRow("xlsx") << "group.xlsx";
        QTest::newRow("ods") << "group.ods";
    }
    void importsTheActiveSheet()
    {
        QFETCH(QString, file);
        TMainF& m = Main();
        m.GuideLines->SetActiveLine(&m.BlankLayout.Line(TLineId::SeriaLine));
        m.ImportSheet(Fixture(file));
        QVERIFY2(Prompts().Messages.empty(),
                 Prompts().Messages.empty() ? "" : qPrintable(Prompts().Messages[0].text));

        QCOMPARE(m.Subjects,
                 QStringList({"Українська мова", "Математика", "", "Охорона*праці", "Фізична культура"}));
        // The row with an empty name ends the list, though a later row holds data.
        QCOMPARE(ListItems(m.lbPupils), QStringList({"Коваленко Ірина Петрівна",
                                                     "Шевченко_Мельник Андрій Іванович", "Бойко Олена"}));
        QCOMPARE(int(m.Pupils.size()), 3);
        const TPupil& a = m.Pupils[0];
        QCOMPARE(a.RegNum, QStringLiteral("00123"));
        QCOMPARE(a.Gender, QStringLiteral("ж"));
        QCOMPARE(a.Seria, QStringLiteral("ВА"));
        QCOMPARE(a.Number, QStringLiteral("123456"));
        // The number 10 and the text "10" read alike; an empty subject keeps its marks.
        QCOMPARE(a.Marks, QStringList({"10", "10", "7", "зв", "зарах."}));
        QCOMPARE(a.SubjCount, 5);
        const TPupil& b = m.Pupils[1];
        QCOMPARE(b.RegNum, QStringLiteral("124"));
        QCOMPARE(b.Gender, QStringLiteral("Ч"));
        QCOMPARE(b.Number, QStringLiteral("654321"));
        QCOMPARE(b.Marks, QStringList({"9", " 7", "", "на", "12"}));
        QCOMPARE(b.SubjCount, 4);
        const TPupil& c = m.Pupils[2];
        QCOMPARE(c.Gender, QStringLiteral("Ж")); // only the first character of "Жінка"
        QCOMPARE(c.Number, QStringLiteral("000777"));
        QCOMPARE(c.Marks, QStringList({"4.5", "11", "3", "", "зв."}));
        QCOMPARE(c.SubjCount, 4);

        QCOMPARE(m.SelectedPupil(), 0);
        QCOMPARE(m.GuideLines->ActiveLine(), nullptr);
        QCOMPARE(m.ImportedSheetFile, Fixture(file));
        QVERIFY(m.PrintUnlocked);
        QCOMPARE(m.ActivePage(), m.tshPrint);
        QCOMPARE(m.windowTitle(),
                 QStringLiteral("Dudavavo 3.1 - \"group\" - Налаштування макету: \"За замовчуванням\""));
        QVERIFY(m.lblHelp1->text().startsWith(QStringLiteral("Попередній перегляд")));
        QVERIFY(!m.WaitPanel->isVisible());
        QVERIFY(!m.StopRequested);
        QVERIFY(!m.MainPopupMenu->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void secondImportReplacesTheList()
    {
        TMainF& m = Main();
        m.ImportSheet(Fixture("marks33.xlsx"));
        m.MainPopupMenu->hide();
        m.lbPupils->setCurrentRow(1);
        m.ImportSheet(Fixture("group.xls"));
        QCOMPARE(m.lbPupils->count(), 3);
        QCOMPARE(m.SelectedPupil(), 0);
        QCOMPARE(m.Subjects.size(), 5);
        for (const TPupil& p : m.Pupils) {
            QCOMPARE(p.Marks.size(), 5); // no stale marks of the 33 subjects
        }
    }

    void moreThan32MarksOpenTheExtraRowsMenu_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("menu");
        QTest::newRow("33 marks") << "marks33.xlsx" << true;
        QTest::newRow("32 marks") << "marks32.xls" << false;
    }
    void moreThan32MarksOpenTheExtraRowsMenu()
    {
        QFETCH(QString, file);
        QFETCH(bool, menu);
        TMainF& m = Main();
        m.ImportSheet(Fixture(file));
        QCOMPARE(m.MainPopupMenu->isVisible(), menu);
        m.MainPopupMenu->hide();
        QCOMPARE(m.lbPupils->count(), 2);
    }

    void rowWithoutStarEndsAtTheLastUsedColumn()
    {
        TMainF& m = Main();
        m.ImportSheet(Fixture("no-star.ods"));
        QCOMPARE(m.Subjects, QStringList({"Історія", "Фізика"}));
        QCOMPARE(m.Pupils.at(0).Marks, QStringList({"8", "9"}));
    }

    void stopDuringTheImportKeepsWhatWasRead()
    {
        TMainF& m = Main();
        // The user presses the wait panel's button once the second graduate is listed.
        connect(m.lbPupils->model(), &QAbstractItemModel::rowsInserted, this, [&m] {
            if (m.lbPupils->count() == 2 && m.WaitPanel->isVisible()) {
                QTest::mouseClick(m.btnStop, Qt::LeftButton);
            }
        });
        m.ImportSheet(Fixture("group.ods"));
        QCOMPARE(m.lbPupils->count(), 2);
        QCOMPARE(int(m.Pupils.size()), 2);
        QVERIFY(!m.StopRequested);
        QCOMPARE(m.ActivePage(), m.tshPrint);
    }

    void stopBeforeReadingLeavesTheListAlone()
    {
        TMainF& m = Main();
        m.ImportSheet(Fixture("group.xls"));
        m.SetActivePage(m.tshData);
        m.StopRequested = true; // pressed earlier, read by nobody
        m.ImportSheet(Fixture("marks32.xls"));
        QCOMPARE(m.lbPupils->count(), 3);
        QCOMPARE(m.Subjects.size(), 5);
        QCOMPARE(m.ActivePage(), m.tshData);
        QVERIFY(!m.StopRequested);
        QCOMPARE(m.ImportedSheetFile, Fixture("group.xls"));
    }

    void unreadableWorkbookSaysWhyAndKeepsTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("missing") << "missing.xls" << QByteArray();
        QTest::newRow("not a workbook") << "notes.xlsx" << QByteArray("просто текст");
        QTest::newRow("damaged") << "cut.xls"
                                 << QByteArray::fromHex("D0CF11E0A1B11AE1").append(QByteArray(700, 'z'));
    }
    void unreadableWorkbookSaysWhyAndKeepsTheList()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        TMainF& m = Main();
        m.ImportSheet(Fixture("group.xlsx"));
        m.SetActivePage(m.tshMaket);
        const QString title = m.windowTitle();
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (!data.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        m.ImportSheet(path);
        QCOMPARE(int(Prompts().Messages.size()), 1);
        const TScriptedPrompt::Shown& shown = Prompts().Messages[0];
        QCOMPARE(shown.icon, TPrompt::Icon::Error);
        QVERIFY2(shown.text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.text));
        QVERIFY(shown.text.startsWith(QStringLiteral("Не вдалося імпортувати оціночну відомість")));
        QCOMPARE(m.lbPupils->count(), 3);
        QCOMPARE(int(m.Pupils.size()), 3);
        QCOMPARE(m.ActivePage(), m.tshMaket);
        QCOMPARE(m.windowTitle(), title);
        QVERIFY(!m.WaitPanel->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Names, genders and text marks given by formulas import alike from every format.
    void formulaSheetsImportAlike_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "formulas.xls";
        QTest::newRow("xlsx") << "formulas.xlsx";
        QTest::newRow("ods") << "formulas.ods";
    }
    void formulaSheetsImportAlike()
    {
        QFETCH(QString, file);
        TMainF& m = Main();
        m.ImportSheet(Fixture(file));
        QVERIFY(Prompts().Messages.empty());
        QCOMPARE(ListItems(m.lbPupils), QStringList({"Петренко Марія Іванівна", "Гончар Богдан Олегович",
                                                     "Лисенко Оксана Петрівна", "Мороз Тарас Андрійович"}));
        QStringList genders;
        for (const TPupil& p : m.Pupils) {
            genders << p.Gender;
        }
        QCOMPARE(genders, QStringList({"ж", "ч", "ж", "ч"}));
        QCOMPARE(m.Pupils.front().Marks, QStringList({"10", "зв", "12"}));
        QCOMPARE(m.Pupils.back().Marks, QStringList({"зарах.", "8", "9"}));
    }

    // A sheet past the limits is refused by the window and by the command line alike.
    void sheetsPastTheLimitsAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("graduates") << "many-graduates.ods"
                                   << "понад 10000 випускників";
        QTest::newRow("subjects") << "many-subjects.ods"
                                  << "понад 300 предметів";
        QTest::newRow("nesting") << "deep-shared-string.xlsx"
                                 << "вкладено глибше";
        QTest::newRow("cell text") << "many-spaces.ods"
                                   << "завеликий текст клітинки";
    }
    void sheetsPastTheLimitsAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TMainF& m = Main();
        m.ImportSheet(Fixture("group.xls"));
        m.ImportSheet(Fixture(file));
        QCOMPARE(int(Prompts().Messages.size()), 1);
        const QString text = Prompts().Messages[0].text;
        QVERIFY2(text.contains(reason) && text.contains(QDir::toNativeSeparators(Fixture(file))),
                 qPrintable(text));
        QCOMPARE(m.lbPupils->count(), 3); // the previous list stays
        QCOMPARE(m.ImportedSheetFile, Fixture("group.xls"));

        const auto [code, err] = ExportPdf(Fixture(file));
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(reason), qPrintable(err));
    }

    void importCommandAsksForTheFile()
    {
        TMainF& m = Main();
        QVERIFY(m.acImportFromExcel->isEnabled());
        Prompts().FileNames = {QString()}; // cancelled
        m.acImportFromExcel->trigger();
        QCOMPARE(m.lbPupils->count(), 0);
        QCOMPARE(m.ActivePage(), m.tshData);
        Prompts().FileNames = {Fixture("group.xls")};
        m.acImportFromExcel->trigger();
        QCOMPARE(m.lbPupils->count(), 3);
    }

    void exampleSheetShipsBesideTheProgram()
    {
        TMainF& m = Main();
        const QString example =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../Приклад відомості.xls");
        m.ImportSheet(example);
        QVERIFY(Prompts().Messages.empty());
        QCOMPARE(m.lbPupils->count(), 12);
        QVERIFY(m.Subjects.contains(QStringLiteral("Фізика*і астрономія")));
        int female = 0;
        QSet<QString> marks;
        for (const TPupil& p : m.Pupils) {
            female += p.Gender.toLower() == QStringLiteral("ж");
            for (const QString& mark : p.Marks) {
                marks.insert(mark);
            }
        }
        QVERIFY(female > 0 && female < 12);
        // Every mark the dictionary knows appears in the example.
        for (const QString& entry : m.MarkWords) {
            QVERIFY2(marks.contains(entry.section('=', 0, 0)), qPrintable(entry));
        }
    }

    void templateOpensWithTheDesktop()
    {
        TMainF& m = Main();
        // The program looks beside its executable: here the test's.
        QVERIFY(m.acOpenTemplate->isEnabled());
        m.acOpenTemplate->trigger();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].text, QStringLiteral("Файл шаблону не знайдений!"));
        QVERIFY(Prompts().Opened.isEmpty());

        const QString templatePath = ExeDir() + TMainF::TemplateFileName;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/../" + TMainF::TemplateFileName,
                            templatePath));
        Prompts().Messages.clear();
        m.acOpenTemplate->trigger();
        QCOMPARE(Prompts().Opened, QList<QUrl>({QUrl::fromLocalFile(templatePath)}));
        QVERIFY(Prompts().Messages.empty());

        Prompts().OpenSucceeds = false;
        m.acOpenTemplate->trigger();
        Prompts().OpenSucceeds = true;
        QFile::remove(templatePath);
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].text, QStringLiteral("Не вдалося відкрити шаблон!"));
    }
};

QTEST_MAIN(TestImport)
#include "tst_Import.moc"

#include "ui/shell/MainF.h"
#include "ui/preview/PreviewPanel.h"
#include "core/base/AppFolders.h"
#include "core/data/CommonSettings.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Rows of the preview image in which the two images differ.
QList<int> ChangedRows(const QImage& a, const QImage& b)
{
    QList<int> rows;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0) {
            rows << y;
        }
    }
    return rows;
}

// Types text key by key, as a user would (QTest's keyClicks knows only ASCII).
void Type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

class TestSharedData : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TMainF> m_main;

    TMainF& Main() { return *m_main; }
    TScriptedPrompt& Prompts() { return **m_prompt; }

    void Start()
    {
        m_main = std::make_unique<TMainF>();
        m_main->resize(1280, 800);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void Restart()
    {
        m_main.reset();
        Start();
    }
    void OpenPanel()
    {
        if (!Main().SharedDataPanel->isVisible()) {
            Main().acSharedData->trigger();
        }
        QVERIFY(Main().SharedDataPanel->isVisible());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(CommaLocale());
        m_prompt = std::make_unique<TPromptGuard>();
    }

    void init()
    {
        m_folders = std::make_unique<TDataFolderGuard>(); // a first start every time
        Prompts().Messages.clear();
        Prompts().Questions.clear();
        Prompts().FontDialogStarts.clear();
        Start();
    }

    void cleanup()
    {
        m_main.reset();
        m_folders.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void firstStartTakesTheDefaults()
    {
        TMainF& m = Main();
        const QDate today = QDate::currentDate();
        for (QDateEdit* d : {m.dtpBeginDate, m.dtpEndDate, m.dtpComissiaDate, m.dtpDate}) {
            QCOMPARE(d->date(), today);
            QCOMPARE(d->displayFormat(), QStringLiteral("dd.MM.yyyy"));
        }
        QVERIFY(m.cbAutoCheckUpdate->isChecked());
        QCOMPARE(*m.PrintFonts.Font(TPrintFonts::FIO), TFontFIO());
        QCOMPARE(m.edSchool1->text(), QString());
        QVERIFY(!m.SharedDataPanel->isVisible());
        QVERIFY(!m.acSharedData->isChecked());
        QCOMPARE(m.BlankLayout.Line(TLineId::TopGenderLine).X(), 16);
        QVERIFY(Prompts().Messages.empty());
    }

    void panelShowsItsFieldsInOrder()
    {
        TMainF& m = Main();
        OpenPanel();
        QVERIFY(m.acSharedData->isChecked());
        QCOMPARE(m.gbSchoolName->title(), QStringLiteral("Назва навчального закладу (навчався у чому?..)"));
        QVERIFY(m.gbSchoolName->property("hint").toString().startsWith(
            "Назва навчального закладу <b>в місцевому"));
        QCOMPARE(m.btnOK->text(), QStringLiteral("OK"));
        QCOMPARE(m.btnCancel->text(), QStringLiteral("Скасувати"));
        // Keyboard order: school, profession, qualification, chiefs, buttons, dates.
        QList<QWidget*> order;
        QWidget* w = m.edSchool1;
        for (int i = 0; i < 14; ++i, w = w->nextInFocusChain()) {
            // The date pickers' own text fields are parts of the pickers.
            while (w->focusPolicy() == Qt::NoFocus || !m.SharedDataPanel->isAncestorOf(w) || w->isHidden() ||
                   qobject_cast<QDateEdit*>(w->parentWidget())) {
                w = w->nextInFocusChain();
            }
            order << w;
        }
        const QList<QWidget*> expected = {
            m.edSchool1,       m.edSchool2,  m.edProfession1,   m.edProfession2, m.edProfession3,
            m.mmQualification, m.edGolova,   m.edDirector,      m.btnOK,         m.btnCancel,
            m.dtpBeginDate,    m.dtpEndDate, m.dtpComissiaDate, m.dtpDate};
        QCOMPARE(order, expected);
        m.acSharedData->trigger();
        QVERIFY(!m.SharedDataPanel->isVisible());
        QVERIFY(!m.acSharedData->isChecked());
    }

    void okChecksTheSchoolLines_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("first empty") << ""
                                     << "ДНЗ «Ліцей»" << true;
        QTest::newRow("both empty") << ""
                                    << "" << true;
        QTest::newRow("case differs") << "Ліцеї"
                                      << "ліцеї" << true;
        QTest::newRow("trailing blank differs") << "Ліцеї"
                                                << "Ліцеї " << true;
        QTest::newRow("identical") << "Ліцеї"
                                   << "Ліцеї" << false;
    }
    void okChecksTheSchoolLines()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        TMainF& m = Main();
        OpenPanel();
        m.edSchool1->setText(first);
        m.edSchool2->setText(second);
        m.edProfession1->setText(QStringLiteral("Кухар"));
        QTest::mouseClick(m.btnOK, Qt::LeftButton);
        QCOMPARE(m.SharedDataPanel->isVisible(), !accepted);
        if (accepted) {
            QVERIFY(Prompts().Messages.empty());
            QCOMPARE(m.SharedData.School1, first);
            QCOMPARE(m.SharedData.School2, second);
            QCOMPARE(m.SharedData.Profession1, QStringLiteral("Кухар"));
            QVERIFY(QFile::exists(AppDataDir() + "common.dat"));
            QVERIFY(!QFile::exists(AppDataDir() + "common.ini"));
            QVERIFY(!m.acSharedData->isChecked());
        } else {
            QCOMPARE(int(Prompts().Messages.size()), 1);
            QCOMPARE(Prompts().Messages[0].text,
                     QStringLiteral(
                         "Два рядки назви навчального закладу НЕ повинні дублюватися!\nВони потрібні для "
                         "розділення назви на дві частини"));
            QCOMPARE(m.SharedData.School1, QString());
            QCOMPARE(m.SharedData.Profession1, QString());
            QVERIFY(!QFile::exists(AppDataDir() + "common.dat"));
        }
    }

    void everythingSurvivesARestart()
    {
        TMainF& m = Main();
        OpenPanel();
        m.edSchool1->setText(QStringLiteral("Державному навчальному закладі \"Ліцей"));
        m.edSchool2->setText(QStringLiteral("ресторанного сервісу\""));
        m.edProfession1->setText(QStringLiteral("Кухар;"));
        m.edProfession2->setText(QStringLiteral("кондитер"));
        m.mmQualification->setPlainText(QStringLiteral("кухар 4-го розряду\n\nкондитер 3-го розряду"));
        m.edGolova->setText(QStringLiteral("О. Петренко"));
        m.edDirector->setText(QStringLiteral("І. Коваль"));
        m.dtpBeginDate->setDate(QDate(2022, 9, 1));
        m.dtpEndDate->setDate(QDate(2025, 6, 28));
        m.dtpComissiaDate->setDate(QDate(2025, 6, 20));
        m.dtpDate->setDate(QDate(2025, 6, 30));
        m.cbAutoCheckUpdate->setChecked(false);
        m.PrintFonts.Font(TPrintFonts::School)->Size = 10;
        QTest::mouseClick(m.btnOK, Qt::LeftButton);
        Restart();
        TMainF& n = Main();
        QCOMPARE(n.edSchool1->text(), QStringLiteral("Державному навчальному закладі \"Ліцей"));
        QCOMPARE(n.SharedData.School2, QStringLiteral("ресторанного сервісу\""));
        QCOMPARE(n.edProfession1->text(), QStringLiteral("Кухар;"));
        QCOMPARE(n.SharedData.Profession2, QStringLiteral("кондитер"));
        QCOMPARE(n.mmQualification->toPlainText(),
                 QStringLiteral("кухар 4-го розряду\nкондитер 3-го розряду"));
        QCOMPARE(n.edGolova->text(), QStringLiteral("О. Петренко"));
        QCOMPARE(n.edDirector->text(), QStringLiteral("І. Коваль"));
        QCOMPARE(n.dtpBeginDate->date(), QDate(2022, 9, 1));
        QCOMPARE(n.dtpEndDate->date(), QDate(2025, 6, 28));
        QCOMPARE(n.dtpComissiaDate->date(), QDate(2025, 6, 20));
        QCOMPARE(n.dtpDate->date(), QDate(2025, 6, 30));
        QVERIFY(!n.cbAutoCheckUpdate->isChecked());
        QCOMPARE(n.PrintFonts.Font(TPrintFonts::School)->Size, 10);
    }

    void cancelKeepsLiveFieldsAndRestoresTheSchool()
    {
        TMainF& m = Main();
        OpenPanel();
        m.edSchool1->setText(QStringLiteral("Першому рядку"));
        m.edSchool2->setText(QStringLiteral("другому рядку"));
        m.edProfession1->setText(QStringLiteral("Кухар"));
        QTest::mouseClick(m.btnOK, Qt::LeftButton);

        OpenPanel();
        m.edSchool2->setFocus();
        m.edSchool2->setText(QStringLiteral("щось інше"));
        m.edDirector->setText(QStringLiteral("Новий Директор"));
        m.edProfession1->setText(QStringLiteral("Офіціант"));
        QTest::mouseClick(m.btnCancel, Qt::LeftButton);
        QVERIFY(!m.SharedDataPanel->isVisible());
        QCOMPARE(m.edSchool2->text(), QStringLiteral("другому рядку"));
        // The school rows show the saved lines again, and nothing of what was typed: as a fresh
        // drawing would. (The live director is drawn at the next redraw, not by Cancel.)
        const QImage afterCancel = m.PanelPreview->ImgPreview.copy();
        m.RedrawSupplement();
        const int row1 = m.DrawState.DevY(m.BlankLayout.Line(TLineId::School1Line).Y());
        const int row2 = m.DrawState.DevY(m.BlankLayout.Line(TLineId::School2Line).Y());
        const int directorRow = m.DrawState.DevY(m.BlankLayout.Line(TLineId::DirectorLine).Y());
        for (const int r : ChangedRows(afterCancel, m.PanelPreview->ImgPreview)) {
            QVERIFY2(r > directorRow - 30 && r <= directorRow, qPrintable(QString::number(r)));
        }
        QVERIFY(row1 < directorRow - 30 && row2 < directorRow - 30);
        QCOMPARE(m.SharedData.School2, QStringLiteral("другому рядку"));
        // The live field takes effect at once, the confirmed one only at the next OK.
        QCOMPARE(m.CurrentSharedData().Director, QStringLiteral("Новий Директор"));
        QCOMPARE(m.CurrentSharedData().Profession1, QStringLiteral("Кухар"));
        QCOMPARE(m.edProfession1->text(), QStringLiteral("Офіціант"));

        // Closing without OK stores the live director and the old profession.
        Restart();
        QCOMPARE(Main().edDirector->text(), QStringLiteral("Новий Директор"));
        QCOMPARE(Main().SharedData.Profession1, QStringLiteral("Кухар"));

        OpenPanel();
        Main().edProfession1->setText(QStringLiteral("Офіціант"));
        QTest::mouseClick(Main().btnOK, Qt::LeftButton);
        QCOMPARE(Main().SharedData.Profession1, QStringLiteral("Офіціант"));
    }

    void liveEchoRedrawsOnlyItsRow()
    {
        TMainF& m = Main();
        OpenPanel();
        m.edSchool1->setFocus();
        const QImage before = m.PanelPreview->ImgPreview.copy();
        Type(m.edSchool1, QStringLiteral("Ліцеї"));
        const QImage after = m.PanelPreview->ImgPreview.copy();
        const QList<int> rows = ChangedRows(before, after);
        QVERIFY(!rows.isEmpty());
        // Every changed pixel row lies in the text cell that rests on School1Line.
        const double y = m.BlankLayout.Line(TLineId::School1Line).Y();
        const int bottom = qRound(y * m.DrawState.PxPerMmY);
        const int cell = QFontMetrics(QFont(QStringLiteral("Times New Roman"))).height() * 4; // generous
        for (const int r : rows) {
            QVERIFY2(r < bottom + 1 && r > bottom - cell, qPrintable(QString("%1 vs %2").arg(r).arg(bottom)));
        }
        // It looks exactly like the line drawn once in the school font over what was there.
        QImage expected = before.copy();
        QPainter p(&expected);
        p.setBrush(Qt::white);
        SelectPrintFont(p, *m.PrintFonts.Font(TPrintFonts::School), m.DrawState);
        m.DrawState.TextOutAtCenter(p, QStringLiteral("Ліцеї"), y);
        p.end();
        QCOMPARE(after, expected);
        // Typing more erases what was drawn before.
        QTest::keyClick(m.edSchool1, Qt::Key_Backspace);
        QTest::keyClick(m.edSchool1, Qt::Key_Backspace);
        QTest::keyClick(m.edSchool1, Qt::Key_Backspace);
        QTest::keyClick(m.edSchool1, Qt::Key_Backspace);
        QTest::keyClick(m.edSchool1, Qt::Key_Backspace);
        QCOMPARE(m.PanelPreview->ImgPreview, before);
    }

    void fontsMenuAndDialog()
    {
        TMainF& m = Main();
        QStringList captions;
        for (QAction* a : m.FontsMenu->actions()) {
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(captions,
                 QStringList({"Серія та номер документа...", "Прізвище, ім'я та по батькові...",
                              "Назва навчального закладу...", "Професія...", "Предмети та оцінки...",
                              "Присвоєна кваліфікація...", "Прізвища начальників...", "-",
                              "Повернути всі шрифти за замовчуванням"}));
        QVERIFY(m.acFonts->isEnabled());

        // Apply then Cancel keeps the applied font.
        TDtkFont applied = *m.PrintFonts.Font(TPrintFonts::School);
        applied.Name = QStringLiteral("Liberation Sans Narrow");
        applied.Color = Qt::darkRed;
        Prompts().FontAnswers.push_back({applied, std::nullopt});
        m.FontsMenu->actions()[2]->trigger();
        QCOMPARE(Prompts().FontDialogStarts.last(), TFontSchool());
        QCOMPARE(*m.PrintFonts.Font(TPrintFonts::School), applied);

        // OK takes the choice; the dialog starts from the group's font.
        TDtkFont chosen = *m.PrintFonts.Font(TPrintFonts::FIO);
        chosen.Size = 15;
        Prompts().FontAnswers.push_back({std::nullopt, chosen});
        m.FontMenuClick(TPrintFonts::FIO);
        QCOMPARE(m.PrintFonts.Font(TPrintFonts::FIO)->Size, 15);
        m.FontMenuClick(5); // no font: nothing, no dialog
        QCOMPARE(Prompts().FontDialogStarts.size(), 2);

        // Reset: No keeps, Yes restores every default.
        Prompts().Answers = {TPrompt::Answer::No};
        m.FontsMenu->actions().last()->trigger();
        QCOMPARE(Prompts().Questions.last(),
                 QStringLiteral("Ви дійсно бажаєте повернути всі шрифти до налаштувань за замовчуванням?"));
        QCOMPARE(m.PrintFonts.Font(TPrintFonts::FIO)->Size, 15);
        Prompts().Answers = {TPrompt::Answer::Yes};
        m.FontMenuClick(-1);
        QCOMPARE(*m.PrintFonts.Font(TPrintFonts::FIO), TFontFIO());
        QCOMPARE(*m.PrintFonts.Font(TPrintFonts::School), TFontSchool());
    }

    void colourLastsUntilExit()
    {
        TMainF& m = Main();
        TDtkFont red = *m.PrintFonts.Font(TPrintFonts::Chiefs);
        red.Color = Qt::red;
        Prompts().FontAnswers.push_back({std::nullopt, red});
        m.FontMenuClick(TPrintFonts::Chiefs);
        QCOMPARE(m.PrintFonts.Font(TPrintFonts::Chiefs)->Color, QColor(Qt::red));
        Restart();
        QCOMPARE(Main().PrintFonts.Font(TPrintFonts::Chiefs)->Color, QColor(Qt::black));
    }

    void damagedSettingsFileIsKeptAside()
    {
        m_main.reset();
        QFile f(AppDataDir() + "common.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rubbish");
        f.close();
        Start();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].icon, TPrompt::Icon::Warning);
        QVERIFY(QFile::exists(AppDataDir() + "common.dat.damaged"));
        QCOMPARE(Main().dtpDate->date(), QDate::currentDate());
    }

    // The real font dialog, confirmed without a touch, changes nothing, even
    // for a face that is only an alias of fontconfig ("Times New Roman").
    void fontDialogConfirmedUnchanged_data()
    {
        QTest::addColumn<int>("tag");
        QTest::newRow("FIO: italic") << int(TPrintFonts::FIO);
        QTest::newRow("Chiefs: bold") << int(TPrintFonts::Chiefs);
        QTest::newRow("School: regular") << int(TPrintFonts::School);
    }
    void fontDialogConfirmedUnchanged()
    {
        QFETCH(int, tag);
        TMainF& m = Main();
        const TDtkFont before = *m.PrintFonts.Font(tag);
        QCOMPARE(before.Name, QStringLiteral("Times New Roman"));
        std::unique_ptr<TPrompt> scripted = SetPrompt(std::make_unique<TDialogPrompt>());
        QFont started;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                started = dialog->currentFont();
                dialog->accept();
            }
        });
        poll.start(10);
        m.FontMenuClick(tag);
        SetPrompt(std::move(scripted));
        QCOMPARE(started.family(), QFontInfo(before.ToQFont()).family());
        QCOMPARE(started.pointSize(), before.Size);
        QCOMPARE(started.bold(), before.Bold);
        QCOMPARE(started.italic(), before.Italic);
        QCOMPARE(*m.PrintFonts.Font(tag), before);
    }

    void unreadableSettingsAreNeverOverwritten()
    {
        m_main.reset();
        const QString path = AppDataDir() + "common.dat";
        QFile::remove(path);
        QVERIFY(QDir().mkdir(path)); // cannot be read whatever the rights
        Start();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QVERIFY(Prompts().Messages[0].text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(!Prompts().Messages[0].text.contains(QStringLiteral("пошкоджено")));
        // Closing would save the defaults over it; it says so instead.
        m_main.reset();
        QCOMPARE(int(Prompts().Messages.size()), 2);
        QCOMPARE(Prompts().Messages[1].icon, TPrompt::Icon::Warning);
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(!QFileInfo::exists(path + ".damaged"));
    }

    void fileMovedAsideByTheCommandLineIsToldAtStart()
    {
        m_main.reset();
        QFile f(AppDataDir() + "common.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rubbish");
        f.close();
        // What the command line does: it can only say so on its standard error.
        TCommonSettings s;
        TPrintFonts fonts;
        const TSettingsLoad loaded = TSettingsFile(AppDataDir()).Load(false, s, fonts);
        QCOMPARE(loaded.State, TSettingsState::Damaged);
        Start();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QVERIFY(Prompts().Messages[0].text.contains(QDir::toNativeSeparators(loaded.KeptAside)));
        Restart();
        QCOMPARE(int(Prompts().Messages.size()), 1); // once
    }

    void rememberedLayoutIsLoaded()
    {
        TMainF& m = Main();
        const QString path = AppDataDir() + "мій макет.blf";
        m.BlankLayout.Field("edSeriaX")->Text = "41";
        QVERIFY(m.BlankLayout.SaveSettings(path));
        m.BlankLayout.BlankFileName = path;
        Restart();
        QCOMPARE(Main().BlankLayout.BlankFileName, path);
        QCOMPARE(Main().BlankLayout.Line(TLineId::SeriaLine).X(), 41);
        QCOMPARE(Main().windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"мій макет\""));
        // A remembered file that is gone: the initial layout, the name still shown.
        QFile::remove(path);
        Restart();
        QCOMPARE(Main().BlankLayout.Line(TLineId::SeriaLine).X(), 30);
        QCOMPARE(Main().BlankLayout.Line(TLineId::TopGenderLine).X(), 16);
        QCOMPARE(Main().windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"мій макет\""));
    }

    void screenshot()
    {
        TMainF& m = Main();
        OpenPanel();
        m.dtpBeginDate->setDate(QDate(2022, 9, 1));
        m.dtpEndDate->setDate(QDate(2025, 6, 28));
        m.edSchool1->setFocus();
        Type(m.edSchool1, QStringLiteral("Державному навчальному закладі"));
        m.edSchool2->setFocus();
        Type(m.edSchool2, QStringLiteral("«Київський центр професійної освіти»"));
        m.edProfession1->setText(QStringLiteral("Кухар; кондитер"));
        m.mmQualification->setPlainText(QStringLiteral("кухар 4-го розряду\nкондитер 3-го розряду"));
        m.edGolova->setText(QStringLiteral("О. Петренко"));
        m.edDirector->setText(QStringLiteral("І. Коваль"));
        QVERIFY(m.grab().save(OutputDir() + "/shared-data-panel.png"));
    }
};

QTEST_MAIN(TestSharedData)
#include "tst_SharedData.moc"

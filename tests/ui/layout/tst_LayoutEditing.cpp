#include "core/base/AppInfo.h"
#include "core/base/IniFile.h"
#include "core/base/TextUtils.h"
#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/layout/BlankSettingsF.h"
#include "ui/layout/LayoutController.h"
#include "ui/preview/GuideLines.h"
#include "ui/preview/PreviewController.h"
#include "ui/shell/MainF.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
#include "support/TestSupport.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// The preview and the layout editing over one session, wired as the window
// wires them: a finished move on the preview is recorded by the layout, and
// the frame's title follows the layout file.
struct TRig {
    // Declared first so it is destroyed last, after the shell and its frame; the controllers,
    // deleted in the destructor body, go before both.
    TSession session;
    TStandInShell shell;
    // Raw pointers that the rig deletes in its destructor, layout before preview.
    TPreviewController* preview = nullptr;
    TLayoutController* layout = nullptr;

    TRig()
    {
        // The preview is built first because AddLayout takes it, which is how a finished move on
        // the preview reaches the layout.
        preview = AddPreview(session, shell);
        layout = AddLayout(session, shell, *preview);
        // Rebuilds the frame title from the layout file name and the imported sheet on each
        // titleChanged; tests call Flush before reading the title.
        QObject::connect(&session, &TSession::titleChanged, &shell.Frame, [this] {
            shell.Frame.setWindowTitle(
                MainCaption(session.BlankLayout.BlankFileName, session.ImportedSheetFile));
        });
        // What showing the window does.
        layout->InitBlankLayout();
    }
    ~TRig()
    {
        // The controllers watch the session, which goes after the frame.
        delete layout;
        // The layout goes first because it was built with a reference to the preview.
        delete preview;
    }

    TActions& Actions() { return *shell.Actions; }
    bool Modified() const { return session.History.Modified(); }
};

} // namespace

// Each slot runs with a fresh data-folder guard and an emptied scripted prompt; the rig or the
// window is built on first use and torn down in cleanup.
class TestLayoutEditing : public QObject {
    Q_OBJECT
private:
    // Lives across all tests, created in initTestCase; init only clears its messages and
    // questions.
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TRig> m_rig;
    std::unique_ptr<TMainF> m_main;
    // One temporary folder for the whole run, so a file such as ours.blf written by one test is
    // still there in later ones.
    QTemporaryDir m_dir;

    TScriptedPrompt& Prompts() { return **m_prompt; }

    // Builds the rig lazily, so a test that calls Rig() without ShowRig works on a hidden frame.
    TRig& Rig()
    {
        if (!m_rig) {
            m_rig = std::make_unique<TRig>();
        }
        return *m_rig;
    }
    // The rig's frame shown and active, so the window's shortcuts reach the commands.
    bool ShowRig()
    {
        TRig& r = Rig();
        r.shell.Frame.show();
        r.shell.Frame.activateWindow();
        // Key clicks sent to the frame need it active, so the test fails here rather than sending
        // them to an inactive window.
        if (!QTest::qWaitForWindowActive(&r.shell.Frame)) {
            return false;
        }
        QCoreApplication::processEvents();
        return true;
    }
    // The whole window, for what only it has: the ribbon's label and closing.
    bool ShowWindow()
    {
        // Drops any rig first, so only the window's session exists while it is shown.
        m_rig.reset();
        m_main = std::make_unique<TMainF>();
        m_main->show();
        if (!QTest::qWaitForWindowExposed(m_main.get())) {
            return false;
        }
        QCoreApplication::processEvents();
        return true;
    }

    // Prefers the window when one exists; otherwise builds the rig if needed.
    TBlankLayout& Layout() { return m_main ? m_main->Session.BlankLayout : Rig().session.BlankLayout; }
    TImgLine& Line(TLineId id) { return Layout().Line(id); }
    TGuideLines& GuideLines() { return m_main ? *m_main->Preview->GuideLines : *Rig().preview->GuideLines; }

    // A nudge of the active line, as the arrow keys give it.
    void Nudge(TLineId id, int key)
    {
        // The key acts on the active line, so the line is made active first; one nudge is one
        // millimetre, e.g. DayLine 130 up to 129.
        GuideLines().SetActiveLine(&Line(id));
        GuideLines().KeyReleased(key, Qt::NoModifier);
    }
    // Delivers posted events so their effects, such as the title changes checked after it, are in
    // place.
    void Flush() { QCoreApplication::sendPostedEvents(); }

private slots:
    void initTestCase()
    {
        // Qt's test mode points standard paths at test locations, away from the user's own
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        // Comma decimal separator by default, which saved values such as 25,5 depend on.
        QLocale::setDefault(CommaLocale());
        m_prompt = std::make_unique<TPromptGuard>();
    }

    void init()
    {
        m_folders = std::make_unique<TDataFolderGuard>();
        Prompts().Messages.clear();
        Prompts().Questions.clear();
    }

    void cleanup()
    {
        // Window and rig go before the folder guard; then the prompt's Unanswered count must be
        // zero.
        m_main.reset();
        m_rig.reset();
        m_folders.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void twoMovesThenUndoTwice()
    {
        QVERIFY(ShowRig());
        TRig& r = Rig();
        TActions& a = r.Actions();
        QVERIFY(!a.acUndo->isEnabled());
        // Down moves SeriaLine from 22 to 23 and drags NumberLine along; Right then changes only
        // X, as the first undo shows.
        Nudge(TLineId::SeriaLine, Qt::Key_Down);
        Nudge(TLineId::SeriaLine, Qt::Key_Right);
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 23.0);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 23.0);
        QVERIFY(r.Modified());
        QVERIFY(r.layout->LayoutModified());
        QCOMPARE(r.shell.ActivePage(), TShell::TPage::Maket);
        QCOMPARE(r.shell.StatusText(1), QStringLiteral("Зміни макету бланку не збережені !"));
        QVERIFY(a.acUndo->isEnabled() && a.acSaveBlankSettings->isEnabled() &&
                a.acRestoreDefaultBlank->isEnabled());
        // The layout dialog's fields follow.
        QCOMPARE(static_cast<QDoubleSpinBox*>(r.layout->BlankSettingsF->FieldControl("edSeriaY"))->value(),
                 23.0);

        // Ctrl+Z through the active frame undoes only the Right move: X returns to 30, Y stays 23
        // and the history is still modified.
        QTest::keyClick(&r.shell.Frame, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Line(TLineId::SeriaLine).X(), 30);
        QVERIFY(r.Modified());
        // The second undo returns both lines to 22 and clears the status text and every modified
        // mark.
        a.acUndo->trigger();
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 22.0);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 22.0);
        QVERIFY(!r.Modified());
        QCOMPARE(r.shell.StatusText(1), QString());
        QVERIFY(!a.acUndo->isEnabled() && !a.acRestoreDefaultBlank->isEnabled() &&
                !a.acSaveBlankSettings->isEnabled());
    }

    void moveSaveMoveUndo()
    {
        TRig& r = Rig();
        const QString file = m_dir.filePath("ours.blf");
        // DayLine goes from 130 to 129 before the first save.
        Nudge(TLineId::DayLine, Qt::Key_Up);
        Prompts().FileNames = {file}; // no file current: Save asks for one
        r.Actions().acSaveBlankSettings->trigger();
        QVERIFY(!r.Modified());
        QCOMPARE(r.session.BlankLayout.BlankFileName, file);
        IniFile ini;
        QVERIFY(ini.Load(file));
        // 32 sections, the same full set the dialog's Apply writes below.
        QCOMPARE(ini.Sections().size(), 32);
        QCOMPARE(ini.ReadString("DayLine", "Y"), QStringLiteral("129"));
        Flush();
        // The title shows the file's base name without its extension.
        QCOMPARE(r.shell.Frame.windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"ours\""));

        Nudge(TLineId::DayLine, Qt::Key_Up);
        // Undo past the save: the first step returns to the saved 129 with records still pending,
        // the second reaches 130, where the history reports unmodified.
        r.Actions().acUndo->trigger();
        QCOMPARE(Line(TLineId::DayLine).Y(), 129.0);
        QVERIFY(r.Modified()); // records remain
        r.Actions().acUndo->trigger();
        QCOMPARE(Line(TLineId::DayLine).Y(), 130.0);
        QVERIFY(!r.Modified());
    }

    // The ribbon's label shows while the layout is modified; a click on it
    // saves, without asking once the layout has a file.
    void clickOnTheLabelSaves()
    {
        // The label lives on the window's tshMaket page, so this test needs the whole window
        // rather than the rig.
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        const QString file = m_dir.filePath("ours.blf");
        QVERIFY(!m.lblModified->isVisibleTo(m.tshMaket));
        Nudge(TLineId::DayLine, Qt::Key_Up);
        QVERIFY(m.lblModified->isVisibleTo(m.tshMaket));
        Prompts().FileNames = {file};
        m.Actions->acSaveBlankSettings->trigger();
        QVERIFY(!m.Session.History.Modified());
        QVERIFY(!m.lblModified->isVisibleTo(m.tshMaket));
        // Undo after the save brings DayLine back to 130, so the next nudge gives 129 again.
        m.Actions->acUndo->trigger();
        QCOMPARE(Line(TLineId::DayLine).Y(), 130.0);

        Nudge(TLineId::DayLine, Qt::Key_Up);
        QVERIFY(m.lblModified->isVisibleTo(m.tshMaket));
        // The layout already has ours.blf, so the click saves there without asking for a name.
        QTest::mouseClick(m.lblModified, Qt::LeftButton);
        QVERIFY(!m.Session.History.Modified());
        QVERIFY(!m.lblModified->isVisibleTo(m.tshMaket));
        QVERIFY(Prompts().FileNames.empty());
        IniFile ini;
        QVERIFY(ini.Load(file));
        QCOMPARE(ini.ReadString("DayLine", "Y"), QStringLiteral("129"));
    }

    void cancelledSaveKeepsTheMarks()
    {
        TRig& r = Rig();
        Nudge(TLineId::RegNumLine, Qt::Key_Left);
        // An empty name cancels the save dialog: nothing is written and the layout keeps its marks
        // and has no file.
        Prompts().FileNames = {QString()};
        r.Actions().acSaveBlankSettings->trigger();
        QVERIFY(r.Modified());
        QVERIFY(r.session.BlankLayout.BlankFileName.isEmpty());
    }

    void restoreThenUndo()
    {
        TRig& r = Rig();
        Nudge(TLineId::GolovaLine, Qt::Key_Down);
        // Restore reports one message, reloads the defaults (GolovaLine Y 103, TopGenderLine X 15)
        // and counts as unmodified, yet stays undoable.
        r.Actions().acRestoreDefaultBlank->trigger();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].text,
                 QStringLiteral("Встановлені налаштування макету за замовчуванням"));
        QCOMPARE(Line(TLineId::GolovaLine).Y(), 103.0);
        QCOMPARE(Line(TLineId::TopGenderLine).X(), 15); // the file defaults
        QVERIFY(!r.Modified());
        QVERIFY(r.Actions().acUndo->isEnabled());
        r.Actions().acUndo->trigger();
        QCOMPARE(Line(TLineId::GolovaLine).Y(), 103.0); // back to where it was before the move
        QVERIFY(!r.Modified());
    }

    void openWhileModifiedKeepsTheMarks()
    {
        TRig& r = Rig();
        const QString other = m_dir.filePath("other.blf");
        IniFile ini;
        // A file with a single section; opening it sets SeriaLine X to 44 while the earlier
        // Fio1Line move keeps the history modified.
        ini.WriteInteger("SeriaLine", "X", 44);
        QVERIFY(ini.Save(other));
        Nudge(TLineId::Fio1Line, Qt::Key_Down);
        Prompts().FileNames = {other};
        r.Actions().acOpenBlank->trigger();
        Flush();
        QCOMPARE(Line(TLineId::SeriaLine).X(), 44);
        QVERIFY(r.Modified());
        QVERIFY(r.Actions().acRestoreDefaultBlank->isEnabled());
        QVERIFY(r.shell.Frame.windowTitle().endsWith("\"other\""));
        // Save goes to the opened file without asking and fills in all 32 sections, though it held
        // only one.
        r.Actions().acSaveBlankSettings->trigger(); // writes the opened file
        QVERIFY(ini.Load(other));
        QCOMPARE(ini.ReadInteger("SeriaLine", "X", 0), 44);
        QCOMPARE(ini.Sections().size(), 32);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveTo"); // for Yes: the save-as answer
        QTest::addColumn<bool>("closes");
        // saveTo "-" means no save dialog is scripted; an empty string cancels the save-as after
        // Yes.
        QTest::newRow("Yes saves and closes") << int(TPrompt::Answer::Yes) << "close.blf" << true;
        QTest::newRow("Yes with a cancelled save stays") << int(TPrompt::Answer::Yes) << "" << false;
        QTest::newRow("No closes without saving") << int(TPrompt::Answer::No) << "-" << true;
        QTest::newRow("Cancel stays") << int(TPrompt::Answer::Cancel) << "-" << false;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, closes);
        QVERIFY(ShowWindow());
        TMainF& m = *m_main;
        // With nothing modified, close succeeds without a question; show brings the window back
        // for the real case.
        QVERIFY(m.close()); // nothing modified: no question
        m.show();
        // Moving YearLine makes the layout modified, so this close asks.
        Nudge(TLineId::YearLine, Qt::Key_Right);
        Prompts().Answers = {TPrompt::Answer(answer)};
        // Only the Yes rows script a name, for the save-as that Yes leads to.
        if (saveTo != "-") {
            Prompts().FileNames = {saveTo.isEmpty() ? QString() : m_dir.filePath(saveTo)};
        }
        // close returns whether the window closed: Yes with a saved file and No close it, while a
        // cancelled save or Cancel keep it open.
        QCOMPARE(m.close(), closes);
        QCOMPARE(Prompts().Questions.last(), QStringLiteral("Зміни макету бланку не збережені! Зберегти?"));
        if (!saveTo.isEmpty() && saveTo != "-") {
            QVERIFY(QFile::exists(m_dir.filePath(saveTo)));
        }
    }

    void dialogApplyOkCancel()
    {
        TRig& r = Rig();
        TBlankSettingsF& d = *r.layout->BlankSettingsF;
        const QString file = m_dir.filePath("dialog.blf");
        // Apply with no current file asks for a name; the file holds all 31 lines.
        Prompts().FileNames = {file};
        // With no current file, Apply asks for a name, saves there and returns true.
        QVERIFY(d.btnApplyClick());
        Flush();
        QCOMPARE(r.session.BlankLayout.BlankFileName, file);
        QCOMPARE(d.windowTitle(), QStringLiteral("Налаштування макету бланка Додатку: \"dialog\""));
        IniFile ini;
        QVERIFY(ini.Load(file));
        QCOMPARE(ini.Sections().size(), 32);

        // 25.5 in "Зверху (обидві)" and OK: both lines move; the file has the locale's separator.
        static_cast<QDoubleSpinBox*>(d.FieldControl("edSeriaY"))->setValue(25.5);
        // OK writes 25.5 to both SeriaLine and NumberLine and saves to the current file, as 25,5
        // in the comma locale.
        d.btnOKClick();
        Flush();
        QCOMPARE(Line(TLineId::SeriaLine).Y(), 25.5);
        QCOMPARE(Line(TLineId::NumberLine).Y(), 25.5);
        QVERIFY(ini.Load(file));
        QCOMPARE(ini.ReadString("SeriaLine", "Y"), QStringLiteral("25,5"));
        QCOMPARE(ini.ReadString("NumberLine", "Y"), QStringLiteral("25,5"));

        // The page fields take digits only; an empty one applies 148.
        auto* height = static_cast<QLineEdit*>(d.FieldControl("edPageHeight"));
        height->setFocus();
        height->clear();
        // The x keystroke is refused, leaving 15 in the field.
        QTest::keyClicks(height, "1x5");
        QCOMPARE(height->text(), QStringLiteral("15"));
        height->clear();
        d.btnApplyClick();
        QCOMPARE(r.session.BlankLayout.PageHeight(), 148);
        // No minus sign in an X field.
        auto* x = static_cast<QSpinBox*>(d.FieldControl("edSeriaX"));
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, "-7");
        QCOMPARE(x->value(), 7);

        // Cancel discards what was typed.
        static_cast<QSpinBox*>(d.FieldControl("edQual1X"))->setValue(1);
        // Cancel resets the fields to the layout's values, 159 for Qual1 X, and the following
        // Apply shows the line never took 1.
        d.btnCancel->click();
        QCOMPARE(static_cast<QSpinBox*>(d.FieldControl("edQual1X"))->value(), 159);
        d.btnApplyClick();
        QCOMPARE(Line(TLineId::Qual1Line).X(), 159);
    }

    void dialogRestoreAndOpen()
    {
        TRig& r = Rig();
        TBlankSettingsF& d = *r.layout->BlankSettingsF;
        const QString partial = m_dir.filePath("partial.blf");
        IniFile ini;
        ini.WriteInteger("GolovaLine", "X", 150);
        QVERIFY(ini.Save(partial));
        Prompts().FileNames = {partial};
        // Opening a file with only GolovaLine sets its X to 150, gives the other lines their
        // defaults, such as DirectorLine X 178, and reloads the dialog's fields.
        QVERIFY(d.btnOpenClick());
        Flush();
        QCOMPARE(Line(TLineId::GolovaLine).X(), 150);
        QCOMPARE(Line(TLineId::DirectorLine).X(), 178); // missing sections take defaults
        QCOMPARE(static_cast<QSpinBox*>(d.FieldControl("edGolovaX"))->value(), 150);

        // Restore puts GolovaLine back to 178, reports one message, changes the title to the
        // default layout's caption and leaves the dialog's result Accepted.
        d.btnRestoreDefaultsClick();
        Flush();
        QCOMPARE(Prompts().Messages.back().text,
                 QStringLiteral("Встановлені налаштування макету за замовчуванням"));
        QCOMPARE(Line(TLineId::GolovaLine).X(), 178);
        QVERIFY(r.shell.Frame.windowTitle().endsWith("\"За замовчуванням\""));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A position typed with either separator is taken under either locale: a Y
    // field keeps the fraction, a whole-millimetre X field rounds it, and neither
    // runs the digits together (25.5 -> 255).
    void typedPositionUnderEitherLocale_data()
    {
        QTest::addColumn<bool>("commaLocale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // Y rows: either separator gives 25.5, written back with the current locale's separator.
        QTest::newRow("Y, comma locale, point") << true << "Y"
                                                << "25.5"
                                                << "25,5";
        QTest::newRow("Y, comma locale, comma") << true << "Y"
                                                << "25,5"
                                                << "25,5";
        QTest::newRow("Y, point locale, point") << false << "Y"
                                                << "25.5"
                                                << "25.5";
        QTest::newRow("Y, point locale, comma") << false << "Y"
                                                << "25,5"
                                                << "25.5";
        // X rows round to whole millimetres: 30.4 gives 30, 30.6 gives 31, and the point-locale
        // half row gives 30 for 30.5.
        QTest::newRow("X, comma locale, point") << true << "X"
                                                << "30.4"
                                                << "30";
        QTest::newRow("X, comma locale, comma") << true << "X"
                                                << "30,6"
                                                << "31";
        QTest::newRow("X, point locale, comma") << false << "X"
                                                << "30,6"
                                                << "31";
        QTest::newRow("X, point locale, point, a half") << false << "X"
                                                        << "30.5"
                                                        << "30";
        QTest::newRow("X, whole") << true << "X"
                                  << "41"
                                  << "41";
    }
    void typedPositionUnderEitherLocale()
    {
        QFETCH(bool, commaLocale);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        // The old rig goes first so the new one is built under the locale set next.
        m_rig.reset();
        TLocaleGuard locale(commaLocale ? CommaLocale() : PointLocale());
        m_rig = std::make_unique<TRig>();
        TBlankSettingsF& d = *Rig().layout->BlankSettingsF;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Y fields are double spin boxes and X fields integer ones; the common base class takes
        // both.
        auto* box = static_cast<QAbstractSpinBox*>(d.FieldControl("edSeria" + key));
        box->setFocus();
        box->selectAll();
        // Typed over the selection, so the field holds only the new text.
        QTest::keyClicks(box, typed);
        const QString file = m_dir.filePath("typed.blf");
        Prompts().FileNames = {file};
        QVERIFY(d.btnApplyClick()); // the field still has the focus
        d.hide();
        const TImgLine& line = Line(TLineId::SeriaLine);
        // StrToFloatAnySep reads the expected text with either separator, so one comparison covers
        // the double Y and the integer X.
        QCOMPARE(key == "Y" ? line.Y() : double(line.X()), StrToFloatAnySep(saved, -1));
        IniFile ini;
        QVERIFY(ini.Load(file));
        QCOMPARE(ini.ReadString("SeriaLine", key), saved);
        m_rig.reset(); // built under this locale; the next test builds its own
    }

    // Every save goes through the dialog's one-decimal fields; what nobody
    // edited must come back exactly as it was read.
    void untouchedHundredthsSurviveEverySave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+S after a nudge") << "ctrl+s";
        QTest::newRow("dialog Apply") << "apply";
        QTest::newRow("dialog OK") << "ok";
        QTest::newRow("Yes on closing") << "close";
    }
    void untouchedHundredthsSurviveEverySave()
    {
        QFETCH(QString, how);
        QVERIFY(ShowRig()); // Ctrl+S reaches the command through the frame
        TRig& r = Rig();
        TBlankSettingsF& d = *r.layout->BlankSettingsF;
        const QString file = m_dir.filePath("hundredths.blf");
        IniFile ini;
        // Hundredths written with both separators, including a NonLinesData value; after the save
        // each comes back unchanged in value, with a comma.
        ini.WriteString("Fio1Line", "Y", "31,25");
        ini.WriteString("School1Line", "Y", "40.05");
        ini.WriteString("NonLinesData", "LeftLastY", "136,75");
        QVERIFY(ini.Save(file));
        Prompts().FileNames = {file};
        QVERIFY(d.btnOpenClick());
        Flush();
        QCOMPARE(Line(TLineId::Fio1Line).Y(), 31.25);

        // Four routes to a save, each putting DayLine at 129: a nudge with Ctrl+S, the DateY field
        // with Apply or OK, or a nudge answered Yes on closing.
        if (how == "ctrl+s") {
            Nudge(TLineId::DayLine, Qt::Key_Up);
            QTest::keyClick(&r.shell.Frame, Qt::Key_S, Qt::ControlModifier);
        } else if (how == "apply" || how == "ok") {
            // ReadFields loads the opened layout into the fields before one of them is edited.
            d.ReadFields();
            static_cast<QDoubleSpinBox*>(d.FieldControl("edDateY"))->setValue(129.0);
            // Apply's result is dropped through void so both branches of the conditional have one
            // type.
            how == "ok" ? d.btnOKClick() : void(d.btnApplyClick());
        } else {
            Nudge(TLineId::DayLine, Qt::Key_Up);
            Prompts().Answers = {TPrompt::Answer::Yes};
            // The Yes answer makes the close query save to the opened file, and the query returns
            // true.
            QVERIFY(r.layout->FormCloseQuery()); // what closing the window asks
        }
        Flush();
        QVERIFY(ini.Load(file));
        QCOMPARE(ini.ReadString("DayLine", "Y"), QStringLiteral("129"));
        QCOMPARE(ini.ReadString("Fio1Line", "Y"), QStringLiteral("31,25"));
        // 40.05 comes back as 40,05: the value is kept and the separator becomes the locale's.
        QCOMPARE(ini.ReadString("School1Line", "Y"), QStringLiteral("40,05"));
        QCOMPARE(ini.ReadString("NonLinesData", "LeftLastY"), QStringLiteral("136,75"));
        QCOMPARE(Line(TLineId::Fio1Line).Y(), 31.25);
    }

    void saveAsKeepsTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("existing");
        // A dot inside the name is not taken as an extension, so .blf is added; a name already
        // ending in .blf, in either case, is kept as typed.
        QTest::newRow("a dot in the name") << "зразок.нове"
                                           << "зразок.нове.blf" << false;
        QTest::newRow("initials") << "Макет А.Б"
                                  << "Макет А.Б.blf" << false;
        QTest::newRow("already there") << "ours.blf"
                                       << "ours.blf" << false;
        QTest::newRow("other case") << "OURS.BLF"
                                    << "OURS.BLF" << false;
        QTest::newRow("added name exists: asked") << "зразок.нове"
                                                  << "зразок.нове.blf" << true;
    }
    void saveAsKeepsTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        TBlankSettingsF& d = *Rig().layout->BlankSettingsF;
        // When the name with .blf added already exists, one question naming that file is asked; No
        // cancels the save and leaves the old one-section file as it was.
        if (existing) {
            IniFile old;
            old.WriteInteger("GolovaLine", "X", 1);
            QVERIFY(old.Save(dir.filePath(saved)));
            Prompts().FileNames = {dir.filePath(typed)};
            Prompts().Answers = {TPrompt::Answer::No};
            QVERIFY(!d.btnSaveClick());
            QCOMPARE(Prompts().Questions.size(), 1);
            QVERIFY(Prompts().Questions.constFirst().contains(saved));
            IniFile back;
            QVERIFY(back.Load(dir.filePath(saved)));
            QCOMPARE(back.Sections(), QStringList{"GolovaLine"});
            // Yes for the retry below, which then overwrites the existing file.
            Prompts().Answers = {TPrompt::Answer::Yes};
        }
        Prompts().FileNames = {dir.filePath(typed)};
        QVERIFY(d.btnSaveClick());
        QCOMPARE(Rig().session.BlankLayout.BlankFileName, dir.filePath(saved));
        // Only the saved name exists in the fresh folder: the typed name without .blf was never
        // written.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
        IniFile back;
        QVERIFY(back.Load(dir.filePath(saved)));
        QCOMPARE(back.Sections().size(), 32);
    }

    void openingANonLayoutSaysSoAndKeepsTheLayout()
    {
        TRig& r = Rig();
        Nudge(TLineId::DayLine, Qt::Key_Up);
        const QString bad = m_dir.filePath("empty.blf");
        // A zero-byte file, created and closed at once.
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Prompts().FileNames = {bad};
        // Opening it gives one message naming the file and leaves both the nudged DayLine at 129
        // and the current file name unchanged.
        r.Actions().acOpenBlank->trigger();
        QCOMPARE(Prompts().Messages.size(), size_t(1));
        QVERIFY(Prompts().Messages.back().text.contains("empty.blf"));
        QCOMPARE(Line(TLineId::DayLine).Y(), 129.0);
        QVERIFY(r.session.BlankLayout.BlankFileName != bad);
    }

    // On a 1366 x 768 screen with a desktop panel every field and button of the
    // layout dialog is on screen without scrolling.
    void dialogFitsASchoolScreen()
    {
        TBlankSettingsF& d = *Rig().layout->BlankSettingsF;
        // Height left for the dialog: 768 - 40 - 32 = 696.
        constexpr int Panel = 40, TitleBar = 32;
        const QSize screen(1366, 768 - Panel - TitleBar);
        d.ReadFields();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.resize(screen); // the offscreen screen is smaller than a school's
        QCoreApplication::processEvents();
        // The dialog must not stay larger than the target after the resize; the failure message
        // shows the size it kept.
        QVERIFY2(d.width() <= screen.width() && d.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(d.width()).arg(d.height())));
        QList<QWidget*> controls;
        // One control for each layout field, then the six buttons.
        for (TLayoutField& f : Rig().session.BlankLayout.Fields()) {
            controls << d.FieldControl(f.Name);
        }
        controls << d.btnOK << d.btnCancel << d.btnApply << d.btnSave << d.btnOpen << d.btnRestoreDefaults;
        for (QWidget* w : controls) {
            QVERIFY(w);
            // Each control's rectangle in dialog coordinates must lie inside the dialog, and the
            // control must be visible.
            const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
            QVERIFY2(d.rect().contains(r) && w->isVisible(), qPrintable(w->objectName()));
            // Not hidden under the scroll area's edge either.
            auto* area = d.findChild<QScrollArea*>("FieldsArea");
            if (area->isAncestorOf(w)) {
                QVERIFY2(area->viewport()->rect().contains(
                             QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size())),
                         qPrintable(w->objectName()));
            }
        }
        // The grab is saved to the output folder so it can be looked at by eye.
        QVERIFY(d.grab().save(OutputDir() + "/layout-dialog-1366x768.png"));
        d.hide();
    }

    void dialogScreenshot()
    {
        // The same grab, at the dialog's own size.
        TBlankSettingsF& d = *Rig().layout->BlankSettingsF;
        d.ReadFields();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(OutputDir() + "/layout-dialog.png"));
        d.hide();
    }
};

// QTEST_MAIN builds the QApplication and runs each private slot in declaration order, with init
// and cleanup around each test.
QTEST_MAIN(TestLayoutEditing)
#include "tst_LayoutEditing.moc"

#include "core/base/AppFolders.h"
#include "core/data/CommonSettings.h"
#include "core/data/Session.h"
#include "core/render/DrawState.h"
#include "ui/base/Actions.h"
#include "ui/data/SharedDataPanel.h"
#include "ui/preview/PreviewController.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/print/FontsMenu.h"
#include "ui/shell/MainF.h"
#include "support/ScriptedPrompt.h"
#include "support/StandInShell.h"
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
#include <QHBoxLayout>
#include <QLineEdit>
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
    // Precondition: b has the same format as a and is at least as large, which holds for copies of
    // one preview buffer. Each scan line is compared byte for byte over a's bytesPerLine.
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
        // Each character is sent as a press and a release with Key_unknown and the character as
        // event text, so the field inserts it as typed text.
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The shared data without the window: a session, a stand-in for the window
// (shown, so the panel really toggles), the panel and the fonts menu, started
// and closed the way the window does it.
struct TRig {
    TSession session;
    TStandInShell shell;
    TSharedDataPanel* panel = new TSharedDataPanel(session, *shell.Actions, shell, shell.OverlayHost());
    TFontsMenu* fonts = new TFontsMenu(session, *shell.Actions, shell, &shell.Frame);
    // Only where a case looks at the preview.
    TPreviewController* preview = nullptr;

    // The preview filling the window under the panel, the echo wired as the window wires it.
    void AddPreview()
    {
        // The namespace qualifier reaches the free AddPreview, which this member's name would
        // otherwise hide. Events are processed so the preview has its size before FitZoom, and
        // RedrawPreview then fills the image the cases compare.
        preview = ::dudavavo::AddPreview(session, shell);
        // Typing in a school line is echoed on the preview, and Cancel restoring the lines reaches
        // the preview through the second connection.
        QObject::connect(panel, &TSharedDataPanel::schoolLineEdited, preview, &TPreviewController::EchoSchoolLine);
        QObject::connect(panel, &TSharedDataPanel::schoolLinesRestored, preview,
                         &TPreviewController::RestoreSchoolLines);
        QCoreApplication::processEvents();
        preview->FitZoom();
        preview->RedrawPreview();
    }
    // The panel itself sees a school line get the focus.
    void Focus(QLineEdit* field)
    {
        // Focus arrives through the event loop, so QTRY_VERIFY waits until the panel has seen it
        // before any typing starts.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
    }
};

} // namespace

class TestSharedData : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TPromptGuard> m_prompt;
    std::unique_ptr<TDataFolderGuard> m_folders;
    std::unique_ptr<TRig> m_rig;

    TRig& Rig() { return *m_rig; }
    TSharedDataPanel& Panel() { return *m_rig->panel; }
    TScriptedPrompt& Prompts() { return **m_prompt; }

    // As the window is shown: the settings read, then the school lines echoed.
    void Start()
    {
        m_rig = std::make_unique<TRig>();
        // The fixed 1280x800 size keeps the preview's geometry the same from run to run. The frame
        // is made active because focus, which Focus waits for, only goes to widgets of an active
        // window.
        m_rig->shell.Frame.resize(1280, 800);
        m_rig->shell.Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_rig->shell.Frame));
        QApplication::setActiveWindow(&m_rig->shell.Frame);
        QVERIFY(QTest::qWaitForWindowActive(&m_rig->shell.Frame));
        // Loading comes before the echo, so the echo starts from the saved school lines.
        Panel().LoadCommonSettings(false);
        Panel().StartSchoolEcho();
    }
    // As the window is closed: the settings written.
    void Stop()
    {
        // Saving happens while the rig still exists, as on closing the window; any message it
        // raises is recorded in the prompt.
        Panel().SaveCommonSettings();
        m_rig.reset();
    }
    void Restart()
    {
        Stop();
        Start();
    }
    void OpenPanel()
    {
        // The action toggles the panel, so it is triggered only when the panel is hidden;
        // triggering an open panel would close it.
        if (!Panel().isVisible()) {
            Rig().shell.Actions->acSharedData->trigger();
        }
        QVERIFY(Panel().isVisible());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // No data folder guard is made here, because init makes a new one for every case.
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
        // The rig is dropped without Stop, so nothing is saved, and it goes before the folder
        // guard that holds its data folder.
        m_rig.reset();
        m_folders.reset();
        QCOMPARE(Prompts().Unanswered, 0);
    }

    void firstStartTakesTheDefaults()
    {
        TRig& r = Rig();
        TSharedDataPanel& p = Panel();
        // On a first start, all four date pickers show today's date in dd.MM.yyyy.
        const QDate today = QDate::currentDate();
        for (QDateEdit* d : {p.dtpBeginDate, p.dtpEndDate, p.dtpComissiaDate, p.dtpDate}) {
            QCOMPARE(d->date(), today);
            QCOMPARE(d->displayFormat(), QStringLiteral("dd.MM.yyyy"));
        }
        // What the fields show is what is drawn.
        QCOMPARE(r.session.SharedData.BeginDate, today);
        QCOMPARE(r.session.SharedData.IssueDate, today);
        QVERIFY(r.session.AutoCheckUpdate);
        QCOMPARE(*r.session.PrintFonts.Font(TPrintFonts::FIO), TFontFIO());
        QCOMPARE(p.edSchool1->text(), QString());
        QVERIFY(!p.isVisible());
        QVERIFY(!r.shell.Actions->acSharedData->isChecked());
        QCOMPARE(r.session.BlankLayout.Line(TLineId::TopGenderLine).X(), 16);
        QVERIFY(Prompts().Messages.empty());
    }

    void panelShowsItsFieldsInOrder()
    {
        TSharedDataPanel& p = Panel();
        QAction* command = Rig().shell.Actions->acSharedData;
        OpenPanel();
        QVERIFY(command->isChecked());
        QCOMPARE(p.gbSchoolName->title(), QStringLiteral("Назва навчального закладу (навчався у чому?..)"));
        QVERIFY(p.gbSchoolName->property("hint").toString().startsWith(
            "Назва навчального закладу <b>в місцевому"));
        QCOMPARE(p.btnOK->text(), QStringLiteral("OK"));
        QCOMPARE(p.btnCancel->text(), QStringLiteral("Скасувати"));
        // Keyboard order: school, profession, qualification, chiefs, buttons, dates.
        QList<QWidget*> order;
        QWidget* w = p.edSchool1;
        // Walks 14 focus stops from edSchool1. The inner loop skips widgets that take no focus,
        // lie outside the panel, are hidden, or are the text field inside a QDateEdit, so each
        // picker counts once.
        for (int i = 0; i < 14; ++i, w = w->nextInFocusChain()) {
            // The date pickers' own text fields are parts of the pickers.
            while (w->focusPolicy() == Qt::NoFocus || !p.isAncestorOf(w) || w->isHidden() ||
                   qobject_cast<QDateEdit*>(w->parentWidget())) {
                w = w->nextInFocusChain();
            }
            order << w;
        }
        const QList<QWidget*> expected = {
            p.edSchool1,       p.edSchool2,  p.edProfession1,   p.edProfession2, p.edProfession3,
            p.mmQualification, p.edGolova,   p.edDirector,      p.btnOK,         p.btnCancel,
            p.dtpBeginDate,    p.dtpEndDate, p.dtpComissiaDate, p.dtpDate};
        QCOMPARE(order, expected);
        // Triggering the action again hides the panel and unchecks the action.
        command->trigger();
        QVERIFY(!p.isVisible());
        QVERIFY(!command->isChecked());
    }

    void okChecksTheSchoolLines_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        // Only two identical lines are refused. The comparison is exact, so a case change or a
        // trailing blank is enough to pass, and two empty lines pass too.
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
        TRig& r = Rig();
        TSharedDataPanel& p = Panel();
        OpenPanel();
        p.edSchool1->setText(first);
        p.edSchool2->setText(second);
        p.edProfession1->setText(QStringLiteral("Кухар"));
        // On acceptance the panel closes and the values go to the session and to common.dat (never
        // common.ini). On refusal the panel stays open with one message, and neither the session
        // nor the file changes.
        QTest::mouseClick(p.btnOK, Qt::LeftButton);
        QCOMPARE(p.isVisible(), !accepted);
        if (accepted) {
            QVERIFY(Prompts().Messages.empty());
            QCOMPARE(r.session.SharedData.School1, first);
            QCOMPARE(r.session.SharedData.School2, second);
            QCOMPARE(r.session.SharedData.Profession1, QStringLiteral("Кухар"));
            QVERIFY(QFile::exists(AppDataDir() + "common.dat"));
            QVERIFY(!QFile::exists(AppDataDir() + "common.ini"));
            QVERIFY(!r.shell.Actions->acSharedData->isChecked());
        } else {
            QCOMPARE(int(Prompts().Messages.size()), 1);
            QCOMPARE(Prompts().Messages[0].text,
                     QStringLiteral(
                         "Два рядки назви навчального закладу НЕ повинні дублюватися!\nВони потрібні для "
                         "розділення назви на дві частини"));
            QCOMPARE(r.session.SharedData.School1, QString());
            QCOMPARE(r.session.SharedData.Profession1, QString());
            QVERIFY(!QFile::exists(AppDataDir() + "common.dat"));
        }
    }

    void everythingSurvivesARestart()
    {
        TRig& r = Rig();
        TSharedDataPanel& p = Panel();
        OpenPanel();
        p.edSchool1->setText(QStringLiteral("Державному навчальному закладі \"Ліцей"));
        p.edSchool2->setText(QStringLiteral("ресторанного сервісу\""));
        p.edProfession1->setText(QStringLiteral("Кухар;"));
        p.edProfession2->setText(QStringLiteral("кондитер"));
        // The blank middle line is gone after the save-and-load round trip, as the check after the
        // restart shows.
        p.mmQualification->setPlainText(QStringLiteral("кухар 4-го розряду\n\nкондитер 3-го розряду"));
        p.edGolova->setText(QStringLiteral("О. Петренко"));
        p.edDirector->setText(QStringLiteral("І. Коваль"));
        p.dtpBeginDate->setDate(QDate(2022, 9, 1));
        p.dtpEndDate->setDate(QDate(2025, 6, 28));
        p.dtpComissiaDate->setDate(QDate(2025, 6, 20));
        p.dtpDate->setDate(QDate(2025, 6, 30));
        // The live fields are in the session before OK; the school line is not.
        QCOMPARE(r.session.SharedData.Golova, QStringLiteral("О. Петренко"));
        QCOMPARE(r.session.SharedData.EndDate, QDate(2025, 6, 28));
        QCOMPARE(r.session.SharedData.School1, QString());
        // The update flag and a font size are changed directly in the session, to show that
        // closing saves them along with the shared data.
        r.session.AutoCheckUpdate = false;
        r.session.PrintFonts.Font(TPrintFonts::School)->Size = 10;
        QTest::mouseClick(p.btnOK, Qt::LeftButton);
        // Restart destroys the rig and builds a new one, so r and p refer to freed objects
        // afterwards; the new rig and panel are taken as n and q.
        Restart();
        TRig& n = Rig();
        TSharedDataPanel& q = Panel();
        QCOMPARE(q.edSchool1->text(), QStringLiteral("Державному навчальному закладі \"Ліцей"));
        QCOMPARE(n.session.SharedData.School2, QStringLiteral("ресторанного сервісу\""));
        QCOMPARE(q.edProfession1->text(), QStringLiteral("Кухар;"));
        QCOMPARE(n.session.SharedData.Profession2, QStringLiteral("кондитер"));
        QCOMPARE(q.mmQualification->toPlainText(), QStringLiteral("кухар 4-го розряду\nкондитер 3-го розряду"));
        QCOMPARE(q.edGolova->text(), QStringLiteral("О. Петренко"));
        QCOMPARE(q.edDirector->text(), QStringLiteral("І. Коваль"));
        QCOMPARE(q.dtpBeginDate->date(), QDate(2022, 9, 1));
        QCOMPARE(q.dtpEndDate->date(), QDate(2025, 6, 28));
        QCOMPARE(q.dtpComissiaDate->date(), QDate(2025, 6, 20));
        QCOMPARE(q.dtpDate->date(), QDate(2025, 6, 30));
        QCOMPARE(n.session.SharedData.IssueDate, QDate(2025, 6, 30));
        QVERIFY(!n.session.AutoCheckUpdate);
        QCOMPARE(n.session.PrintFonts.Font(TPrintFonts::School)->Size, 10);
    }

    // The window's update box shows what the settings say.
    void windowShowsTheUpdateOption()
    {
        // The flag is saved by Stop and read by the real window, whose checkbox starts unchecked;
        // clicking it writes the flag back to the session.
        Rig().session.AutoCheckUpdate = false;
        Stop();
        TMainF m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY(!m.cbAutoCheckUpdate->isChecked());
        m.cbAutoCheckUpdate->click();
        QVERIFY(m.Session.AutoCheckUpdate);
    }

    void cancelKeepsLiveFieldsAndRestoresTheSchool()
    {
        Rig().AddPreview();
        TRig& r = Rig();
        TSharedDataPanel& p = Panel();
        OpenPanel();
        p.edSchool1->setText(QStringLiteral("Першому рядку"));
        p.edSchool2->setText(QStringLiteral("другому рядку"));
        p.edProfession1->setText(QStringLiteral("Кухар"));
        // OK confirms the first set of lines; the panel is then opened again to edit and cancel.
        QTest::mouseClick(p.btnOK, Qt::LeftButton);

        OpenPanel();
        r.Focus(p.edSchool2);
        p.edSchool2->setText(QStringLiteral("щось інше"));
        p.edDirector->setText(QStringLiteral("Новий Директор"));
        p.edProfession1->setText(QStringLiteral("Офіціант"));
        // After Cancel the field shows the confirmed school line again. The live director stays in
        // the session, while the profession keeps its confirmed value even though the field still
        // shows the typed one.
        QTest::mouseClick(p.btnCancel, Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QCOMPARE(p.edSchool2->text(), QStringLiteral("другому рядку"));
        // The school rows show the saved lines again, and nothing of what was typed: as a fresh
        // drawing would. (The live director is drawn at the next redraw, not by Cancel.)
        TPreviewController& preview = *r.preview;
        // A full redraw after Cancel may change only rows in the band from directorRow-29 to
        // directorRow, where the new director is drawn. The school rows lie above that band, so
        // Cancel had already drawn them as a full redraw does.
        const QImage afterCancel = preview.PanelPreview->ImgPreview.copy();
        preview.RedrawSupplement();
        const TBlankLayout& layout = r.session.BlankLayout;
        const int row1 = preview.DrawState.DevY(layout.Line(TLineId::School1Line).Y());
        const int row2 = preview.DrawState.DevY(layout.Line(TLineId::School2Line).Y());
        const int directorRow = preview.DrawState.DevY(layout.Line(TLineId::DirectorLine).Y());
        const QList<int> changed = ChangedRows(afterCancel, preview.PanelPreview->ImgPreview);
        QVERIFY(!changed.isEmpty()); // the director did wait for the redraw
        for (const int row : changed) {
            QVERIFY2(row > directorRow - 30 && row <= directorRow, qPrintable(QString::number(row)));
        }
        QVERIFY(row1 < directorRow - 30 && row2 < directorRow - 30);
        QCOMPARE(r.session.SharedData.School2, QStringLiteral("другому рядку"));
        // The live field takes effect at once, the confirmed one only at the next OK.
        QCOMPARE(r.session.SharedData.Director, QStringLiteral("Новий Директор"));
        QCOMPARE(r.session.SharedData.Profession1, QStringLiteral("Кухар"));
        QCOMPARE(p.edProfession1->text(), QStringLiteral("Офіціант"));

        // Closing without OK stores the live director and the old profession.
        Restart();
        QCOMPARE(Panel().edDirector->text(), QStringLiteral("Новий Директор"));
        QCOMPARE(Rig().session.SharedData.Profession1, QStringLiteral("Кухар"));

        OpenPanel();
        Panel().edProfession1->setText(QStringLiteral("Офіціант"));
        QTest::mouseClick(Panel().btnOK, Qt::LeftButton);
        QCOMPARE(Rig().session.SharedData.Profession1, QStringLiteral("Офіціант"));
    }

    void liveEchoRedrawsOnlyItsRow()
    {
        Rig().AddPreview();
        TRig& r = Rig();
        TSharedDataPanel& p = Panel();
        TPreviewController& preview = *r.preview;
        OpenPanel();
        r.Focus(p.edSchool1);
        const QImage before = preview.PanelPreview->ImgPreview.copy();
        QVERIFY(!before.isNull());
        Type(p.edSchool1, QStringLiteral("Ліцеї"));
        const QImage after = preview.PanelPreview->ImgPreview.copy();
        const QList<int> rows = ChangedRows(before, after);
        QVERIFY(!rows.isEmpty());
        // Every changed pixel row lies in the text cell that rests on School1Line.
        const double y = r.session.BlankLayout.Line(TLineId::School1Line).Y();
        // The line's Y in millimetres times PxPerMmY gives its pixel row: for example, Y 100 at 3
        // px per mm gives 300. Rows from 300 minus four font heights (exclusive) up to 300 are
        // accepted.
        const int bottom = qRound(y * preview.DrawState.PxPerMmY);
        const int cell = QFontMetrics(QFont(QStringLiteral("Times New Roman"))).height() * 4; // generous
        for (const int row : rows) {
            QVERIFY2(row < bottom + 1 && row > bottom - cell,
                     qPrintable(QString("%1 vs %2").arg(row).arg(bottom)));
        }
        // It looks exactly like the line drawn once in the school font over what was there.
        QImage expected = before.copy();
        // The expected image is the earlier image with the text painted once, in the school print
        // font and centred on the line's Y. The echo must match it pixel for pixel.
        QPainter painter(&expected);
        painter.setBrush(Qt::white);
        SelectPrintFont(painter, *r.session.PrintFonts.Font(TPrintFonts::School), preview.DrawState);
        preview.DrawState.TextOutAtCenter(painter, QStringLiteral("Ліцеї"), y);
        painter.end();
        QCOMPARE(after, expected);
        // Typing more erases what was drawn before.
        for (int i = 0; i < 5; ++i) {
            // Five backspaces delete the five typed letters, and the preview must then equal the
            // image from before typing.
            QTest::keyClick(p.edSchool1, Qt::Key_Backspace);
        }
        QCOMPARE(preview.PanelPreview->ImgPreview, before);
        // Not confirmed: the session keeps the saved line.
        QCOMPARE(r.session.SharedData.School1, QString());
    }

    void fontsMenuAndDialog()
    {
        TRig& r = Rig();
        TFontsMenu& menu = *r.fonts;
        // Separators are shown as "-", so the list captures the whole menu: seven font entries, a
        // separator and the reset entry.
        QStringList captions;
        for (QAction* a : menu.actions()) {
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(captions,
                 QStringList({"Серія та номер документа...", "Прізвище, ім'я та по батькові...",
                              "Назва навчального закладу...", "Професія...", "Предмети та оцінки...",
                              "Присвоєна кваліфікація...", "Прізвища начальників...", "-",
                              "Повернути всі шрифти за замовчуванням"}));
        QVERIFY(r.shell.Actions->acFonts->isEnabled());

        // Apply then Cancel keeps the applied font.
        TDtkFont applied = *r.session.PrintFonts.Font(TPrintFonts::School);
        applied.Name = QStringLiteral("Liberation Sans Narrow");
        applied.Color = Qt::darkRed;
        Prompts().FontAnswers.push_back({applied, std::nullopt});
        // The third entry is the school font: the dialog starts from the school default, and the
        // applied answer stays after the dialog's Cancel.
        menu.actions()[2]->trigger();
        QCOMPARE(Prompts().FontDialogStarts.last(), TFontSchool());
        QCOMPARE(*r.session.PrintFonts.Font(TPrintFonts::School), applied);

        // OK takes the choice; the dialog starts from the group's font.
        TDtkFont chosen = *r.session.PrintFonts.Font(TPrintFonts::FIO);
        // The scripted answer carries no applied font, only the chosen one with size 15, which the
        // menu stores for FIO.
        chosen.Size = 15;
        Prompts().FontAnswers.push_back({std::nullopt, chosen});
        menu.FontMenuClick(TPrintFonts::FIO);
        QCOMPARE(r.session.PrintFonts.Font(TPrintFonts::FIO)->Size, 15);
        menu.FontMenuClick(5); // no font: nothing, no dialog
        QCOMPARE(Prompts().FontDialogStarts.size(), 2);

        // Reset: No keeps, Yes restores every default.
        Prompts().Answers = {TPrompt::Answer::No};
        // The last action is the reset entry. Answering No keeps size 15, then FontMenuClick(-1)
        // reaches the same reset and Yes restores both changed groups.
        menu.actions().last()->trigger();
        QCOMPARE(Prompts().Questions.last(),
                 QStringLiteral("Ви дійсно бажаєте повернути всі шрифти до налаштувань за замовчуванням?"));
        QCOMPARE(r.session.PrintFonts.Font(TPrintFonts::FIO)->Size, 15);
        Prompts().Answers = {TPrompt::Answer::Yes};
        menu.FontMenuClick(-1);
        QCOMPARE(*r.session.PrintFonts.Font(TPrintFonts::FIO), TFontFIO());
        QCOMPARE(*r.session.PrintFonts.Font(TPrintFonts::School), TFontSchool());
    }

    void colourLastsUntilExit()
    {
        TRig& r = Rig();
        TDtkFont red = *r.session.PrintFonts.Font(TPrintFonts::Chiefs);
        // A colour changed in the dialog is in effect until the restart, after which the Chiefs
        // font is black again.
        red.Color = Qt::red;
        Prompts().FontAnswers.push_back({std::nullopt, red});
        r.fonts->FontMenuClick(TPrintFonts::Chiefs);
        QCOMPARE(r.session.PrintFonts.Font(TPrintFonts::Chiefs)->Color, QColor(Qt::red));
        Restart();
        QCOMPARE(Rig().session.PrintFonts.Font(TPrintFonts::Chiefs)->Color, QColor(Qt::black));
    }

    void damagedSettingsFileIsKeptAside()
    {
        // Stop comes first so closing does not overwrite the rubbish. Start then warns once, keeps
        // the file under a .damaged name and falls back to today's date.
        Stop();
        QFile f(AppDataDir() + "common.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rubbish");
        f.close();
        Start();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QCOMPARE(Prompts().Messages[0].icon, TPrompt::Icon::Warning);
        QVERIFY(QFile::exists(AppDataDir() + "common.dat.damaged"));
        QCOMPARE(Panel().dtpDate->date(), QDate::currentDate());
        QCOMPARE(Rig().session.SharedData.IssueDate, QDate::currentDate());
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
        TRig& r = Rig();
        const TDtkFont before = *r.session.PrintFonts.Font(tag);
        QCOMPARE(before.Name, QStringLiteral("Times New Roman"));
        // SetPrompt puts the real dialog prompt in and hands back the scripted one, which is
        // restored right after. The 10 ms timer accepts the modal dialog, which would otherwise
        // block FontMenuClick.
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
        r.fonts->FontMenuClick(tag);
        SetPrompt(std::move(scripted));
        // The family is compared with the one QFontInfo resolves, because the requested name may
        // be served by another installed face.
        QCOMPARE(started.family(), QFontInfo(before.ToQFont()).family());
        QCOMPARE(started.pointSize(), before.Size);
        QCOMPARE(started.bold(), before.Bold);
        QCOMPARE(started.italic(), before.Italic);
        QCOMPARE(*r.session.PrintFonts.Font(tag), before);
    }

    // A settings file that cannot be written must not take back confirmed lines on Cancel.
    void cancelKeepsConfirmedLinesTheFileCouldNotKeep()
    {
        Stop();
        const QString path = AppDataDir() + "common.dat";
        QFile::remove(path);
        QVERIFY(QDir().mkdir(path)); // cannot be read or replaced
        Start();
        // Start's own message is cleared, so the count below holds only the save failure that OK
        // reports.
        Prompts().Messages.clear();
        TSharedDataPanel& p = Panel();
        OpenPanel();
        p.edSchool1->setText(QStringLiteral("Ліцеї"));
        QTest::mouseClick(p.btnOK, Qt::LeftButton);
        QCOMPARE(int(Prompts().Messages.size()), 1); // not saved, and said so
        OpenPanel();
        QTest::mouseClick(p.btnCancel, Qt::LeftButton);
        QCOMPARE(p.edSchool1->text(), QStringLiteral("Ліцеї"));
        QCOMPARE(Rig().session.SharedData.School1, QStringLiteral("Ліцеї"));
        // The directory is removed only after Stop, and Start runs again so cleanup finds a rig to
        // drop.
        Stop();
        QVERIFY(QDir().rmdir(path));
        Start();
    }

    void unreadableSettingsAreNeverOverwritten()
    {
        Stop();
        const QString path = AppDataDir() + "common.dat";
        QFile::remove(path);
        QVERIFY(QDir().mkdir(path)); // cannot be read whatever the rights
        Start();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QVERIFY(Prompts().Messages[0].text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(!Prompts().Messages[0].text.contains(QStringLiteral("пошкоджено")));
        // With SettingsSafeToSave false, Stop warns instead of writing. The directory stays and no
        // .damaged copy is made, unlike a file with bad contents.
        QVERIFY(!Rig().session.SettingsSafeToSave);
        // Closing would save the defaults over it; it says so instead.
        Stop();
        QCOMPARE(int(Prompts().Messages.size()), 2);
        QCOMPARE(Prompts().Messages[1].icon, TPrompt::Icon::Warning);
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(!QFileInfo::exists(path + ".damaged"));
    }

    void fileMovedAsideByTheCommandLineIsToldAtStart()
    {
        Stop();
        QFile f(AppDataDir() + "common.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rubbish");
        f.close();
        // What the command line does: it can only say so on its standard error.
        TCommonSettings s;
        TPrintFonts fonts;
        // Load reports the file as Damaged and gives in KeptAside the name it was moved to. The
        // next Start tells of that name once, and a further restart does not repeat it.
        const TSettingsLoad loaded = TSettingsFile(AppDataDir()).Load(false, s, fonts);
        QCOMPARE(loaded.State, TSettingsState::Damaged);
        Start();
        QCOMPARE(int(Prompts().Messages.size()), 1);
        QVERIFY(Prompts().Messages[0].text.contains(QDir::toNativeSeparators(loaded.KeptAside)));
        Restart();
        QCOMPARE(int(Prompts().Messages.size()), 1); // once
    }

    // The remembered layout file and its name in the title: the window's start and close.
    void rememberedLayoutIsLoaded()
    {
        Stop();
        std::unique_ptr<TMainF> m;
        // Destroying the old window before building the next one saves its settings, which the new
        // window then reads.
        const auto restart = [&m] {
            m.reset(); // closing writes the settings
            m = std::make_unique<TMainF>();
            m->show();
            return QTest::qWaitForWindowExposed(m.get());
        };
        QVERIFY(restart());
        const QString path = AppDataDir() + "мій макет.blf";
        // Setting edSeriaX to 41 and saving the layout makes SeriaLine.X 41 after the reload. The
        // file name is remembered through the settings written on close.
        m->Session.BlankLayout.Field("edSeriaX")->Text = "41";
        QVERIFY(m->Session.BlankLayout.SaveSettings(path));
        m->Session.BlankLayout.BlankFileName = path;
        QVERIFY(restart());
        QCOMPARE(m->Session.BlankLayout.BlankFileName, path);
        QCOMPARE(m->Session.BlankLayout.Line(TLineId::SeriaLine).X(), 41);
        QCOMPARE(m->windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"мій макет\""));
        // A remembered file that is gone: the initial layout, the name still shown.
        QFile::remove(path);
        // With the file gone, the reload falls back to SeriaLine.X 30 and TopGenderLine.X 16, but
        // the remembered name stays in the title.
        QVERIFY(restart());
        QCOMPARE(m->Session.BlankLayout.Line(TLineId::SeriaLine).X(), 30);
        QCOMPARE(m->Session.BlankLayout.Line(TLineId::TopGenderLine).X(), 16);
        QCOMPARE(m->windowTitle(), QStringLiteral("Dudavavo 3.1 - Налаштування макету: \"мій макет\""));
    }

    void screenshot()
    {
        Rig().AddPreview();
        TRig& r = Rig();
        TSharedDataPanel& p = Panel();
        OpenPanel();
        p.dtpBeginDate->setDate(QDate(2022, 9, 1));
        p.dtpEndDate->setDate(QDate(2025, 6, 28));
        r.Focus(p.edSchool1);
        Type(p.edSchool1, QStringLiteral("Державному навчальному закладі"));
        r.Focus(p.edSchool2);
        Type(p.edSchool2, QStringLiteral("«Київський центр професійної освіти»"));
        p.edProfession1->setText(QStringLiteral("Кухар; кондитер"));
        p.mmQualification->setPlainText(QStringLiteral("кухар 4-го розряду\nкондитер 3-го розряду"));
        p.edGolova->setText(QStringLiteral("О. Петренко"));
        p.edDirector->setText(QStringLiteral("І. Коваль"));
        // Saves the whole frame, with the panel and the preview's echoed school lines, as
        // shared-data-panel.png in the output folder.
        QVERIFY(r.shell.Frame.grab().save(OutputDir() + "/shared-data-panel.png"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test; the moc include
// supplies the meta-object of the class declared in this .cpp.
QTEST_MAIN(TestSharedData)
#include "tst_SharedData.moc"

// The print fonts menu and the settings file of the main window.
#include "ui/shell/MainF.h"
#include "ui/base/Prompt.h"
#include "core/base/AppFolders.h"
#include "core/data/CommonSettings.h"
#include "core/base/IniFile.h"
#include "ui/layout/BlankSettingsF.h"
#include "ui/preview/GuideLines.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <stdexcept>

namespace dudavavo {

// Builds the fonts drop-down: one item per tag in TPrintFonts::MenuOrder, each holding its tag as
// data, then a reset item tagged -1. Every item runs FontMenuClick inside RunCommand.
void TMainF::CreateFontsMenu()
{
    FontsMenu = new QMenu(this);
    FontsMenu->setObjectName(QStringLiteral("FontsMenu"));
    for (const int tag : TPrintFonts::MenuOrder) {
        QAction* item = FontsMenu->addAction(TPrintFonts::MenuCaption(tag));
        item->setData(tag);
        connect(item, &QAction::triggered, this,
                [this, tag] { RunCommand(this, [this, tag] { FontMenuClick(tag); }); });
    }
    FontsMenu->addSeparator();
    QAction* reset = FontsMenu->addAction(QStringLiteral("Повернути всі шрифти за замовчуванням"));
    reset->setData(-1);
    connect(reset, &QAction::triggered, this, [this] { RunCommand(this, [this] { FontMenuClick(-1); }); });

    btnFonts->setMenu(FontsMenu);
    // With MenuButtonPopup the button's arrow opens the menu, and acFonts pops the same menu up
    // just below the button's lower-left corner.
    btnFonts->setPopupMode(QToolButton::MenuButtonPopup);
    acFonts->setEnabled(true);
    connect(acFonts, &QAction::triggered, this,
            [this] { FontsMenu->popup(btnFonts->mapToGlobal(QPoint(0, btnFonts->height()))); });
}

// Tag -1 puts every font back to its default, but only after a yes. Any other tag edits that one
// font, and a tag that PrintFonts does not know does nothing.
void TMainF::FontMenuClick(int tag)
{
    if (tag == -1) {
        if (Prompt().Question(this, QStringLiteral("Ви дійсно бажаєте повернути всі шрифти до налаштувань за "
                                                   "замовчуванням?"))) {
            PrintFonts.Reset();
        }
        RedrawSupplement(); // whatever the answer
        return;
    }
    TDtkFont* font = PrintFonts.Font(tag);
    if (!font) {
        return;
    }
    // The dialog edits a copy. Each time take runs, it looks the font up again by tag before
    // writing into it, and ChooseFont calls take while the user is still choosing. When ChooseFont
    // reports acceptance, the final choice is written once more.
    TDtkFont chosen = *font;
    const auto take = [this, tag](const TDtkFont& f) {
        if (TDtkFont* target = PrintFonts.Font(tag)) {
            *target = f;
        }
        RedrawSupplement(); // so the preview can be watched while choosing
    };
    if (Prompt().ChooseFont(this, chosen, take)) {
        take(chosen);
    }
}

// Copies the shared data fields, the blank file name and the update checkbox into a
// TCommonSettings, then writes them together with the print fonts. Nothing is written when there
// is no application data folder. Nothing is written either when SettingsSafeToSave is false, so a
// settings file that could not be read is left as it is. A failed write throws std::runtime_error
// carrying the text from Save.
void TMainF::SaveCommonSettings()
{
    if (AppDataDir().isEmpty()) {
        return; // no folder to keep them in; the user was told at start
    }
    const TSharedData data = CurrentSharedData();
    TCommonSettings s;
    s.School1 = data.School1;
    s.School2 = data.School2;
    s.IssueDate = data.IssueDate;
    s.BeginDate = data.BeginDate;
    s.EndDate = data.EndDate;
    s.ComissiaDate = data.ComissiaDate;
    s.Profession1 = data.Profession1;
    s.Profession2 = data.Profession2;
    s.Profession3 = data.Profession3;
    s.Qualification = data.Qualification;
    s.Golova = data.Golova;
    s.Director = data.Director;
    s.LastFileName = BlankLayout.BlankFileName;
    s.AutoCheckUpdate = cbAutoCheckUpdate->isChecked();
    if (!SettingsSafeToSave) {
        // Also said while the window is going away, then without it as parent.
        Prompt().Message(isVisible() ? this : nullptr,
                         QStringLiteral("Налаштування не збережено: наявний файл налаштувань «%1» не вдалося "
                                        "прочитати, і його не замінено.")
                             .arg(QDir::toNativeSeparators(TSettingsFile(AppDataDir()).EncipheredPath())),
                         TPrompt::Icon::Warning);
        return;
    }
    QString error;
    if (!TSettingsFile(AppDataDir()).Save(s, PrintFonts, error)) {
        throw std::runtime_error(error.toStdString());
    }
}

// With schoolLinesOnly, only the two school lines go into SharedData and their edits, and a notice
// is shown only for a damaged file. Otherwise every field, the last blank file name and then the
// blank layout are set as well. Without a data folder an empty IniFile is read, so the fields get
// whatever ReadCommonSettings gives when there are no values.
void TMainF::LoadCommonSettings(bool schoolLinesOnly)
{
    TCommonSettings s;
    TSettingsLoad loaded;
    QString earlierNotice;
    if (!AppDataDir().isEmpty()) {
        const TSettingsFile file(AppDataDir());
        loaded = file.Load(schoolLinesOnly, s, PrintFonts);
        SettingsSafeToSave = loaded.SafeToSave();
        // A damaged file the command line moved aside is told here, once.
        earlierNotice = file.TakeAsideNotice();
    } else {
        IniFile none;
        ReadCommonSettings(none, schoolLinesOnly, s, PrintFonts);
    }
    SharedData.School1 = s.School1;
    SharedData.School2 = s.School2;
    edSchool1->setText(s.School1);
    edSchool2->setText(s.School2);
    // The load's own message takes priority over the moved-aside notice, so at most one warning is
    // shown.
    const QString notice = !loaded.Message.isEmpty() ? loaded.Message : earlierNotice;
    if (!notice.isEmpty() && (!schoolLinesOnly || loaded.State == TSettingsState::Damaged)) {
        Prompt().Message(this, notice, TPrompt::Icon::Warning);
    }
    if (schoolLinesOnly) {
        return;
    }
    dtpDate->setDate(s.IssueDate);
    dtpBeginDate->setDate(s.BeginDate);
    dtpEndDate->setDate(s.EndDate);
    dtpComissiaDate->setDate(s.ComissiaDate);
    SharedData.Profession1 = s.Profession1;
    SharedData.Profession2 = s.Profession2;
    SharedData.Profession3 = s.Profession3;
    mmQualification->setPlainText(s.Qualification.join(QLatin1Char('\n')));
    edGolova->setText(s.Golova);
    edDirector->setText(s.Director);
    BlankLayout.BlankFileName = s.LastFileName;
    edProfession1->setText(s.Profession1);
    edProfession2->setText(s.Profession2);
    edProfession3->setText(s.Profession3);
    cbAutoCheckUpdate->setChecked(s.AutoCheckUpdate);
    // Runs last, so the layout sees the BlankFileName that was just set.
    InitBlankLayout();
}

// Loads the remembered blank file when it is named and exists. If reading it fails, the default
// layout is applied and the error is shown. "Restore default blank" is enabled only when a file
// really loaded. The settings window, if open, and the title are then refreshed.
void TMainF::InitBlankLayout()
{
    GuideLines->CreateImgLines();
    const QString remembered = BlankLayout.BlankFileName;
    bool loaded = !remembered.isEmpty() && QFileInfo::exists(remembered);
    QString error;
    if (loaded && !BlankLayout.LoadSettings(remembered, &error)) {
        loaded = false;
        BlankLayout.ApplySettings();
        Prompt().Message(this, error + QStringLiteral("\nВзято макет за замовчуванням."),
                         TPrompt::Icon::Warning);
    } else if (!loaded) {
        // A remembered file that is gone stays named: the title shows it and the next save writes it.
        BlankLayout.ApplySettings();
    }
    // False both for a failed load and for no file at all.
    acRestoreDefaultBlank->setEnabled(loaded);
    if (BlankSettingsF) {
        BlankSettingsF->ReadFields();
    }
    UpdateTitle();
}

} // namespace dudavavo

/*
 * Implements the session's setters, each storing its value and then emitting the signal its views
 * follow, and moves settings between the session and the settings file. Loading reads into a fresh
 * TCommonSettings and copies it in through TakeSettings; saving builds a TCommonSettings from the
 * session's own fields and hands it to TSettingsFile.
 */
#include "core/data/Session.h"

#include "core/base/IniFile.h"

namespace dudavavo {

TSession::TSession(QObject* parent)
    : QObject(parent)
{
    FillDictionaries(MarkWords, MonthNames);
}

void TSession::ClearPupils()
{
    Pupils.clear();
    Subjects.clear();
    // The selection is cleared with the list, since its index would otherwise point past the end.
    m_selected = -1;
    emit pupilsChanged();
}

void TSession::SetSubjects(const QStringList& subjects)
{
    // No signal is emitted; views learn of the new subjects through pupilsChanged or pupilAdded.
    Subjects = subjects;
}

void TSession::AddPupil(TPupil&& pupil)
{
    Pupils.push_back(std::move(pupil));
    emit pupilAdded(int(Pupils.size()) - 1);
}

void TSession::SetSelected(int index)
{
    // Any index out of range, including every index while the list is empty, becomes -1, no
    // selection.
    m_selected = index >= 0 && size_t(index) < Pupils.size() ? index : -1;
    emit selectionChanged(m_selected);
}

const TPupil* TSession::SelectedPupil() const
{
    return m_selected >= 0 && size_t(m_selected) < Pupils.size() ? &Pupils[size_t(m_selected)] : nullptr;
}

void TSession::SetImportedSheetFile(const QString& path)
{
    ImportedSheetFile = path;
    emit titleChanged();
}

void TSession::SetPrintSwitches(const TPrintSwitches& switches)
{
    PrintSwitches = switches;
    emit supplementChanged();
}

void TSession::SetExtraRows(bool bottom, bool top)
{
    AllowDopBottomRow = bottom;
    AllowDopTopRow = top;
    emit supplementChanged();
}

void TSession::TakeSettings(const TCommonSettings& s, bool schoolLinesOnly)
{
    // The school lines are taken in either mode; with schoolLinesOnly every other field keeps its
    // value.
    SharedData.School1 = s.School1;
    SharedData.School2 = s.School2;
    if (schoolLinesOnly) {
        return;
    }
    // SharedDataOf reads the school lines from the same settings, so overwriting them here changes
    // nothing.
    const TSharedData loaded = SharedDataOf(s);
    SharedData = loaded;
    BlankLayout.BlankFileName = s.LastFileName;
    AutoCheckUpdate = s.AutoCheckUpdate;
    PrinterCorrections = s.Corrections;
}

TSettingsLoad TSession::LoadSettings(const QString& folder, bool schoolLinesOnly)
{
    TCommonSettings s;
    TSettingsLoad loaded;
    // An empty folder reads from an empty ini, giving every default, leaves SettingsSafeToSave as
    // it was, and returns a load whose State is Missing.
    if (!folder.isEmpty()) {
        loaded = TSettingsFile(folder).Load(schoolLinesOnly, s, PrintFonts);
        SettingsSafeToSave = loaded.SafeToSave();
    } else {
        ReadCommonSettings(IniFile(), schoolLinesOnly, s, PrintFonts);
    }
    TakeSettings(s, schoolLinesOnly);
    return loaded;
}

void TSession::ReadSettings(const IniFile& ini)
{
    TCommonSettings s;
    ReadCommonSettings(ini, false, s, PrintFonts);
    TakeSettings(s, false);
}

bool TSession::SaveSettings(const QString& folder, QString& error) const
{
    // Starting from a fresh TCommonSettings, every field the session does not set here is written
    // with its default.
    TCommonSettings s;
    PutSharedData(s, SharedData);
    s.LastFileName = BlankLayout.BlankFileName;
    s.AutoCheckUpdate = AutoCheckUpdate;
    s.Corrections = PrinterCorrections;
    return TSettingsFile(folder).Save(s, PrintFonts, error);
}

} // namespace dudavavo

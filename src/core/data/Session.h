#pragma once

#include "core/data/CommonSettings.h"
#include "core/data/PrintFonts.h"
#include "core/data/PrintSwitches.h"
#include "core/data/Pupil.h"
#include "core/data/SharedData.h"
#include "core/layout/BlankLayout.h"
#include "core/layout/LayoutHistory.h"

#include <QObject>
#include <QStringList>

namespace dudavavo {

class IniFile;

// What one run works on: the layout and its history, the graduates of the
// imported sheet, the shared data, the print fonts and switches, the selection.
// The window's widgets mirror it and the command line fills one of its own;
// nothing here reads a widget. Changes are signalled so every view can follow.
class TSession : public QObject {
    Q_OBJECT
public:
    explicit TSession(QObject* parent = nullptr);

    TBlankLayout BlankLayout;
    TLayoutHistory History;

    TPupils Pupils;        // in sheet order
    QStringList Subjects;  // shared by all graduates: Marks[k] is the mark in Subjects[k]
    QStringList MarkWords; // "name=word"
    QStringList MonthNames; // genitive, index 1..12
    QString ImportedSheetFile; // the sheet imported last; empty before the first import

    // School and profession lines change on confirmation; the other fields follow
    // the shared-data panel as it is edited.
    TSharedData SharedData;
    TPrintFonts PrintFonts;
    bool AutoCheckUpdate = true;
    // Each printer's own misplacement, by queue name; applied to everything printed on it.
    QMap<QString, TPrintCorrection> PrinterCorrections;
    // "DX,DY[,SX,SY]" for PDFs another program prints; empty for none. Not kept between runs.
    QString PdfCorrection;
    // False while the settings file on disk could not be read: saving would replace it with defaults.
    bool SettingsSafeToSave = true;

    // --- What is printed ---
    TPrintSwitches PrintSwitches;
    bool AllowDopBottomRow = false; // one more row below the left page's last line
    bool AllowDopTopRow = false;    // the right page starts one row higher
    bool WithBlank = false;         // the grey blank under the data, for a trial on plain paper
    bool AutoNext = true;           // a second print must not print the same graduate again
    bool PrintUnlocked = false;     // printing may start once a sheet has been imported

    // --- Graduates and the selection ---
    // Starts a new list: no graduates, no subjects, nothing selected.
    void ClearPupils();
    void SetSubjects(const QStringList& subjects);
    void AddPupil(TPupil&& pupil);
    int Selected() const { return m_selected; }
    // Always signalled, so a view redraws even when the row stays.
    void SetSelected(int index);
    const TPupil* SelectedPupil() const;
    void SetImportedSheetFile(const QString& path);

    void SetPrintSwitches(const TPrintSwitches& switches);
    void SetExtraRows(bool bottom, bool top);

    // --- The settings file ---
    // Fills the shared data, fonts, remembered layout file and update option
    // from the settings in the folder (only the school lines when asked).
    TSettingsLoad LoadSettings(const QString& folder, bool schoolLinesOnly);
    // The same from a plain ini (the command line's shared-data file).
    void ReadSettings(const IniFile& ini);
    bool SaveSettings(const QString& folder, QString& error) const;

signals:
    void pupilsChanged();        // the list was cleared or replaced
    void pupilAdded(int index);  // one more graduate read
    void selectionChanged(int index);
    void supplementChanged();    // what the supplement shows changed (switches, rows, fonts, data)
    void blankChanged();         // the layout's positions or paper changed
    void titleChanged();         // the layout file or the sheet's name changed

private:
    void TakeSettings(const TCommonSettings& s, bool schoolLinesOnly);

    int m_selected = -1;
};

} // namespace dudavavo

#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <vector>

class QAction;
class QWidget;

namespace dudavavo {

struct TPrintSwitches;

// The hint of a widget or command: kept as written, shown as a rich-text tooltip.
void SetHint(QObject* target, const QString& hint);

// Every command of the window, with its caption, hint, icon and shortcut. The
// controllers connect the ones they run and enable them when they can be run.
class TActions : public QObject {
    Q_OBJECT
public:
    // The shortcuts work anywhere in the window.
    explicit TActions(QWidget* window);

    QAction* acSharedData = nullptr;
    QAction* acOpenTemplate = nullptr;
    QAction* acImportFromExcel = nullptr;
    QAction* acBlankSettings = nullptr;
    QAction* acBlankAppearance = nullptr;
    QAction* acUndo = nullptr;
    QAction* acOpenBlank = nullptr;
    QAction* acSaveBlankSettings = nullptr;
    QAction* acRestoreDefaultBlank = nullptr;
    QAction* acFonts = nullptr;
    QAction* acPrint = nullptr;
    QAction* acSelectPrinter = nullptr;
    QAction* acShowPartialPrintPanel = nullptr;
    QAction* acPrintSeriaNumb = nullptr;
    QAction* acPrintFIO = nullptr;
    QAction* acPrintSchoolName = nullptr;
    QAction* acPrintProfession = nullptr;
    QAction* acPrintMarks = nullptr;
    QAction* acPrintQual = nullptr;
    QAction* acPrintChiefs = nullptr;
    QAction* acPrintDateRegNum = nullptr;
    QAction* acHelp = nullptr;
    QAction* acCheckUpdate = nullptr;
    QAction* acShowAbout = nullptr;
    QList<QAction*> ActionList32; // every command above, in table order
    QAction* acExportPdf = nullptr;
    QAction* acExportAllPdf = nullptr;
    QAction* acCalibratePrinter = nullptr;
    QAction* acPrintJournal = nullptr;
    QList<QAction*> PrintSwitches; // the eight, in panel order

    // The commands that run long and show the wait panel.
    std::vector<QAction*> LongCommands() const;
    // The print switches' check marks from the session's switches, and back.
    void ShowPrintSwitches(const TPrintSwitches& switches);
    TPrintSwitches CheckedPrintSwitches() const;
    // Printing may start: a sheet has been imported.
    void UnlockPrinting();

private:
    QAction* NewAction(const char* name, const QString& caption, const QString& hint,
                       const QKeySequence& shortcut = QKeySequence());

    QWidget* m_window;
};

} // namespace dudavavo

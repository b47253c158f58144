#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QPainter;
class QPrinter;
class QWidget;

namespace dudavavo {

class TActions;
class TCalibrationDialog;
class TDrawState;
class TFontsMenu;
class TJournalF;
class TPartialPrintPanel;
class TPrintJournal;
struct TJournalRecord;
class TSession;
class TShell;

// Printing the selected graduate's supplement onto a blank (the current printer
// or one chosen in the dialog), PDF of one or all graduates, the print fonts
// and the switches of partial printing.
class TPrintController : public QObject {
    Q_OBJECT
public:
    TPrintController(TSession& session, TActions& actions, TShell& shell, QWidget* parent);
    ~TPrintController() override;

    std::unique_ptr<QPrinter> Printer; // the current printer
    // A printer picked in the print dialog; until then the system's default at the moment of printing.
    bool PrinterChosen = false;
    QMenu* PrintMenu = nullptr; // the print buttons' drop-down
    TPartialPrintPanel* PartialPrintPanel = nullptr;
    TFontsMenu* FontsMenu = nullptr;
    TCalibrationDialog* CalibrationDialog = nullptr;
    TJournalF* JournalF = nullptr; // made when first shown

    void acPrintExecute();
    void acSelectPrinterExecute();
    // Saves the selected graduate's supplement, or every graduate's, as one PDF.
    void ExportPdfExecute(bool all);
    // The printer a print goes to now: the one chosen in the dialog, else the system's default.
    QString CurrentPrinterName() const;
    // One page of the blank's paper on the current printer (or the file chosen in the
    // dialog), with the printer's correction when asked. False when nothing was printed
    // because there is no printer or the user stopped at a question; errors are thrown.
    // printer gets the queue it went to, file the file chosen in the dialog instead.
    bool PrintPage(const std::function<void(QPainter&, const TDrawState&)>& draw, bool corrected,
                   QString* printer = nullptr, QString* file = nullptr);
    void acCalibratePrinterExecute();
    // The calibration page on the current printer, without its correction: the printer itself is measured.
    void PrintCalibrationPage();
    // "Поправка принтера «...»: ..." for the print tab.
    QString CorrectionSummary() const;

    // The journal of prints in the user's data folder, opened at first need; none when it
    // cannot be used (the user is told once, and printing goes on).
    TPrintJournal* Journal();
    // Adds a record; a journal that cannot take it is reported once and printing goes on.
    void Record(const TJournalRecord& record);
    void acPrintJournalExecute();

signals:
    // A printer's correction was kept or reset, or another printer was chosen.
    void correctionChanged();

private:
    // Writes the settings now, so a correction is not lost with a crash.
    void KeepSettings();
    // False when what would print wrong was named and the user chose to stop.
    bool GoOnDespiteProblems(const QString& question);

    // What a print of the selected graduate records, before its outcome is known.
    TJournalRecord SelectedRecord() const;
    void ReportJournalOnce(const QString& error);
    // Opens the journal unless it is open; false with the reason.
    bool OpenJournal(QString& error);

    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
    TPrintJournal* m_journal = nullptr;
    bool m_journalReported = false;
};

} // namespace dudavavo

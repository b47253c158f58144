#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QPrinter;
class QWidget;

namespace dudavavo {

class TActions;
class TFontsMenu;
class TPartialPrintPanel;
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

    void acPrintExecute();
    void acSelectPrinterExecute();
    // Saves the selected graduate's supplement, or every graduate's, as one PDF.
    void ExportPdfExecute(bool all);

private:
    // False when what would print wrong was named and the user chose to stop.
    bool GoOnDespiteProblems(const QString& question);

    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
};

} // namespace dudavavo

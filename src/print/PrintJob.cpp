// The print job and PDF output of the main window.
#include "app/MainF.h"
#include "app/Prompt.h"
#include "core/AppInfo.h"
#include "print/PdfExport.h"
#include "print/PrinterUtils.h"
#include "render/BlankImitation.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>

#include <stdexcept>

namespace dudavavo {

// Builds the print commands' UI: one QPrinter kept for the window's lifetime, a drop-down menu
// shared by the print and select-printer buttons, two PDF export actions, and the blank-imitation
// checkbox on the print tab. Every command runs through RunCommand. All four print and export
// actions start disabled until UnlockPrinting.
void TMainF::CreatePrintCommands()
{
    // Kept across runs, so the paper and printer chosen in the dialog are reused by later direct
    // prints.
    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintMenu->addAction(acPrint);
    PrintMenu->addAction(acSelectPrinter);
    // Clicking the main part of either button runs acPrint; the arrow opens the menu with both
    // commands.
    PrintMenu->setDefaultAction(acPrint);
    for (QToolButton* b : {btnPrint, btnSelectPrinter}) {
        b->setMenu(PrintMenu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    connect(acPrint, &QAction::triggered, this, [this] { RunCommand(this, [this] { acPrintExecute(); }); });
    connect(acSelectPrinter, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acSelectPrinterExecute(); }); });
    cbAutoNext->setEnabled(true);

    acExportPdf = new QAction(QStringLiteral("Зберегти додаток у PDF..."), this);
    acExportPdf->setObjectName(QStringLiteral("acExportPdf"));
    SetHint(acExportPdf,
            QStringLiteral("<b>Зберегти додаток у PDF...</b><p><p>Додаток виділеного випускника — "
                           "сторінка розміру бланка,<br>кожен напис на своєму місці в міліметрах."));
    acExportPdf->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    acExportAllPdf = new QAction(QStringLiteral("Зберегти всі додатки у PDF..."), this);
    acExportAllPdf->setObjectName(QStringLiteral("acExportAllPdf"));
    SetHint(acExportAllPdf, QStringLiteral("<b>Зберегти всі додатки у PDF...</b><p><p>По сторінці на кожного "
                                           "випускника списку, у порядку відомості."));
    acExportAllPdf->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    for (QAction* a : {acPrint, acSelectPrinter, acExportPdf, acExportAllPdf}) {
        a->setEnabled(false); // until a sheet is imported
    }
    connect(acExportPdf, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { ExportPdfExecute(false); }); });
    connect(acExportAllPdf, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { ExportPdfExecute(true); }); });

    auto* layout = static_cast<QBoxLayout*>(tshPrint->layout());
    // The new widgets go right after the partial-print button, in the order: export one, export
    // all, checkbox. If that button is not in the layout, indexOf gives -1 and they go first.
    const int at = layout->indexOf(btnShowPartialPrintPanel) + 1;
    layout->insertWidget(at, LargeButton(acExportPdf, tshPrint));
    layout->insertWidget(at + 1, LargeButton(acExportAllPdf, tshPrint));
    cbWithBlank = new QCheckBox(QStringLiteral("З імітацією\nбланка"), tshPrint);
    cbWithBlank->setObjectName(QStringLiteral("cbWithBlank"));
    SetHint(cbWithBlank,
            QStringLiteral("<b>Пробний друк</b><p><p>Друкувати й сірий бланк під даними —<br>для "
                           "перевірки на звичайному папері, прикладеному до бланка."));
    layout->insertWidget(at + 2, cbWithBlank);
}

void TMainF::UnlockPrinting()
{
    // PrintUnlocked records the unlock; the same four actions disabled at creation are enabled
    // here.
    PrintUnlocked = true;
    for (QAction* a : {acPrint, acSelectPrinter, acExportPdf, acExportAllPdf}) {
        a->setEnabled(true);
    }
}

void TMainF::acSelectPrinterExecute()
{
    // Printing starts only when the dialog is accepted, and it uses the settings just chosen.
    if (Prompt().PrintDialog(this, *Printer)) {
        acPrintExecute();
    }
}

void TMainF::acPrintExecute()
{
    const TSharedData shared = CurrentSharedData();
    // Both parts are trimmed and joined with one space, then trimmed again. "A" and "  " give "A",
    // while two blank parts give an empty name, which triggers the question before printing.
    const QString school = (shared.School1.trimmed() + QLatin1Char(' ') + shared.School2.trimmed()).trimmed();
    if (school.isEmpty() &&
        !Prompt().Question(this,
                           QStringLiteral("Відсутня назва навчального закладу!\n\nВсе одно роздрукувати?"))) {
        return;
    }
    // Printing to a file chosen in the dialog needs no printer; anything else does.
    if (Printer->outputFileName().isEmpty() &&
        (Printer->printerName().isEmpty() || QPrinterInfo::availablePrinters().isEmpty())) {
        Prompt().Message(
            this,
            QStringLiteral("У системі не встановлено жодного принтера.\n\nСкористайтеся командою «Друк "
                           "із вибором принтера...»: у її діалозі можна вибрати принтер або друк у "
                           "файл PDF."),
            TPrompt::Icon::Warning);
        return;
    }

    // Whatever stops the job, the window is left as it was.
    QPainter painter;
    // Aborts the printer only when painting began but did not end, so a job that failed midway is
    // discarded. It also clears the print canvas and print mode, hides the wait panel and shows
    // the stop button again.
    const auto cleanUp = [&] {
        if (painter.isActive()) {
            Printer->abort();
            painter.end();
        }
        m_printCanvas = nullptr;
        DrawState.PrintMode = false;
        ShowWait(false);
        btnStop->show();
    };
    try {
        // Printing does not look at the stop button, so it is not offered.
        btnStop->hide();
        ShowWait(true, QStringLiteral("Виведення на друк..."));
        // Lets the wait panel paint before the blocking print work starts.
        QCoreApplication::processEvents();

        SetPaperSizeMm(*Printer, BlankLayout.PageHeight(), BlankLayout.PageWidth());
        SetPaperOrientation(*Printer, 2);
        ReadPrinterResolution(*Printer, DrawState);
        ReadPrinterOffsets(*Printer, DrawState);
        Printer->setDocName(ProductName);
        Printer->setCreator(ProductName);
        if (!painter.begin(Printer.get())) {
            throw std::runtime_error(QStringLiteral("Не вдалося почати друк на «%1».")
                                         .arg(Printer->outputFileName().isEmpty()
                                                  ? Printer->printerName()
                                                  : QDir::toNativeSeparators(Printer->outputFileName()))
                                         .toStdString());
        }
        painter.setFont(QFont(QStringLiteral("Times New Roman")));
        DrawState.PrintMode = true;
        if (cbWithBlank->isChecked()) {
            // The blank imitation is drawn with a white fill, under the data.
            painter.setBrush(Qt::white);
            DrawBlankLines(painter, BlankLayout, DrawState);
            DrawBlankImitation(painter, BlankLayout, DrawState);
        }
        // On paper the data needs no white boxes: they would hide the blank's own print.
        painter.setBrush(Qt::NoBrush);
        // RedrawSupplement runs while m_printCanvas points at the print painter. The pointer is
        // cleared right after that call.
        m_printCanvas = &painter;
        RedrawSupplement();
        m_printCanvas = nullptr;
        // A failed end becomes an exception, so the catch below handles it like any other failure.
        if (!painter.end()) {
            throw std::runtime_error("Не вдалося завершити друк.");
        }
    } catch (...) {
        // Restores the window, then passes the exception on to the caller.
        cleanUp();
        throw;
    }
    cleanUp();

    const int row = lbPupils->currentRow();
    // Advances only from a valid row that is not the last. With 5 rows, row 2 moves to 3 and row 4
    // stays.
    if (cbAutoNext->isChecked() && row >= 0 && row < lbPupils->count() - 1) {
        lbPupils->setCurrentRow(row + 1); // runs lbPupilsClick
    }
}

// Saves the selected pupil's supplement, or every pupil's when all is true, to a PDF file the user
// picks; a cancelled file dialog does nothing. With no pupil selected the page list stays empty,
// so ExportPdf still writes one page without pupil data.
void TMainF::ExportPdfExecute(bool all)
{
    QString path = Prompt().SaveFileName(this, all ? acExportAllPdf->text() : acExportPdf->text(), QString(),
                                         QStringLiteral("Документи PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) {
        return;
    }
    std::vector<int> pages;
    if (all) {
        // Pages follow the order of Pupils, one per pupil.
        for (int i = 0; i < int(Pupils.size()); ++i) {
            pages.push_back(i);
        }
    } else if (SelectedPupil() >= 0) {
        pages.push_back(SelectedPupil());
    }
    const TSharedData shared = CurrentSharedData();
    TPdfJob job{BlankLayout, PrintFonts, shared,     Pupils,
                Subjects,    MarkWords,  MonthNames, CurrentPrintSwitches()};
    job.AllowDopBottomRow = mAllowDopBottomRow->isChecked();
    job.AllowDopTopRow = mAllowDopTopRow->isChecked();
    job.WithBlank = cbWithBlank->isChecked();

    // Cleared before and after the export. The progress callback processes events after each page,
    // so a stop click can set this flag, and the callback then returns false to end the export.
    StopRequested = false;
    ShowWait(true, QStringLiteral("Збереження у PDF..."));
    QCoreApplication::processEvents();
    QString error;
    const bool done = ExportPdf(path, job, pages, error, [this](int page, int total) {
        lblWaitStatus->setText(QStringLiteral("Збереження у PDF: %1 з %2").arg(page).arg(total));
        QCoreApplication::processEvents();
        return !StopRequested;
    });
    const bool stopped = StopRequested;
    StopRequested = false;
    ShowWait(false);
    // A stop makes done false but is not reported. Other failures show ExportPdf's message with a
    // period added.
    if (!done && !stopped) {
        Prompt().Message(
            this,
            QStringLiteral("Не вдалося зберегти PDF «%1»:\n%2.").arg(QDir::toNativeSeparators(path), error),
            TPrompt::Icon::Error);
    }
}

} // namespace dudavavo

// The print job and PDF output of the main window.
#include "ui/shell/MainF.h"
#include "ui/base/Prompt.h"
#include "core/base/AppInfo.h"
#include "core/output/PdfExport.h"
#include "ui/print/PrintSpooler.h"
#include "ui/print/PrinterUtils.h"
#include "core/render/BlankImitation.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <stdexcept>

namespace dudavavo {

// Builds the main window's print commands: the printer, a drop-down shared by both print buttons,
// two PDF actions and the trial-print check box on the print tab, with the actions disabled until
// UnlockPrinting.
void TMainF::CreatePrintCommands()
{
    // HighResolution makes the QPrinter use the printer's own resolution.
    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintMenu->addAction(acPrint);
    PrintMenu->addAction(acSelectPrinter);
    PrintMenu->setDefaultAction(acPrint);
    // Both buttons share one menu. MenuButtonPopup makes a click on the button run its action and
    // the arrow open the menu.
    for (QToolButton* b : {btnPrint, btnSelectPrinter}) {
        b->setMenu(PrintMenu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The handlers run through RunCommand with the window.
    connect(acPrint, &QAction::triggered, this, [this] { RunCommand(this, [this] { acPrintExecute(); }); });
    connect(acSelectPrinter, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acSelectPrinterExecute(); }); });
    // Auto-advance is enabled here, unlike the print actions, so it can be set before printing is
    // unlocked.
    cbAutoNext->setEnabled(true);

    acExportPdf = new QAction(QStringLiteral("Зберегти додаток у PDF..."), this);
    acExportPdf->setObjectName(QStringLiteral("acExportPdf"));
    SetHint(acExportPdf,
            QStringLiteral("<b>Зберегти додаток у PDF...</b><p><p>Додаток виділеного випускника — "
                           "сторінка розміру бланка,<br>кожен напис на своєму місці в міліметрах."));
    acExportPdf->setIcon(QIcon(QStringLiteral(":/icons/save-pdf.svg")));
    acExportAllPdf = new QAction(QStringLiteral("Зберегти всі додатки у PDF..."), this);
    acExportAllPdf->setObjectName(QStringLiteral("acExportAllPdf"));
    SetHint(acExportAllPdf, QStringLiteral("<b>Зберегти всі додатки у PDF...</b><p><p>По сторінці на кожного "
                                           "випускника списку, у порядку відомості."));
    acExportAllPdf->setIcon(QIcon(QStringLiteral(":/icons/save-all-pdf.svg")));
    // UnlockPrinting enables exactly these four again.
    for (QAction* a : {acPrint, acSelectPrinter, acExportPdf, acExportAllPdf}) {
        a->setEnabled(false); // until a sheet is imported
    }
    connect(acExportPdf, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { ExportPdfExecute(false); }); });
    connect(acExportAllPdf, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { ExportPdfExecute(true); }); });

    // static_cast assumes that the print tab's layout is a box layout, since the index-based
    // insertWidget needs one.
    auto* layout = static_cast<QBoxLayout*>(tshPrint->layout());
    // The new widgets follow the partial-print button: if it sits at index 3, the PDF buttons take
    // 4 and 5 and the check box takes 6.
    const int at = layout->indexOf(btnShowPartialPrintPanel) + 1;
    layout->insertWidget(at, LargeButton(acExportPdf, tshPrint));
    layout->insertWidget(at + 1, LargeButton(acExportAllPdf, tshPrint));
    // Its state is read at each print and export.
    cbWithBlank = new QCheckBox(QStringLiteral("З імітацією\nбланка"), tshPrint);
    cbWithBlank->setObjectName(QStringLiteral("cbWithBlank"));
    SetHint(cbWithBlank,
            QStringLiteral("<b>Пробний друк</b><p><p>Друкувати й сірий бланк під даними —<br>для "
                           "перевірки на звичайному папері, прикладеному до бланка."));
    layout->insertWidget(at + 2, cbWithBlank);
}

void TMainF::UnlockPrinting()
{
    // The flag is set together with the actions, so the state and the buttons agree.
    PrintUnlocked = true;
    for (QAction* a : {acPrint, acSelectPrinter, acExportPdf, acExportAllPdf}) {
        a->setEnabled(true);
    }
}

void TMainF::acSelectPrinterExecute()
{
    // An accepted dialog marks the printer as chosen and prints at once; cancelling leaves the
    // earlier choice.
    if (Prompt().PrintDialog(this, *Printer)) {
        PrinterChosen = true;
        acPrintExecute();
    }
}

namespace {

QString PaperQuestion(const QString& printer, const TBlankLayout& layout)
{
    // The width fills %2 and the height fills %3.
    return QStringLiteral("Принтер «%1» не може взяти папір %2 × %3 мм (альбомна орієнтація): такого розміру "
                          "немає серед його розмірів паперу, а власного розміру він не приймає. Принтер "
                          "надрукує на іншому папері, і написи зсунуться зі своїх місць на бланку.\n\n"
                          "Щоб друкувати правильно, виберіть інший принтер або додайте цей розмір паперу в "
                          "налаштуваннях принтера.\n\nДрукувати все одно?")
        .arg(printer)
        .arg(layout.PageWidth())
        .arg(layout.PageHeight());
}

} // namespace

void TMainF::acPrintExecute()
{
    // A copy taken now; only the school name is checked here.
    const TSharedData shared = CurrentSharedData();
    const QString school = (shared.School1.trimmed() + QLatin1Char(' ') + shared.School2.trimmed()).trimmed();
    if (school.isEmpty() &&
        !Prompt().Question(this,
                           QStringLiteral("Відсутня назва навчального закладу!\n\nВсе одно роздрукувати?"))) {
        return;
    }
    // Printing to a file chosen in the dialog needs no printer; anything else does: the one
    // chosen in the dialog, else the system's default as it is now.
    const bool toFile = !Printer->outputFileName().isEmpty();
    // Spooling applies only to a printer and only when the spooler is available.
    const bool spooled = !toFile && TPrintSpooler::Available();
    QString printerName;
    if (!toFile) {
        // Unless the dialog chose a printer, the default is asked for at each print.
        printerName = PrinterChosen ? Printer->printerName() : TPrintSpooler::DefaultPrinter();
        if (printerName.isEmpty()) {
            Prompt().Message(
                this,
                QStringLiteral("У системі не встановлено жодного принтера.\n\nСкористайтеся командою «Друк "
                               "із вибором принтера...»: у її діалозі можна вибрати принтер або друк у "
                               "файл PDF."),
                TPrompt::Icon::Warning);
            return;
        }
        if (Printer->printerName() != printerName) {
            Printer->setPrinterName(printerName);
        }
        // Paper the queue cannot take would be replaced by its own, and every item would move.
        const QSizeF paper(BlankLayout.PageHeight(), BlankLayout.PageWidth());
        // Only a definite DoesNotFit asks, and the user may still print.
        if (TPrintSpooler::PaperFits(printerName, paper) == TPrintSpooler::TPaperFit::DoesNotFit &&
            !Prompt().Question(this, PaperQuestion(printerName, BlankLayout))) {
            return;
        }
    }

    // Whatever stops the job, the window is left as it was.
    QPainter painter;
    // Painting goes to Printer unless a spool PDF replaces it below.
    QPrinter* target = Printer.get();
    std::unique_ptr<QPrinter> spool; // the job's document, handed to the system when complete
    QTemporaryDir spoolDir;
    // Runs on both paths. It aborts a job broken off mid-page, then clears m_printCanvas and
    // PrintMode so that the preview draws as before.
    const auto cleanUp = [&] {
        if (painter.isActive()) {
            target->abort();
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
        // Lets the wait panel paint before the blocking work below.
        QCoreApplication::processEvents();

        // Paper is set on Printer first, so the spool copies it with Printer's page layout.
        SetPaperSizeMm(*Printer, BlankLayout.PageHeight(), BlankLayout.PageWidth());
        SetPaperOrientation(*Printer, 2);
        Printer->setDocName(ProductName);
        Printer->setCreator(ProductName);
        if (spooled) {
            // Qt hands its document to CUPS without a word on the outcome, so the same
            // document (the printer's page layout and resolution) is made here and handed over by us.
            if (!spoolDir.isValid()) {
                throw std::runtime_error(
                    QStringLiteral("Не вдалося створити тимчасовий файл для друку: %1.\n\n"
                                   "Звільніть місце на диску і повторіть друк.")
                        .arg(spoolDir.errorString())
                        .toStdString());
            }
            spool = std::make_unique<QPrinter>(QPrinter::HighResolution);
            spool->setOutputFormat(QPrinter::PdfFormat);
            spool->setOutputFileName(spoolDir.filePath(QStringLiteral("job.pdf")));
            spool->setResolution(Printer->resolution());
            spool->setPageLayout(Printer->pageLayout());
            spool->setDocName(ProductName);
            spool->setCreator(ProductName);
            target = spool.get();
        }
        // The window's own DrawState takes the target's resolution and offsets; cleanUp turns off
        // PrintMode but leaves these.
        ReadPrinterResolution(*target, DrawState);
        ReadPrinterOffsets(*target, DrawState);
        if (!painter.begin(target)) {
            throw std::runtime_error(
                QStringLiteral("Не вдалося почати друк на «%1».")
                    .arg(toFile ? QDir::toNativeSeparators(Printer->outputFileName()) : printerName)
                    .toStdString());
        }
        painter.setFont(QFont(QStringLiteral("Times New Roman")));
        // PrintMode goes on only after begin succeeded, and cleanUp turns it off whatever happens.
        DrawState.PrintMode = true;
        // A trial print draws the blank's lines and imitation under the data, with a white brush.
        if (cbWithBlank->isChecked()) {
            painter.setBrush(Qt::white);
            DrawBlankLines(painter, BlankLayout, DrawState);
            DrawBlankImitation(painter, BlankLayout, DrawState);
        }
        // On paper the data needs no white boxes: they would hide the blank's own print.
        painter.setBrush(Qt::NoBrush);
        // m_printCanvas points at this painter only during RedrawSupplement. It is cleared right
        // after and again in cleanUp, so a throw leaves no pointer to the painter.
        m_printCanvas = &painter;
        RedrawSupplement();
        m_printCanvas = nullptr;
        if (!painter.end()) {
            throw std::runtime_error("Не вдалося завершити друк.");
        }
        if (spooled) {
            const QPageLayout layout = Printer->pageLayout();
            TPrintSpooler::TOptions options{{"media", layout.pageSize().key().toUtf8()},
                                            {"sides", "one-sided"}};
            if (layout.orientation() == QPageLayout::Landscape) {
                options.push_back({"landscape", ""});
            }
            QString error;
            // An empty spool file stops the job before it reaches the queue.
            if (QFileInfo(spool->outputFileName()).size() == 0) {
                throw std::runtime_error(
                    QStringLiteral("Не вдалося підготувати сторінку для друку: тимчасовий "
                                   "файл порожній.\n\nЗвільніть місце на диску і повторіть "
                                   "друк.")
                        .toStdString());
            }
            // A refusal by the queue is thrown like any other failure here.
            if (!TPrintSpooler::PrintPdf(printerName, spool->outputFileName(), ProductName, options, error)) {
                throw std::runtime_error(error.toStdString());
            }
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    // Reached only when the page was drawn and, if spooled, accepted.
    cleanUp();

    const int row = lbPupils->currentRow();
    // Advances only when auto-advance is checked and the row is not the last. With 5 graduates,
    // rows 0 to 3 move on and row 4 stays.
    if (cbAutoNext->isChecked() && row >= 0 && row < lbPupils->count() - 1) {
        lbPupils->setCurrentRow(row + 1); // runs lbPupilsClick
    }
}

// Goes straight to the save dialog, then writes the page of the selected graduate or of every
// graduate.
void TMainF::ExportPdfExecute(bool all)
{
    // A graduate's name with initials ("Іваненко І.І") still gets its ".pdf".
    QString path = AskSaveFileName(this, all ? acExportAllPdf->text() : acExportPdf->text(), QString(),
                                   QStringLiteral("Документи PDF (*.pdf)"), QStringLiteral("pdf"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    std::vector<int> pages;
    // Every graduate in list order, else the selected one, else no page.
    if (all) {
        for (int i = 0; i < int(Pupils.size()); ++i) {
            pages.push_back(i);
        }
    } else if (SelectedPupil() >= 0) {
        pages.push_back(SelectedPupil());
    }
    const TSharedData shared = CurrentSharedData();
    // The job takes the window's layout, fonts, shared data, pupils, subjects, words, months and
    // print switches.
    TPdfJob job{BlankLayout, PrintFonts, shared,     Pupils,
                Subjects,    MarkWords,  MonthNames, CurrentPrintSwitches()};
    // The two extra-row options and trial print come from their menu items and check box as they
    // stand now.
    job.AllowDopBottomRow = mAllowDopBottomRow->isChecked();
    job.AllowDopTopRow = mAllowDopTopRow->isChecked();
    job.WithBlank = cbWithBlank->isChecked();
    job.SourceFile = ImportedSheetFile;

    // Cleared first so that a stop pressed earlier does not end this export at once.
    StopRequested = false;
    ShowWait(true, QStringLiteral("Збереження у PDF..."));
    QCoreApplication::processEvents();
    QString error;
    // The callback shows progress, lets events run so that the stop button works, and returns
    // false once stop was pressed.
    const bool done = ExportPdf(path, job, pages, error, [this](int page, int total) {
        lblWaitStatus->setText(QStringLiteral("Збереження у PDF: %1 з %2").arg(page).arg(total));
        QCoreApplication::processEvents();
        return !StopRequested;
    });
    // Read before it is cleared, so a stopped export is not reported as a failure.
    const bool stopped = StopRequested;
    StopRequested = false;
    ShowWait(false);
    if (!done && !stopped) {
        Prompt().Message(
            this,
            QStringLiteral("Не вдалося зберегти PDF «%1».\n\n%2").arg(QDir::toNativeSeparators(path), error),
            TPrompt::Icon::Error);
    }
}

} // namespace dudavavo

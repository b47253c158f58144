/*
 * Drives printing of the selected graduate's supplement, the calibration page and PDF export, and
 * keeps a journal of each blank sent, refused, broken off or saved. Menu actions and
 * calibration-dialog signals reach the handlers through RunCommand. acPrintExecute and
 * PrintCalibrationPage both go through PrintPage, which paints onto a file, a spooled PDF or the
 * printer itself with a fresh TDrawState, and restores the wait panel however it ends. Printer and
 * PrinterChosen are shared state: the dialog sets them, and CurrentPrinterName reads them at each
 * print. The journal is opened at first need and retried on each later need, and its failure is
 * reported once.
 */
#include "ui/print/PrintController.h"

#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "core/render/Calibration.h"
#include "ui/print/CalibrationDialog.h"
#include "core/check/Preflight.h"
#include "core/journal/PrintJournal.h"
#include "core/data/Session.h"
#include "core/output/PdfExport.h"
#include "core/render/DrawState.h"
#include "core/render/SupplementPage.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"
#include "ui/base/WaitPanel.h"
#include "ui/print/FontsMenu.h"
#include "ui/print/JournalF.h"
#include "ui/print/PartialPrintPanel.h"
#include "ui/print/PrintSpooler.h"
#include "ui/print/PrinterUtils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <stdexcept>

namespace dudavavo {

namespace {

// The printing system said no to a job: recorded as refused, not as broken off.
class TPrintRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

// Builds the print menu, wires the actions and dialog signals, and makes the partial-print panel,
// fonts menu and calibration dialog. The session, actions and shell are held by reference and must
// outlive the controller.
TPrintController::TPrintController(TSession& session, TActions& actions, TShell& shell, QWidget* parent)
    : QObject(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("PrintController"));
    // HighResolution makes the QPrinter use the printer's own resolution rather than the screen's.
    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);

    PrintMenu = new QMenu(parent);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintMenu->addAction(m_actions.acPrint);
    PrintMenu->addAction(m_actions.acSelectPrinter);
    PrintMenu->setDefaultAction(m_actions.acPrint);
    // run wraps a handler in a slot that calls it through RunCommand with the main window, so
    // every action's handler runs the same way.
    const auto run = [this](auto handler) {
        return [this, handler] { RunCommand(m_shell.Window(), handler); };
    };
    connect(m_actions.acPrint, &QAction::triggered, this, run([this] { acPrintExecute(); }));
    connect(m_actions.acSelectPrinter, &QAction::triggered, this, run([this] { acSelectPrinterExecute(); }));
    connect(m_actions.acExportPdf, &QAction::triggered, this, run([this] { ExportPdfExecute(false); }));
    connect(m_actions.acExportAllPdf, &QAction::triggered, this, run([this] { ExportPdfExecute(true); }));
    // Until a sheet is imported.
    for (QAction* a :
         {m_actions.acPrint, m_actions.acSelectPrinter, m_actions.acExportPdf, m_actions.acExportAllPdf}) {
        // Reflects the session's flag only at construction; nothing here changes these four later.
        a->setEnabled(m_session.PrintUnlocked);
    }

    // Parented to the shell's overlay host rather than to the widget passed in, so it shows over
    // the window's content.
    PartialPrintPanel = new TPartialPrintPanel(session, actions, shell, m_shell.OverlayHost());
    FontsMenu = new TFontsMenu(session, actions, shell, parent);

    CalibrationDialog = new TCalibrationDialog(session, parent);
    // RunCommand gets the modal dialog here rather than the main window, since the dialog is what
    // is open while the page is printed.
    connect(CalibrationDialog, &TCalibrationDialog::printPageRequested, this,
            [this] { RunCommand(CalibrationDialog, [this] { PrintCalibrationPage(); }); });
    connect(CalibrationDialog, &TCalibrationDialog::correctionChanged, this, [this] {
        // Each change of correction is saved at once, and then re-emitted as the controller's own
        // correctionChanged for its listeners.
        RunCommand(CalibrationDialog, [this] { KeepSettings(); });
        emit correctionChanged();
    });
    // Calibration and the journal need no imported sheet, so these two are enabled from the start,
    // unlike the four print actions.
    m_actions.acCalibratePrinter->setEnabled(true);
    m_actions.acPrintJournal->setEnabled(true);
    connect(m_actions.acPrintJournal, &QAction::triggered, this, run([this] { acPrintJournalExecute(); }));
    connect(m_actions.acCalibratePrinter, &QAction::triggered, this,
            run([this] { acCalibratePrinterExecute(); }));
}

void TPrintController::acCalibratePrinterExecute()
{
    const QString printer = CurrentPrinterName();
    // With no chosen printer and no system default there is nothing to measure, so the dialog is
    // not opened.
    if (printer.isEmpty()) {
        Prompt().Message(m_shell.Window(),
                         QStringLiteral("У системі не встановлено жодного принтера: калібрувати нічого."),
                         TPrompt::Icon::Warning);
        return;
    }
    CalibrationDialog->SetPrinter(printer);
    // exec blocks until the dialog closes; meanwhile the page is printed and corrections are saved
    // through its signals.
    CalibrationDialog->exec();
}

void TPrintController::PrintCalibrationPage()
{
    // Size and printer are read here and captured by reference; this holds because PrintPage calls
    // draw before it returns.
    const int w = m_session.BlankLayout.PageWidth();
    const int h = m_session.BlankLayout.PageHeight();
    const QString printer = CalibrationDialog->Printer();
    // corrected is false because the page measures the printer's own misplacement, and a
    // correction applied here would hide it.
    PrintPage([&](QPainter& painter, const TDrawState& ds) { DrawCalibrationPage(painter, ds, w, h, printer); },
              false);
}

QString TPrintController::CorrectionSummary() const
{
    const QString printer = CurrentPrinterName();
    // No summary when no printer can be named.
    if (printer.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Поправка принтера «%1»:\n%2")
        .arg(printer, DescribeCorrection(m_session.PrinterCorrections.value(printer)));
}

void TPrintController::KeepSettings()
{
    if (AppDataDir().isEmpty()) {
        return; // no folder to keep them in; the user was told at start
    }
    // A false flag means the settings file on disk could not be read. Saving would overwrite it,
    // so the correction stays in memory only and the user is warned.
    if (!m_session.SettingsSafeToSave) {
        Prompt().Message(m_shell.Window(),
                         QStringLiteral("Поправку не збережено у файлі налаштувань: наявний файл не вдалося "
                                        "прочитати, і його не замінено. До кінця роботи програми поправка діє."),
                         TPrompt::Icon::Warning);
        return;
    }
    QString error;
    if (!m_session.SaveSettings(AppDataDir(), error)) {
        // A failed save is thrown to the caller, which runs this through RunCommand.
        throw std::runtime_error(error.toStdString());
    }
}

TPrintController::~TPrintController() = default;

void TPrintController::acSelectPrinterExecute()
{
    // Cancelling changes nothing: the earlier choice, or the system default, stays in force.
    if (Prompt().PrintDialog(m_shell.Window(), *Printer)) {
        PrinterChosen = true;
        emit correctionChanged(); // another printer, another correction
        // An accepted dialog prints at once with what was chosen, a file to print to included.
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

void TPrintController::acPrintExecute()
{
    const TSharedData& shared = m_session.SharedData;
    // Both parts are trimmed, joined by a space and trimmed again, so one missing part leaves no
    // stray space. When both are empty the name is empty and the question is asked.
    const QString school = (shared.School1.trimmed() + QLatin1Char(' ') + shared.School2.trimmed()).trimmed();
    if (school.isEmpty() &&
        !Prompt().Question(m_shell.Window(),
                           QStringLiteral("Відсутня назва навчального закладу!\n\nВсе одно роздрукувати?"))) {
        return;
    }
    // A blank is an accounted form: what would print wrong is said before one is spent.
    if (!GoOnDespiteProblems(QStringLiteral("Друкувати все одно?"))) {
        return;
    }
    // Every blank is accounted for: what was sent, refused or broken off is recorded.
    TJournalRecord record = SelectedRecord();
    QString printer;
    QString file;
    bool printed = false;
    try {
        // corrected is true, so the supplement gets the kept correction of the queue. printer and
        // file are filled as far as PrintPage gets before it fails.
        printed = PrintPage(
            [this](QPainter& painter, const TDrawState& ds) {
                DrawSupplementPage(painter, m_session, m_session.SelectedPupil(), ds,
                                   TPageOptions{m_session.WithBlank});
            },
            true, &printer, &file);
    } catch (const TPrintRefused& refused) {
        // A refusal is thrown only after the job went to a named queue, so printer is always set
        // here.
        record.Printer = printer;
        record.Outcome = TPrintOutcome::Refused;
        record.Error = QString::fromStdString(refused.what());
        Record(record);
        // Rethrown so that the failure still reaches the caller after it is recorded.
        throw;
    } catch (const std::exception& failed) {
        // An empty printer means the failure came before a queue was named, or while printing to a
        // file, and such a failure leaves no record.
        if (!printer.isEmpty()) {
            record.Printer = printer;
            record.Outcome = TPrintOutcome::Stopped;
            record.Error = QString::fromStdString(failed.what());
            Record(record);
        }
        throw;
    }
    if (!printed) {
        return; // no printer, or the user stopped at a question: nothing was printed
    }
    // A file name means the dialog's print-to-file was used, so the job is recorded as a saved PDF
    // rather than a sent blank.
    if (!file.isEmpty()) {
        record.Kind = TPrintKind::Pdf;
        record.Outcome = TPrintOutcome::Saved;
        record.PdfFile = file;
    } else {
        record.Printer = printer;
        record.Outcome = TPrintOutcome::Sent;
    }
    Record(record);

    const int row = m_session.Selected();
    // Advances only when auto-advance is on and the row is not the last. With 5 pupils, rows 0 to
    // 3 move on and row 4 stays.
    if (m_session.AutoNext && row >= 0 && row < int(m_session.Pupils.size()) - 1) {
        m_session.SetSelected(row + 1);
    }
}

QString TPrintController::CurrentPrinterName() const
{
    // The default is asked for at each call, so a new system default takes effect at the next
    // print.
    return PrinterChosen ? Printer->printerName() : TPrintSpooler::DefaultPrinter();
}

bool TPrintController::PrintPage(const std::function<void(QPainter&, const TDrawState&)>& draw, bool corrected,
                                 QString* printerOut, QString* fileOut)
{
    const TBlankLayout& BlankLayout = m_session.BlankLayout;
    // Printing to a file chosen in the dialog needs no printer; anything else does: the one
    // chosen in the dialog, else the system's default as it is now.
    const bool toFile = !Printer->outputFileName().isEmpty();
    // The spooler is used only for a printer and only when it is available; otherwise the page is
    // painted straight onto Printer.
    const bool spooled = !toFile && TPrintSpooler::Available();
    // The file is reported before printing starts.
    if (toFile && fileOut) {
        *fileOut = Printer->outputFileName();
    }
    QString printerName;
    if (!toFile) {
        printerName = CurrentPrinterName();
        if (printerName.isEmpty()) {
            Prompt().Message(
                m_shell.Window(),
                QStringLiteral("У системі не встановлено жодного принтера.\n\nСкористайтеся командою «Друк "
                               "із вибором принтера...»: у її діалозі можна вибрати принтер або друк у "
                               "файл PDF."),
                TPrompt::Icon::Warning);
            return false;
        }
        // Set only when it differs; with no dialog choice this points Printer at the current
        // default.
        if (Printer->printerName() != printerName) {
            Printer->setPrinterName(printerName);
        }
        if (printerOut) {
            *printerOut = printerName;
        }
        // Paper the queue cannot take would be replaced by its own, and every item would move.
        const QSizeF paper(BlankLayout.PageHeight(), BlankLayout.PageWidth());
        // Only a definite DoesNotFit asks the question; any other answer from PaperFits lets
        // printing go on.
        if (TPrintSpooler::PaperFits(printerName, paper) == TPrintSpooler::TPaperFit::DoesNotFit &&
            !Prompt().Question(m_shell.Window(), PaperQuestion(printerName, BlankLayout))) {
            return false;
        }
    }

    // Whatever stops the job, the window is left as it was.
    TWaitPanel& wait = m_shell.Wait();
    TDrawState ds; // the printer's own: the preview's stays as it is
    ds.PrintMode = true;
    ds.Layout = &BlankLayout;
    QPainter painter;
    QPrinter* target = Printer.get();
    std::unique_ptr<QPrinter> spool; // the job's document, handed to the system when complete
    // The temporary folder goes with spoolDir when the function returns, whether it succeeds or
    // throws.
    QTemporaryDir spoolDir;
    // Runs on both paths. A painter still active means the job broke off mid-page, so the target
    // is aborted before end instead of finishing a partial page.
    const auto cleanUp = [&] {
        if (painter.isActive()) {
            target->abort();
            painter.end();
        }
        wait.ShowWait(false);
        wait.btnStop->show();
    };
    try {
        // Printing does not look at the stop button, so it is not offered.
        wait.btnStop->hide();
        wait.ShowWait(true, QStringLiteral("Виведення на друк..."));
        // Lets the wait panel paint before the blocking work below.
        QCoreApplication::processEvents();

        // Paper is set on Printer first, so the spool copies the blank's size with Printer's page
        // layout.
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
            // The spool gets the real printer's resolution and page layout, so the document
            // matches what that printer would have made.
            spool->setResolution(Printer->resolution());
            spool->setPageLayout(Printer->pageLayout());
            spool->setDocName(ProductName);
            spool->setCreator(ProductName);
            // From here drawing goes to the spool PDF; Printer still supplies the queue name and
            // the page layout for the options.
            target = spool.get();
        }
        if (corrected && !toFile) {
            // The printer's own misplacement made good; a file is not a printer.
            ds.Correction = m_session.PrinterCorrections.value(printerName);
        }
        // Read from the actual target, after any spool took Printer's layout, so the drawing state
        // matches the device painted on.
        ReadPrinterResolution(*target, ds);
        ReadPrinterOffsets(*target, ds);
        // The message names the file or the queue, whichever the job was meant for.
        if (!painter.begin(target)) {
            throw std::runtime_error(
                QStringLiteral("Не вдалося почати друк на «%1».")
                    .arg(toFile ? QDir::toNativeSeparators(Printer->outputFileName()) : printerName)
                    .toStdString());
        }
        // If draw throws, cleanUp aborts the still-active painter.
        draw(painter, ds);
        if (!painter.end()) {
            throw std::runtime_error("Не вдалося завершити друк.");
        }
        if (spooled) {
            const QPageLayout layout = Printer->pageLayout();
            // The queue gets the page size by its key and one-sided printing, plus landscape when
            // the layout is landscape.
            TPrintSpooler::TOptions options{{"media", layout.pageSize().key().toUtf8()},
                                            {"sides", "one-sided"}};
            if (layout.orientation() == QPageLayout::Landscape) {
                options.push_back({"landscape", ""});
            }
            QString error;
            // An empty spool file is stopped here, before it reaches the queue.
            if (QFileInfo(spool->outputFileName()).size() == 0) {
                throw std::runtime_error(
                    QStringLiteral("Не вдалося підготувати сторінку для друку: тимчасовий "
                                   "файл порожній.\n\nЗвільніть місце на диску і повторіть "
                                   "друк.")
                        .toStdString());
            }
            if (!TPrintSpooler::PrintPdf(printerName, spool->outputFileName(), ProductName, options, error)) {
                // The distinct type lets acPrintExecute record the job as refused rather than
                // broken off.
                throw TPrintRefused(error.toStdString());
            }
        }
    } catch (...) {
        // The window is restored before the error goes on; the normal path calls cleanUp below.
        cleanUp();
        throw;
    }
    cleanUp();
    // True only when the whole page was drawn and, when spooled, accepted by the queue.
    return true;

}

bool TPrintController::GoOnDespiteProblems(const QString& question)
{
    // Only the selected graduate is checked; with no problems the command goes on without a
    // question.
    const TProblems problems = CheckPupil(m_session, m_session.Selected());
    if (problems.empty()) {
        return true;
    }
    const TPupil* pupil = m_session.SelectedPupil();
    // Names the graduate when one is selected, else uses a general sentence.
    QString text = pupil ? QStringLiteral("Додаток випускника «%1» надрукується не так, як слід:\n").arg(pupil->FIO)
                         : QStringLiteral("Додаток надрукується не так, як слід:\n");
    constexpr int Shown = 12; // the rest are in the column beside the preview
    // At most Shown lines: with 15 problems, 12 are listed and the tail reads "… і ще 3".
    for (size_t i = 0; i < problems.size() && i < Shown; ++i) {
        text += QStringLiteral("\n• ") + problems[i].Text;
    }
    if (problems.size() > Shown) {
        text += QStringLiteral("\n… і ще %1").arg(problems.size() - Shown);
    }
    return Prompt().Question(m_shell.Window(), text + QStringLiteral("\n\n") + question);
}

void TPrintController::ExportPdfExecute(bool all)
{
    // Exporting everyone asks one question with a count of graduates who have problems; a single
    // export lists its problems through GoOnDespiteProblems.
    if (all) {
        const TPreflightReport report = CheckSession(m_session);
        const int withProblems = report.PupilsWithProblems();
        if (withProblems > 0 &&
            !Prompt().Question(m_shell.Window(),
                               QStringLiteral("У %1 з %2 випускників додатки надрукуються не так, як слід. Їх "
                                              "позначено у списку знаком попередження; що саме не так, видно "
                                              "праворуч, коли випускника виділено.\n\nЗберегти всі додатки "
                                              "все одно?")
                                   .arg(withProblems)
                                   .arg(m_session.Pupils.size()))) {
            return;
        }
    } else if (!GoOnDespiteProblems(QStringLiteral("Зберегти все одно?"))) {
        return;
    }
    // A graduate's name with initials ("Іваненко І.І") still gets its ".pdf".
    QString path = AskSaveFileName(m_shell.Window(),
                                   all ? m_actions.acExportAllPdf->text() : m_actions.acExportPdf->text(), QString(),
                                   QStringLiteral("Документи PDF (*.pdf)"), QStringLiteral("pdf"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    std::vector<int> pages;
    // For all, every graduate in list order; otherwise the selected one, or no page when nothing
    // is selected.
    if (all) {
        for (int i = 0; i < int(m_session.Pupils.size()); ++i) {
            pages.push_back(i);
        }
    } else if (m_session.Selected() >= 0) {
        pages.push_back(m_session.Selected());
    }
    TPdfOptions options;
    options.WithBlank = m_session.WithBlank;
    // A blank PDF correction means none. One that does not parse stops the export with its reason,
    // before the wait panel or any file.
    if (!m_session.PdfCorrection.trimmed().isEmpty()) {
        QString why;
        if (!ParsePrintCorrection(m_session.PdfCorrection.trimmed(), options.Correction, &why)) {
            Prompt().Message(m_shell.Window(), QStringLiteral("Поправка PDF не годиться: %1.").arg(why),
                             TPrompt::Icon::Error);
            return;
        }
    }
    options.SourceFile = m_session.ImportedSheetFile;

    TWaitPanel& wait = m_shell.Wait();
    // Cleared first so that a stop pressed earlier does not end this export at once.
    wait.StopRequested = false;
    wait.ShowWait(true, QStringLiteral("Збереження у PDF..."));
    QCoreApplication::processEvents();
    QString error;
    // The callback shows the count, lets events run so that the stop button can be pressed, and
    // returns false to end the export once it was.
    const bool done = ExportPdf(path, m_session, options, pages, error, [&wait](int page, int total) {
        wait.SetStatus(QStringLiteral("Збереження у PDF: %1 з %2").arg(page).arg(total));
        QCoreApplication::processEvents();
        return !wait.StopRequested;
    });
    // Read before it is cleared, so a stopped export is told apart from a failed one; only a
    // failure gets the error message.
    const bool stopped = wait.StopRequested;
    wait.StopRequested = false;
    wait.ShowWait(false);
    if (!done && !stopped) {
        Prompt().Message(
            m_shell.Window(),
            QStringLiteral("Не вдалося зберегти PDF «%1».\n\n%2").arg(QDir::toNativeSeparators(path), error),
            TPrompt::Icon::Error);
    }
    // Only a finished file is journalled.
    if (done) {
        // One record per file; a single supplement's names its graduate.
        TJournalRecord record = all ? TJournalRecord() : SelectedRecord();
        record.SheetFile = m_session.ImportedSheetFile;
        record.LayoutFile = m_session.BlankLayout.BlankFileName;
        record.Trial = m_session.WithBlank;
        record.Kind = TPrintKind::Pdf;
        record.Outcome = TPrintOutcome::Saved;
        // The number of pages asked for: every graduate, 1, or 0 with nothing selected.
        record.PageCount = int(pages.size());
        record.PdfFile = path;
        Record(record);
    }
}

TJournalRecord TPrintController::SelectedRecord() const
{
    TJournalRecord record;
    // Without a selected graduate, the graduate fields stay as a default record has them.
    if (const TPupil* pupil = m_session.SelectedPupil()) {
        record.Graduate = pupil->FIO.trimmed();
        record.Series = pupil->Seria.trimmed();
        record.Number = pupil->Number.trimmed();
        record.RegNumber = pupil->RegNum.trimmed();
    }
    record.SheetFile = m_session.ImportedSheetFile;
    record.LayoutFile = m_session.BlankLayout.BlankFileName;
    record.Trial = m_session.WithBlank;
    return record;
}

bool TPrintController::OpenJournal(QString& error)
{
    // A journal that is already open and ready is reused as it is.
    if (m_journal && m_journal->IsReady()) {
        return true;
    }
    if (!m_journal) {
        // Made once and owned by the controller as its Qt parent; only Open is repeated.
        m_journal = new TPrintJournal(this);
    }
    // Tried again at each need: a journal another program held may be free now.
    if (!m_journal->Open(AppDataDir(), error)) {
        return false;
    }
    // The notice is shown after each successful Open, which happens only when the journal was not
    // ready before.
    if (!m_journal->Notice().isEmpty()) {
        Prompt().Message(m_shell.Window(), m_journal->Notice(), TPrompt::Icon::Warning);
    }
    return true;
}

TPrintJournal* TPrintController::Journal()
{
    QString error;
    if (!OpenJournal(error)) {
        // The caller gets null and goes on without a journal.
        ReportJournalOnce(error);
        return nullptr;
    }
    return m_journal;
}

void TPrintController::Record(const TJournalRecord& record)
{
    TPrintJournal* journal = Journal();
    if (!journal) {
        return;
    }
    QString error;
    // A record the journal refuses is reported the same way, at most once.
    if (!journal->Add(record, error)) {
        ReportJournalOnce(error);
    }
}

void TPrintController::ReportJournalOnce(const QString& error)
{
    // The flag is never cleared here, so one message covers every later journal failure for the
    // controller's life.
    if (m_journalReported) {
        return;
    }
    m_journalReported = true;
    // The journal's own sentence says what is wrong; it is said once, and printing goes on.
    Prompt().Message(m_shell.Window(),
                     error + QStringLiteral("\n\nДоки журнал не запрацює, записуйте видані бланки окремо. Це "
                                            "повідомлення більше не з'явиться до перезапуску програми."),
                     TPrompt::Icon::Warning);
}

void TPrintController::acPrintJournalExecute()
{
    QString error;
    if (!OpenJournal(error)) {
        // The user asked for the journal window, so this failure is always shown and the once-only
        // rule does not apply.
        Prompt().Message(m_shell.Window(), error, TPrompt::Icon::Error);
        return;
    }
    if (!JournalF) {
        // Made on first use with the main window as parent and reused after that; each call brings
        // it to the front.
        JournalF = new TJournalF(*m_journal, m_shell.Window());
    }
    JournalF->show();
    JournalF->raise();
    JournalF->activateWindow();
}

} // namespace dudavavo

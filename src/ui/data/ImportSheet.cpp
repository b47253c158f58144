// The evaluation-sheet import and the graduate list of the main window.
#include "ui/base/HelpTexts.h"
#include "ui/shell/MainF.h"
#include "ui/base/Prompt.h"
#include "core/base/AppFolders.h"
#include "core/import/EvaluationSheet.h"
#include "ui/preview/GuideLines.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QUrl>

#include <stdexcept>

namespace dudavavo {

// Both letters i are Latin, as in the name the template has always had.
const QString TMainF::TemplateFileName = QStringLiteral("Шаблон вiдомостi.xlt");

namespace {

constexpr int MaxMarksOnBlank = 32;

// Lets the window repaint and the stop button work while a sheet is read. Every
// row would repaint the window thousands of times for a long sheet; a few dozen
// times a second keeps it just as responsive.
class TEventPump {
public:
    TEventPump() { m_clock.start(); }
    void Pump()
    {
        if (m_clock.elapsed() >= IntervalMs) {
            QCoreApplication::processEvents();
            m_clock.restart();
        }
    }

private:
    static constexpr qint64 IntervalMs = 30;
    QElapsedTimer m_clock;
};

} // namespace

int TMainF::SelectedPupil() const
{
    return lbPupils->currentRow();
}

void TMainF::btnOpenTemplateClick()
{
    const QString path = ExeDir() + TemplateFileName;
    if (!QFileInfo::exists(path)) {
        Prompt().Message(this, QStringLiteral("Файл шаблону не знайдений!"), TPrompt::Icon::Error);
        return;
    }
    if (!Prompt().OpenWithDefaultApp(QUrl::fromLocalFile(path))) {
        throw std::runtime_error("Не вдалося відкрити шаблон!");
    }
}

void TMainF::acImportFromExcelExecute()
{
    const QString path =
        Prompt().OpenFileName(this, acImportFromExcel->text(), QString(),
                              QStringLiteral("Файли MS Excel (*.xls *.xlsx);;Таблиці OpenDocument (*.ods);;"
                                             "Усі книги (*.xls *.xlsx *.xlt *.xltx *.xlsm *.ods)"));
    if (!path.isEmpty()) {
        ImportSheet(path);
    }
}

void TMainF::ImportSheet(const QString& path)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ShowWait(true, QStringLiteral("Імпорт даних..."));
    QCoreApplication::processEvents();

    bool switchToPrint = false;
    bool manyMarks = false;
    // Whatever happens below, the reader is released and the window restored.
    const auto finish = [&] {
        ExcelApp.QuitExcel();
        ShowWait(false);
        StopRequested = false;
        UpdateTitle();
        QGuiApplication::restoreOverrideCursor();
    };
    try {
        if (!ExcelApp.StartExcel()) {
            finish();
            return;
        }
        if (!ExcelApp.OpenWorkbook(path)) {
            const QString reason = ExcelApp.LastError();
            finish();
            // The previous list stays as it was.
            Prompt().Message(this,
                             QStringLiteral("Не вдалося імпортувати оціночну відомість\n«%1»:\n%2.")
                                 .arg(QDir::toNativeSeparators(path), reason),
                             TPrompt::Icon::Error);
            return;
        }
        QCoreApplication::processEvents();
        if (StopRequested) {
            finish();
            return;
        }

        // The list is filled quietly; the selection is handled once at the end.
        const QSignalBlocker quiet(lbPupils);
        Subjects.clear();
        lbPupils->clear();
        Pupils.clear();
        TEventPump events;
        Subjects = ReadSheetSubjects(ExcelApp, [&events] { events.Pump(); });
        QCoreApplication::processEvents();
        ReadSheetPupils(
            ExcelApp, Subjects.size(), [this] { return !StopRequested; },
            [&](TPupil&& pupil) {
                manyMarks = manyMarks || pupil.SubjCount > MaxMarksOnBlank;
                lbPupils->addItem(pupil.FIO);
                Pupils.push_back(std::move(pupil));
                events.Pump();
            });

        if (manyMarks) {
            // So the user can switch on the extra rows for marks.
            MainPopupMenu->popup(mapToGlobal(QPoint(width() / 2, height() / 2)));
        }
        if (!Pupils.empty()) {
            lbPupils->setCurrentRow(0);
        }
        lbPupilsClick();
        ImportedSheetFile = path;
        UnlockPrinting();
        ShowHelp({HelpPreview, HelpPrint});
        switchToPrint = true;
    } catch (...) {
        finish();
        throw; // reaches the standard error report; the graduates read so far stay
    }
    finish();
    if (switchToPrint) {
        SetActivePage(tshPrint);
    }
}

void TMainF::lbPupilsClick()
{
    GuideLines->SetActiveLine(nullptr);
    RedrawSupplement();
}

} // namespace dudavavo

// The evaluation-sheet import and the graduate list of the main window.
#include "app/HelpTexts.h"
#include "app/MainF.h"
#include "app/Prompt.h"
#include "core/AppFolders.h"
#include "layout/GuideLines.h"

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

constexpr int SubjectRow = 2;
constexpr int FirstPupilRow = 3;
constexpr int FirstMarkColumn = 6;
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

void TMainF::ReadSubjects()
{
    // Row 2 from column F up to the cell "*". A row without "*" ends at its last
    // used column instead of running on for ever.
    const int lastColumn = ExcelApp.LastUsedColumn(SubjectRow);
    TEventPump events;
    int c = FirstMarkColumn;
    QString text = CellValueToText(ExcelApp.ReadCell(c, SubjectRow));
    while (text != QLatin1String("*") && c <= lastColumn) {
        Subjects << text;
        ++c;
        text = CellValueToText(ExcelApp.ReadCell(c, SubjectRow));
        events.Pump();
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
        ReadSubjects();

        int r = FirstPupilRow;
        QString name = CellValueToText(ExcelApp.ReadCell(2, r));
        QCoreApplication::processEvents();
        TEventPump events;
        while (!name.isEmpty() && !StopRequested) {
            TPupil pupil;
            pupil.FIO = name;
            pupil.Gender = CellValueToText(ExcelApp.ReadCell(3, r)).left(1);
            pupil.Seria = CellValueToText(ExcelApp.ReadCell(4, r));
            pupil.Number = CellValueToText(ExcelApp.ReadCell(5, r));
            pupil.RegNum = CellValueToText(ExcelApp.ReadCell(1, r));
            for (int k = 0; k < Subjects.size(); ++k) {
                const QString mark = CellValueToText(ExcelApp.ReadCell(FirstMarkColumn + k, r));
                pupil.Marks << mark;
                if (!mark.isEmpty()) {
                    ++pupil.SubjCount;
                }
            }
            manyMarks = manyMarks || pupil.SubjCount > MaxMarksOnBlank;
            Pupils.push_back(std::move(pupil));
            lbPupils->addItem(name);
            events.Pump();
            ++r;
            name = CellValueToText(ExcelApp.ReadCell(2, r));
        }

        if (manyMarks) {
            // So the user can switch on the extra rows for marks.
            MainPopupMenu->popup(mapToGlobal(QPoint(width() / 2, height() / 2)));
        }
        if (!Pupils.empty()) {
            lbPupils->setCurrentRow(0);
        }
        lbPupilsClick();
        ImportedSheetFile = path;
        PrintUnlocked = true;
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

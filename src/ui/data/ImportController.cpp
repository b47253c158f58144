#include "ui/data/ImportController.h"

#include "core/base/AppFolders.h"
#include "core/base/StoredNames.h"
#include "core/data/Session.h"
#include "core/import/EvaluationSheet.h"
#include "ui/base/Actions.h"
#include "ui/base/HelpTexts.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"
#include "ui/base/WaitPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace dudavavo {

const QString TImportController::TemplateFileName = StoredNames::TemplateFile;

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

TImportController::TImportController(TSession& session, TActions& actions, TShell& shell, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("ImportController"));
    for (QAction* a : {m_actions.acOpenTemplate, m_actions.acImportFromExcel}) {
        a->setEnabled(true);
    }
    connect(m_actions.acOpenTemplate, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { btnOpenTemplateClick(); }); });
    connect(m_actions.acImportFromExcel, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { acImportFromExcelExecute(); }); });
}

void TImportController::btnOpenTemplateClick()
{
    const QString path = ProgramDataFile(TemplateFileName);
    if (!QFileInfo::exists(path)) {
        Prompt().Message(m_shell.Window(), QStringLiteral("Файл шаблону не знайдений!"), TPrompt::Icon::Error);
        return;
    }
    if (!Prompt().OpenWithDefaultApp(QUrl::fromLocalFile(path))) {
        throw std::runtime_error("Не вдалося відкрити шаблон!");
    }
}

void TImportController::acImportFromExcelExecute()
{
    const QString path =
        Prompt().OpenFileName(m_shell.Window(), m_actions.acImportFromExcel->text(), QString(),
                              QStringLiteral("Файли MS Excel (*.xls *.xlsx);;Таблиці OpenDocument (*.ods);;"
                                             "Усі книги (*.xls *.xlsx *.xlt *.xltx *.xlsm *.ods)"));
    if (!path.isEmpty()) {
        ImportSheet(path);
    }
}

void TImportController::ImportSheet(const QString& path)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TWaitPanel& wait = m_shell.Wait();
    wait.ShowWait(true, QStringLiteral("Імпорт даних..."));
    QCoreApplication::processEvents();

    bool switchToPrint = false;
    bool manyMarks = false;
    // Whatever happens below, the reader is released and the window restored.
    const auto finish = [&] {
        ExcelApp.QuitExcel();
        wait.ShowWait(false);
        wait.StopRequested = false;
        emit m_session.titleChanged();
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
            Prompt().Message(m_shell.Window(),
                             QStringLiteral("Не вдалося імпортувати оціночну відомість\n«%1»:\n%2.")
                                 .arg(QDir::toNativeSeparators(path), reason),
                             TPrompt::Icon::Error);
            return;
        }
        QCoreApplication::processEvents();
        if (wait.StopRequested) {
            finish();
            return;
        }

        // The list grows as the sheet is read; the selection is handled once at the end.
        m_session.ClearPupils();
        TEventPump events;
        m_session.SetSubjects(ReadSheetSubjects(ExcelApp, [&events] { events.Pump(); }));
        QCoreApplication::processEvents();
        ReadSheetPupils(
            ExcelApp, m_session.Subjects.size(), [&wait] { return !wait.StopRequested; },
            [&](TPupil&& pupil) {
                manyMarks = manyMarks || pupil.SubjCount > MaxMarksOnBlank;
                m_session.AddPupil(std::move(pupil));
                events.Pump();
            });

        if (manyMarks) {
            // So the user can switch on the extra rows for marks.
            m_shell.PopupExtraRowsMenu();
        }
        m_session.SetSelected(m_session.Pupils.empty() ? -1 : 0);
        m_session.ImportedSheetFile = path;
        m_session.PrintUnlocked = true;
        m_actions.UnlockPrinting();
        m_shell.ShowHelp({HelpPreview, HelpPrint});
        switchToPrint = true;
    } catch (...) {
        finish();
        throw; // reaches the standard error report; the graduates read so far stay
    }
    finish();
    if (switchToPrint) {
        m_shell.SetActivePage(TShell::TPage::Print);
    }
}

} // namespace dudavavo

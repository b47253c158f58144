/*
 * Runs the layout commands for a session and keeps the layout dialog, undo history, actions and
 * status line in step. Each action is wired to a handler that runs inside RunCommand on the main
 * window. A move on the preview and an undo take the same path: DisplaySettings, ApplySettings,
 * the dialog's ReadFields, then the session's blankChanged signal, so the layout, the dialog
 * controls and redraw listeners agree. The modified flag lives in the session's TLayoutHistory,
 * whose signals enable undo and restore and set the status text.
 */
#include "ui/layout/LayoutController.h"

#include "core/base/AppInfo.h"
#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"
#include "ui/layout/BlankSettingsF.h"

#include <QAction>
#include <QFileInfo>

namespace dudavavo {

TLayoutController::TLayoutController(TSession& session, TActions& actions, TShell& shell, QWidget* parent)
    : QObject(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("LayoutController"));
    // This controller is the dialog's change receiver, so the BlankChangedEvent posts it makes
    // arrive in customEvent.
    BlankSettingsF = new TBlankSettingsF(m_session.BlankLayout, this, parent);
    // Undo starts empty: nothing made before this controller exists can be undone.
    m_session.History.Clear();
    for (QAction* a : {m_actions.acBlankSettings, m_actions.acOpenBlank}) {
        a->setEnabled(true);
    }
    // Wraps a member handler: a trigger calls RunCommand(window, ...), which calls
    // (this->*handler)(); e.g. acUndo runs acUndoExecute that way.
    const auto run = [this](auto handler) {
        return [this, handler] { RunCommand(m_shell.Window(), [this, handler] { (this->*handler)(); }); };
    };
    connect(m_actions.acUndo, &QAction::triggered, this, run(&TLayoutController::acUndoExecute));
    connect(m_actions.acSaveBlankSettings, &QAction::triggered, this,
            run(&TLayoutController::acSaveBlankSettingsExecute));
    connect(m_actions.acRestoreDefaultBlank, &QAction::triggered, this,
            run(&TLayoutController::acRestoreDefaultBlankExecute));
    connect(m_actions.acOpenBlank, &QAction::triggered, this, run(&TLayoutController::acOpenBlankExecute));
    connect(m_actions.acBlankSettings, &QAction::triggered, this,
            run(&TLayoutController::acBlankSettingsExecute));
    // Undo and restore-default are enabled and disabled together, following the history.
    connect(&m_session.History, &TLayoutHistory::undoChanged, this, [this](bool canUndo) {
        m_actions.acUndo->setEnabled(canUndo);
        m_actions.acRestoreDefaultBlank->setEnabled(canUndo);
    });
    connect(&m_session.History, &TLayoutHistory::modifiedChanged, this, [this](bool modified) {
        // Status slot 1 holds the unsaved-changes text only while the history is modified, and is
        // emptied otherwise.
        m_shell.SetStatusText(1, modified ? QStringLiteral("Зміни макету бланку не збережені !") : QString());
    });
    connect(&m_session, &TSession::titleChanged, this, &TLayoutController::UpdateDialogTitle);
    // Sets the title once, before any titleChanged has been emitted.
    UpdateDialogTitle();
}

bool TLayoutController::LayoutModified() const
{
    return m_session.History.Modified();
}

void TLayoutController::SetModified(bool modified)
{
    // The save action is usable only while there are changes; the history keeps the flag that
    // drives the status text.
    m_actions.acSaveBlankSettings->setEnabled(modified);
    m_session.History.SetModified(modified);
}

void TLayoutController::UpdateDialogTitle()
{
    BlankSettingsF->setWindowTitle(BlankSettingsCaption(m_session.BlankLayout.BlankFileName));
}

void TLayoutController::InitBlankLayout()
{
    TBlankLayout& layout = m_session.BlankLayout;
    const QString remembered = layout.BlankFileName;
    // A file counts only when a name is remembered and the file exists on disk.
    bool loaded = !remembered.isEmpty() && QFileInfo::exists(remembered);
    QString error;
    // A file that exists but fails to load falls back to the defaults and shows the loader's error
    // plus a note that the default layout was taken.
    if (loaded && !layout.LoadSettings(remembered, &error)) {
        loaded = false;
        layout.ApplySettings();
        Prompt().Message(m_shell.Window(), error + QStringLiteral("\nВзято макет за замовчуванням."),
                         TPrompt::Icon::Warning);
    } else if (!loaded) {
        // A remembered file that is gone stays named: the title shows it and the next save writes it.
        layout.ApplySettings();
    }
    // Restore-default is offered only when a file was actually loaded.
    m_actions.acRestoreDefaultBlank->setEnabled(loaded);
    BlankSettingsF->ReadFields();
    // titleChanged also runs UpdateDialogTitle through the connection made in the constructor.
    emit m_session.titleChanged();
}

void TLayoutController::BlankModified(TImgLine* line, int oldX, double oldY)
{
    // Switches to the layout page so the user sees the change being recorded.
    if (m_shell.ActivePage() != TShell::TPage::Maket) {
        m_shell.SetActivePage(TShell::TPage::Maket);
    }
    SetModified(true);
    // oldX and oldY are the position before the move; undo puts the line back there.
    m_session.History.Push(line, oldX, oldY);
    m_actions.acRestoreDefaultBlank->setEnabled(true);
    m_session.BlankLayout.DisplaySettings();
    m_session.BlankLayout.ApplySettings();
    BlankSettingsF->ReadFields();
    emit m_session.blankChanged();
}

void TLayoutController::acUndoExecute()
{
    // Nothing happens when the history is empty.
    if (!m_session.History.CanUndo()) {
        return;
    }
    m_session.History.Undo();
    m_session.BlankLayout.DisplaySettings();
    m_session.BlankLayout.ApplySettings();
    BlankSettingsF->ReadFields();
    emit m_session.blankChanged();
    // When the last step is undone the layout is back where it started, so it counts as saved.
    if (!m_session.History.CanUndo()) {
        SetModified(false);
    }
}

bool TLayoutController::acSaveBlankSettingsExecute()
{
    // The dialog's controls are refreshed from the layout first, so a save made with the dialog
    // closed uses current values.
    BlankSettingsF->ReadFields();
    // A cancelled or failed save leaves the changes marked as unsaved.
    if (!BlankSettingsF->btnApplyClick()) {
        return false;
    }
    SetModified(false);
    return true;
}

void TLayoutController::acRestoreDefaultBlankExecute()
{
    // With the name cleared, the title shows no file and the next Apply asks for a file instead of
    // writing the old one.
    m_session.BlankLayout.BlankFileName.clear();
    m_session.BlankLayout.LoadSettings(QString());
    BlankSettingsF->ReadFields();
    emit m_session.titleChanged();
    // Disabled until a move or an opened file enables it again.
    m_actions.acRestoreDefaultBlank->setEnabled(false);
    SetModified(false);
    emit m_session.blankChanged();
    Prompt().Message(m_shell.Window(), QStringLiteral("Встановлені налаштування макету за замовчуванням"),
                     TPrompt::Icon::Information);
}

void TLayoutController::acOpenBlankExecute()
{
    BlankSettingsF->btnOpenClick();
    AfterBlankOpened();
}

// Shared by the menu open and OpenLayoutFile: enables restore-default and tells listeners the
// title and layout changed.
void TLayoutController::AfterBlankOpened()
{
    m_actions.acRestoreDefaultBlank->setEnabled(true);
    emit m_session.titleChanged();
    emit m_session.blankChanged();
}

bool TLayoutController::OpenLayoutFile(const QString& path)
{
    QString error;
    // On failure the layout file name is left as it was; it changes only after a successful load.
    if (!m_session.BlankLayout.LoadSettings(path, &error)) {
        ShowError(m_shell.Window(), error);
        return false;
    }
    // The name is set before AfterBlankOpened so the title change shows the new file.
    m_session.BlankLayout.BlankFileName = path;
    AfterBlankOpened();
    return true;
}

void TLayoutController::acBlankSettingsExecute()
{
    // Controls are filled from the current layout before the modal dialog opens.
    BlankSettingsF->ReadFields();
    BlankSettingsF->exec();
}

bool TLayoutController::FormCloseQuery()
{
    if (!LayoutModified()) {
        return true;
    }
    // Yes closes only when the save succeeds; No closes without saving; Cancel or dismissing the
    // question keeps the window open.
    switch (Prompt().QuestionYesNoCancel(m_shell.Window(),
                                         QStringLiteral("Зміни макету бланку не збережені! Зберегти?"))) {
    case TPrompt::Answer::Yes:
        // A save that was cancelled or failed keeps the window open.
        return acSaveBlankSettingsExecute();
    case TPrompt::Answer::No:
        return true;
    default:
        return false;
    }
}

void TLayoutController::customEvent(QEvent* event)
{
    // Re-emits the layout and title changes inside RunCommand; any other event goes to QObject.
    if (event->type() == WM_BLANKCHANGED) {
        RunCommand(m_shell.Window(), [this] {
            emit m_session.blankChanged();
            emit m_session.titleChanged();
        });
        return;
    }
    QObject::customEvent(event);
}

} // namespace dudavavo

// Layout editing of the main window: recorded moves, undo, save, open, restore.
#include "ui/shell/MainF.h"
#include "ui/base/Prompt.h"
#include "core/base/AppInfo.h"
#include "ui/layout/BlankSettingsF.h"
#include "ui/preview/GuideLines.h"
#include "ui/update/HttpClient.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>

namespace dudavavo {

void TMainF::CreateLayoutEditing()
{
    // The dialog is owned by the window; the list of previous positions is emptied, so undo starts
    // with nothing.
    BlankSettingsF = new TBlankSettingsF(BlankLayout, this);
    PrevPositions.clear();
    for (QAction* a : {acBlankSettings, acOpenBlank}) {
        a->setEnabled(true);
    }
    // Each action runs its handler inside RunCommand with this window as parent.
    connect(acUndo, &QAction::triggered, this, [this] { RunCommand(this, [this] { acUndoExecute(); }); });
    connect(acSaveBlankSettings, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acSaveBlankSettingsExecute(); }); });
    connect(acRestoreDefaultBlank, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acRestoreDefaultBlankExecute(); }); });
    connect(acOpenBlank, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acOpenBlankExecute(); }); });
    connect(acBlankSettings, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acBlankSettingsExecute(); }); });
    // Events of the modified label pass through this window's eventFilter.
    lblModified->installEventFilter(this);
}

bool TMainF::LayoutModified() const
{
    // The modified state is the label's visibility relative to the layout page, so it holds while
    // another page is showing; SetModified is what switches it.
    return lblModified->isVisibleTo(tshMaket);
}

void TMainF::SetModified(bool modified)
{
    acSaveBlankSettings->setEnabled(modified);
    lblModified->setVisible(modified);
    SetStatusText(1, modified ? QStringLiteral("Зміни макету бланку не збережені !") : QString());
}

void TMainF::PushPrevPos(TImgLine* line)
{
    // GrabPos is taken by the guide lines on mouse press or key press before the move, so the
    // stored pair is the position to go back to.
    PrevPositions.push_back({line, GuideLines->GrabPos.X, GuideLines->GrabPos.Y});
    acUndo->setEnabled(true);
    acRestoreDefaultBlank->setEnabled(true);
}

void TMainF::BlankModified(TImgLine* line)
{
    if (ActivePage() != tshMaket) {
        SetActivePage(tshMaket);
    }
    SetModified(true);
    PushPrevPos(line);
    BlankLayout.DisplaySettings();
    BlankLayout.ApplySettings();
    BlankSettingsF->ReadFields();
    RedrawPreview();
}

void TMainF::acUndoExecute()
{
    if (PrevPositions.empty()) {
        return;
    }
    // A copy, since the entry is popped only after the line has been moved back and everything
    // redrawn.
    const TPrevPosition last = PrevPositions.back();
    last.Line->SetX(last.OldX);
    last.Line->SetY(last.OldY);
    BlankLayout.DisplaySettings();
    BlankLayout.ApplySettings();
    BlankSettingsF->ReadFields();
    RedrawPreview();
    PrevPositions.pop_back();
    // With the last step undone, undo and restore-default are disabled and the layout counts as
    // saved.
    if (PrevPositions.empty()) {
        acUndo->setEnabled(false);
        acRestoreDefaultBlank->setEnabled(false);
        SetModified(false);
    }
}

bool TMainF::acSaveBlankSettingsExecute()
{
    BlankSettingsF->ReadFields();
    // A cancelled or failed save leaves the changes marked as unsaved.
    if (!BlankSettingsF->btnApplyClick()) {
        return false;
    }
    SetModified(false);
    return true;
}

void TMainF::acRestoreDefaultBlankExecute()
{
    // With the name cleared, the title shows no file and the next save asks for one.
    BlankLayout.BlankFileName.clear();
    BlankLayout.LoadSettings(QString());
    BlankSettingsF->ReadFields();
    UpdateTitle();
    acRestoreDefaultBlank->setEnabled(false);
    SetModified(false);
    RedrawPreview();
    Prompt().Message(this, QStringLiteral("Встановлені налаштування макету за замовчуванням"),
                     TPrompt::Icon::Information);
}

void TMainF::acOpenBlankExecute()
{
    BlankSettingsF->btnOpenClick();
    AfterBlankOpened();
}

void TMainF::AfterBlankOpened()
{
    // Redraws both the blank and the supplement, since the opened file may change either.
    acRestoreDefaultBlank->setEnabled(true);
    UpdateTitle();
    RedrawBlank();
    RedrawSupplement();
}

void TMainF::acBlankSettingsExecute()
{
    BlankSettingsF->ReadFields();
    // Controls are refreshed from the layout just before the modal dialog opens.
    BlankSettingsF->exec();
}

bool TMainF::FormCloseQuery()
{
    if (!LayoutModified()) {
        return true;
    }
    // Yes closes only when the save succeeds; Cancel or dismissing the question keeps the window
    // open.
    switch (
        Prompt().QuestionYesNoCancel(this, QStringLiteral("Зміни макету бланку не збережені! Зберегти?"))) {
    case TPrompt::Answer::Yes:
        // A save that was cancelled or failed keeps the window open.
        return acSaveBlankSettingsExecute();
    case TPrompt::Answer::No:
        return true;
    default:
        return false;
    }
}

void TMainF::closeEvent(QCloseEvent* event)
{
    // While an update transfer runs, closing is deferred: the stop is requested, the client
    // disconnected and this close event ignored.
    if (UpdateBusy()) {
        // Stop the transfer first; the window closes once it has wound down.
        StopRequested = true;
        m_closeAfterTransfer = true;
        HttpClient->Disconnect();
        event->ignore();
        return;
    }
    bool close = true;
    // close starts true; the close question may set it to false.
    RunCommand(this, [this, &close] { close = FormCloseQuery(); });
    if (close) {
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace dudavavo

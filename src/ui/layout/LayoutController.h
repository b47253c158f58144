#pragma once

#include "ui/layout/BlankSettingsF.h"

#include <QObject>

class QWidget;

namespace dudavavo {

class TActions;
class TImgLine;
class TSession;
class TShell;

// Layout editing: moves made on the preview recorded for undo, the layout
// dialog, saving, opening and restoring the default layout, and the question
// about unsaved changes on closing.
class TLayoutController : public QObject {
    Q_OBJECT
public:
    // Posted by the layout dialog after it changed the layout; handled when the
    // queue reaches it, so the dialog's own handler has finished by then.
    static constexpr QEvent::Type WM_BLANKCHANGED = TBlankSettingsF::BlankChangedEvent;

    TLayoutController(TSession& session, TActions& actions, TShell& shell, QWidget* parent);

    TBlankSettingsF* BlankSettingsF = nullptr;

    bool LayoutModified() const;
    // The layout remembered in the settings, else the default.
    void InitBlankLayout();
    // A guide line was moved on the preview: record it, mark the layout modified, apply and redraw.
    void BlankModified(TImgLine* line, int oldX, double oldY);
    void acUndoExecute();
    // True when the layout was written.
    bool acSaveBlankSettingsExecute();
    void acRestoreDefaultBlankExecute();
    void acOpenBlankExecute();
    void AfterBlankOpened();
    void acBlankSettingsExecute();
    // A layout file given by name (dropped on the window); false with a message when it cannot be read.
    bool OpenLayoutFile(const QString& path);
    // The close question; true when the window may close.
    bool FormCloseQuery();

protected:
    void customEvent(QEvent* event) override;

private:
    void SetModified(bool modified);
    void UpdateDialogTitle();

    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
};

} // namespace dudavavo

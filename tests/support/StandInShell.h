#pragma once

#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/Shell.h"
#include "ui/base/WaitPanel.h"

#include <QMainWindow>

#include <array>

namespace dudavavo {

// Stands in for the main window when a test builds one controller: a plain
// window with the wait panel, help text, status texts and ribbon page a
// controller may ask for, each readable by the test.
class TStandInShell : public TShell {
public:
    TStandInShell();
    ~TStandInShell() override;

    QMainWindow Frame; // the window messages and dialogs belong to; panels float in its centre
    TActions* Actions = nullptr;
    TWaitPanel* WaitPanel = nullptr;
    QString HelpText;
    std::array<QString, 5> Status{};
    TPage Page = TPage::Data;
    int ExtraRowsMenuShown = 0;

    QWidget* Window() override { return &Frame; }
    QWidget* OverlayHost() override;
    TWaitPanel& Wait() override { return *WaitPanel; }
    void ShowHelp(const QStringList& texts) override;
    QString StatusText(int panel) const override { return Status.at(size_t(panel)); }
    void SetStatusText(int panel, const QString& text) override { Status.at(size_t(panel)) = text; }
    TPage ActivePage() const override { return Page; }
    void SetActivePage(TPage page) override { Page = page; }
    void PopupExtraRowsMenu() override { ++ExtraRowsMenuShown; }
};

class TLayoutController;
class TPreviewController;
class TPrintController;

// The print controller over a session, as the window holds it; the preview is
// there to show that printing leaves its drawing state alone.
struct TPrintRig {
    TPrintRig();
    TSession session;
    TStandInShell shell;
    TPreviewController* preview = nullptr;
    TPrintController* print = nullptr;
    TActions& actions;
    TWaitPanel& wait;
};

// The preview filling the stand-in's frame, as the window's centre column holds it.
TPreviewController* AddPreview(TSession& session, TStandInShell& shell);
// The layout controller; a guide line moved on the preview reaches it as in the window.
TLayoutController* AddLayout(TSession& session, TStandInShell& shell, TPreviewController& preview);

// A session with the graduates of a sheet read straight from the file, as an
// import leaves them (the first one selected).
bool LoadSheet(TSession& session, const QString& path, QString* error = nullptr);

} // namespace dudavavo

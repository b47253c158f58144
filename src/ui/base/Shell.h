#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace dudavavo {

class TWaitPanel;

// What the main window offers the controllers: where messages go, the wait
// panel, the help column, the status bar and the ribbon's pages. Tests stand
// in for it, so a controller is built without the window.
class TShell {
public:
    enum class TPage { Data, Maket, Print, Help };

    virtual ~TShell() = default;

    // The parent of messages and dialogs.
    virtual QWidget* Window() = 0;
    // Where the floating panels lie (the area under the ribbon).
    virtual QWidget* OverlayHost() = 0;
    virtual TWaitPanel& Wait() = 0;
    virtual void ShowHelp(const QStringList& texts) = 0;
    virtual QString StatusText(int panel) const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual TPage ActivePage() const = 0;
    // Switches the ribbon page the way a click on its tab does.
    virtual void SetActivePage(TPage page) = 0;
    // The preview's menu with the extra rows for marks.
    virtual void PopupExtraRowsMenu() = 0;
};

} // namespace dudavavo

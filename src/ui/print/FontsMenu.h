#pragma once

#include <QMenu>

class QToolButton;

namespace dudavavo {

class TActions;
class TSession;
class TShell;

// "Шрифти...": one item per print font, each opening the font dialog with the
// preview following the choice, and one that puts every font back to its default.
class TFontsMenu : public QMenu {
    Q_OBJECT
public:
    TFontsMenu(TSession& session, TActions& actions, TShell& shell, QWidget* parent);

    // The ribbon button the menu drops from; the command pops it up there.
    void SetButton(QToolButton* button);
    // A menu tag of the print fonts, or -1 for all back to their defaults.
    void FontMenuClick(int tag);

private:
    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
    QToolButton* m_button = nullptr;
};

} // namespace dudavavo

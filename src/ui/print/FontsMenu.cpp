/*
 * Builds the print fonts menu as a QMenu of its own that works on the session's fonts. It has one
 * item per tag in TPrintFonts::MenuOrder, each holding its tag as data, and then a reset item
 * tagged -1. Every item goes through RunCommand to FontMenuClick. Changes are announced with the
 * session's supplementChanged signal, and the dialogs take the shell's window as parent. acFonts
 * pops the menu up only after SetButton has given it a button; before that the action does
 * nothing.
 */
#include "ui/print/FontsMenu.h"

#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"

#include <QAction>
#include <QToolButton>

namespace dudavavo {

TFontsMenu::TFontsMenu(TSession& session, TActions& actions, TShell& shell, QWidget* parent)
    : QMenu(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("FontsMenu"));
    for (const int tag : TPrintFonts::MenuOrder) {
        QAction* item = addAction(TPrintFonts::MenuCaption(tag));
        item->setData(tag);
        connect(item, &QAction::triggered, this,
                [this, tag] { RunCommand(m_shell.Window(), [this, tag] { FontMenuClick(tag); }); });
    }
    addSeparator();
    QAction* reset = addAction(QStringLiteral("Повернути всі шрифти за замовчуванням"));
    reset->setData(-1);
    connect(reset, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { FontMenuClick(-1); }); });
    m_actions.acFonts->setEnabled(true);
    connect(m_actions.acFonts, &QAction::triggered, this, [this] {
        if (m_button) {
            popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
        }
    });
}

// The menu does not own the button, but the button must not be null because it is used at once.
// From here the button's arrow drops this menu, and acFonts pops it up below the button's
// lower-left corner.
void TFontsMenu::SetButton(QToolButton* button)
{
    m_button = button;
    m_button->setMenu(this);
    m_button->setPopupMode(QToolButton::MenuButtonPopup);
}

void TFontsMenu::FontMenuClick(int tag)
{
    TPrintFonts& fonts = m_session.PrintFonts;
    if (tag == -1) {
        if (Prompt().Question(m_shell.Window(), QStringLiteral("Ви дійсно бажаєте повернути всі шрифти до "
                                                               "налаштувань за замовчуванням?"))) {
            fonts.Reset();
        }
        emit m_session.supplementChanged(); // whatever the answer
        return;
    }
    TDtkFont* font = fonts.Font(tag);
    if (!font) {
        return;
    }
    // The dialog edits a copy. For each choice, take looks the font up again by tag, writes into
    // it and emits supplementChanged, so the preview follows while the dialog is still open. When
    // ChooseFont reports acceptance, the final choice is written once more.
    TDtkFont chosen = *font;
    const auto take = [this, tag](const TDtkFont& f) {
        if (TDtkFont* target = m_session.PrintFonts.Font(tag)) {
            *target = f;
        }
        emit m_session.supplementChanged(); // so the preview can be watched while choosing
    };
    if (Prompt().ChooseFont(m_shell.Window(), chosen, take)) {
        take(chosen);
    }
}

} // namespace dudavavo

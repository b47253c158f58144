/*
 * Shows a floating panel of checkboxes, one per print switch action. Each box and its action are
 * kept in step both ways. When an action triggers, the checked actions are copied into the
 * session's switches and applied. The "all", "none" and "invert" buttons change the eight switch
 * groups in the session directly and then set the actions to match. acShowPartialPrintPanel shows
 * or hides the panel at the parent's top right, and an optional indicator button turns red and
 * bold whenever any group is off.
 */
#include "ui/print/PartialPrintPanel.h"

#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dudavavo {

TPartialPrintPanel::TPartialPrintPanel(TSession& session, TActions& actions, TShell& shell, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("PartialPrintPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Друкувати:"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // The actions are first set from the session's switches, so each box starts from that state.
    m_actions.ShowPrintSwitches(m_session.PrintSwitches);
    for (QAction* a : std::as_const(m_actions.PrintSwitches)) {
        a->setEnabled(true);
        auto* box = new QCheckBox(a->text(), this);
        box->setObjectName(QStringLiteral("cb") + a->objectName());
        box->setChecked(a->isChecked());
        box->setToolTip(a->toolTip());
        // The action's state is copied to the box, and a click on the box triggers the action. The
        // action's triggered handler is therefore the one place that stores the switches.
        connect(a, &QAction::toggled, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::clicked, a, &QAction::trigger);
        connect(a, &QAction::triggered, this, [this] {
            RunCommand(m_shell.Window(), [this] {
                // The session's switches are rebuilt from all the checked actions, not only from
                // the one that changed.
                m_session.PrintSwitches = m_actions.CheckedPrintSwitches();
                PartialPrintExecute();
            });
        });
        layout->addWidget(box);
    }

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnPrintAll = button("btnPrintAll", QStringLiteral("Відмітити всі"));
    btnPrintNothing = button("btnPrintNothing", QStringLiteral("Зняти всі"));
    btnPrintInvert = button("btnPrintInvert", QStringLiteral("Інвертувати вибір"));
    btnHidePartialPrintPanel = button("btnHidePartialPrintPanel", QStringLiteral("Закрити"));
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnPrintAll, 0, 0);
    buttons->addWidget(btnPrintNothing, 1, 0);
    buttons->addWidget(btnPrintInvert, 2, 0);
    buttons->addWidget(btnHidePartialPrintPanel, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->addLayout(buttons);
    connect(btnPrintAll, &QPushButton::clicked, this,
            [this] { RunCommand(m_shell.Window(), [this] { btnPrintAllClick(); }); });
    connect(btnPrintNothing, &QPushButton::clicked, this,
            [this] { RunCommand(m_shell.Window(), [this] { btnPrintNothingClick(); }); });
    connect(btnPrintInvert, &QPushButton::clicked, this,
            [this] { RunCommand(m_shell.Window(), [this] { btnPrintInvertClick(); }); });
    // Closing goes through the same action as the menu command, so the panel, the action and the
    // indicator are handled by one path.
    connect(btnHidePartialPrintPanel, &QPushButton::clicked, m_actions.acShowPartialPrintPanel,
            &QAction::trigger);

    m_actions.acShowPartialPrintPanel->setEnabled(true);
    connect(m_actions.acShowPartialPrintPanel, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { acShowPartialPrintPanelExecute(); }); });
    // The panel starts hidden and appears only through acShowPartialPrintPanel.
    adjustSize();
    hide();
}

void TPartialPrintPanel::SetIndicator(QToolButton* button)
{
    m_indicator = button;
    // Made checkable so that it can show whether the panel is open.
    m_indicator->setCheckable(true);
}

void TPartialPrintPanel::acShowPartialPrintPanelExecute()
{
    const bool show = m_actions.acShowPartialPrintPanel->isChecked();
    setVisible(show);
    if (m_indicator) {
        m_indicator->setChecked(show);
    }
    if (show) {
        // Over the right part of the window, its top edge at the bottom of the ribbon.
        adjustSize();
        // x is clamped at 0, so a panel wider than its parent starts at the left edge. For
        // example, a parent 800 px wide and a panel 250 px wide give x = 550.
        move(std::max(0, parentWidget()->width() - width()), 0);
        raise();
    }
}

void TPartialPrintPanel::PartialPrintExecute()
{
    const TPrintSwitches& s = m_session.PrintSwitches;
    // True only when all eight groups are on; any group that is off turns the indicator red and
    // bold.
    const bool allOn = s.SeriaNumb && s.FIO && s.SchoolName && s.Profession && s.Marks && s.Qual && s.Chiefs &&
                       s.DateRegNum;
    // The button tells at a glance that some groups will not be printed.
    if (m_indicator) {
        QPalette pal = m_indicator->palette();
        pal.setColor(QPalette::ButtonText,
                     allOn ? QApplication::palette().color(QPalette::ButtonText) : QColor(255, 0, 0));
        m_indicator->setPalette(pal);
        QFont f = m_indicator->font();
        f.setBold(!allOn);
        m_indicator->setFont(f);
    }
    m_session.SetPrintSwitches(s); // redraws
}

// change is applied in place to each of the eight flags. For example, invert turns on, off, on
// into off, on, off. The actions are then set to match, and PartialPrintExecute updates the
// indicator and applies the switches.
void TPartialPrintPanel::SetAll(bool (*change)(bool))
{
    TPrintSwitches& s = m_session.PrintSwitches;
    for (bool* on : {&s.SeriaNumb, &s.FIO, &s.SchoolName, &s.Profession, &s.Marks, &s.Qual, &s.Chiefs,
                     &s.DateRegNum}) {
        *on = change(*on);
    }
    m_actions.ShowPrintSwitches(s);
    PartialPrintExecute();
}

void TPartialPrintPanel::btnPrintAllClick()
{
    SetAll([](bool) { return true; });
}

void TPartialPrintPanel::btnPrintNothingClick()
{
    SetAll([](bool) { return false; });
}

void TPartialPrintPanel::btnPrintInvertClick()
{
    SetAll([](bool on) { return !on; });
}

} // namespace dudavavo

#pragma once

#include <QFrame>

class QPushButton;
class QToolButton;

namespace dudavavo {

class TActions;
class TSession;
class TShell;

// "Частковий друк...": a check box for each of the eight groups of a
// supplement, shown over the right of the window. The switches live in the
// session; the commands' check marks and the boxes show them.
class TPartialPrintPanel : public QFrame {
    Q_OBJECT
public:
    TPartialPrintPanel(TSession& session, TActions& actions, TShell& shell, QWidget* parent);

    QPushButton* btnPrintAll = nullptr;
    QPushButton* btnPrintNothing = nullptr;
    QPushButton* btnPrintInvert = nullptr;
    QPushButton* btnHidePartialPrintPanel = nullptr;

    // The ribbon button that shows the panel: checked while it shows, red and bold
    // while some group is switched off.
    void SetIndicator(QToolButton* button);
    void acShowPartialPrintPanelExecute();
    void PartialPrintExecute();
    void btnPrintAllClick();
    void btnPrintNothingClick();
    void btnPrintInvertClick();

private:
    void SetAll(bool (*change)(bool));

    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
    QToolButton* m_indicator = nullptr;
};

} // namespace dudavavo

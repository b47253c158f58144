#pragma once

#include <QFrame>

#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

namespace dudavavo {

// "Зачекайте, будь ласка...": shown over the window while a long command
// (import, print, PDF, download) runs, with its status, progress and stop button.
class TWaitPanel : public QFrame {
    Q_OBJECT
public:
    // The long commands: none can start while another shows this panel.
    TWaitPanel(const std::vector<QAction*>& longCommands, QWidget* parent);

    // Shows the panel centred in its parent with a running bar, or hides it; the long
    // commands are held while it shows and each comes back as it was.
    void ShowWait(bool visible, const QString& status = QString());
    void SetStatus(const QString& status);

    // Set by the stop button; whoever runs the long command clears it.
    bool StopRequested = false;

    QLabel* lblWaitStatus = nullptr;
    QProgressBar* sProgressBar = nullptr;
    QLabel* lblDownloadDetailes = nullptr;
    QPushButton* btnStop = nullptr;

private:
    std::vector<QAction*> m_longCommands;
    std::vector<QAction*> m_heldCommands;
};

} // namespace dudavavo

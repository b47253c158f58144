/*
 * A fixed-size raised frame with a caption, a status line, an endless progress bar, a hidden
 * detail line and a Stop button; it starts hidden. ShowWait shows it centred in its parent and
 * disables the long commands that were enabled, remembering them so hiding re-enables just those.
 * Stop only sets StopRequested; the panel itself never reads it back.
 */
#include "ui/base/WaitPanel.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dudavavo {

TWaitPanel::TWaitPanel(const std::vector<QAction*>& longCommands, QWidget* parent)
    : QFrame(parent)
    , m_longCommands(longCommands)
{
    setObjectName(QStringLiteral("WaitPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setFixedSize(380, 160);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Зачекайте, будь ласка..."), this);
    caption->setObjectName(QStringLiteral("lblWaitCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    caption->setFont(bold);
    caption->setAlignment(Qt::AlignCenter);
    lblWaitStatus = new QLabel(this);
    lblWaitStatus->setObjectName(QStringLiteral("lblWaitStatus"));
    lblWaitStatus->setAlignment(Qt::AlignCenter);
    sProgressBar = new QProgressBar(this);
    sProgressBar->setObjectName(QStringLiteral("sProgressBar"));
    sProgressBar->setTextVisible(false);
    lblDownloadDetailes = new QLabel(this);
    lblDownloadDetailes->setObjectName(QStringLiteral("lblDownloadDetailes"));
    lblDownloadDetailes->setAlignment(Qt::AlignCenter);
    lblDownloadDetailes->hide();
    btnStop = new QPushButton(QStringLiteral("Зупинити"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    connect(btnStop, &QPushButton::clicked, this, [this] { StopRequested = true; });
    layout->addWidget(caption);
    layout->addWidget(lblWaitStatus);
    layout->addWidget(sProgressBar);
    layout->addWidget(lblDownloadDetailes);
    layout->addWidget(btnStop, 0, Qt::AlignHCenter);
    hide();
}

void TWaitPanel::ShowWait(bool visible, const QString& status)
{
    // While one long command runs no other can start and hide this panel.
    if (visible && m_heldCommands.empty()) {
        // Commands are collected only when none are held, so a second ShowWait(true) during a job
        // just updates the status, and the commands disabled first stay held.
        for (QAction* a : m_longCommands) {
            if (a && a->isEnabled()) {
                a->setEnabled(false);
                m_heldCommands.push_back(a);
            }
        }
    } else if (!visible) {
        // Only commands this panel disabled are re-enabled; any already disabled before the wait
        // stay disabled.
        for (QAction* a : m_heldCommands) {
            a->setEnabled(true);
        }
        m_heldCommands.clear();
    }
    if (visible) {
        show();
        raise();
        if (const QWidget* client = parentWidget()) {
            // Centred on the parent: a 1000×600 client puts the 380×160 panel at (310, 220).
            move(client->width() / 2 - width() / 2, client->height() / 2 - height() / 2);
        }
        sProgressBar->setRange(0, 0); // marquee
        lblWaitStatus->setText(status);
    } else {
        hide();
        lblWaitStatus->clear();
    }
}

void TWaitPanel::SetStatus(const QString& status)
{
    lblWaitStatus->setText(status);
}

} // namespace dudavavo

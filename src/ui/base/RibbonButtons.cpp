#include "ui/base/RibbonButtons.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QToolButton>

#include <cstdlib>

namespace dudavavo {

namespace {

// Splits a long caption into two lines at the blank nearest its middle.
QString RibbonCaption(const QString& caption)
{
    constexpr int MaxLine = 16;
    if (caption.size() <= MaxLine) {
        return caption;
    }
    const qsizetype middle = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - middle) < std::abs(best - middle))) {
            best = i;
        }
    }
    if (best < 0) {
        return caption;
    }
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

} // namespace

QFrame* RibbonDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void BindCheckBox(QCheckBox* box, QAction* action)
{
    const auto sync = [box, action] {
        box->setText(action->text());
        box->setChecked(action->isChecked());
        box->setEnabled(action->isEnabled());
        box->setToolTip(action->toolTip());
    };
    sync();
    QObject::connect(action, &QAction::changed, box, sync);
    QObject::connect(box, &QCheckBox::clicked, action, [action, sync] {
        action->trigger();
        sync();
    });
}

QToolButton* RibbonButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    // Full page height: the style then puts every icon at the top, in one row whatever the caption.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setAutoRaise(true);
    button->setMinimumWidth(72);
    // Long captions break under the icon, as on a ribbon; the action's own text stays one line for menus.
    const auto wrap = [button, action] { button->setText(RibbonCaption(action->text())); };
    wrap();
    QObject::connect(action, &QAction::changed, button, wrap);
    button->setObjectName(QStringLiteral("btn_") + action->objectName());
    return button;
}

} // namespace dudavavo

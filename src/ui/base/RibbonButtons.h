#pragma once

class QAction;
class QCheckBox;
class QFrame;
class QToolButton;
class QWidget;

namespace dudavavo {

// The parts the ribbon's pages are made of.

// A vertical rule between groups of a page.
QFrame* RibbonDivider(QWidget* parent);
// A check box that shows a checkable action and runs it when clicked.
void BindCheckBox(QCheckBox* box, QAction* action);
// A large button of a command: icon over its caption, a long caption in two lines.
QToolButton* RibbonButton(QAction* action, QWidget* parent);

} // namespace dudavavo

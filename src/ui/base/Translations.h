#pragma once

namespace dudavavo {

// Qt's own texts (message-box buttons, file, print and font dialogs, context
// menus) in Ukrainian like the rest of the program, whatever the desktop's
// language. False when the translation files are not installed.
bool InstallQtTranslations();

} // namespace dudavavo

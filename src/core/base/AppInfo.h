#pragma once

#include <QString>

namespace dudavavo {

inline const QString ProductName = QStringLiteral("Dudavavo");
inline const QString ProgramVersion = QStringLiteral("3.1.0.0");
// The version as the window caption shows it.
inline const QString CaptionVersion = QStringLiteral("3.1");

// File name without folder and last extension; "За замовчуванням" for the default layout.
QString LayoutDisplayName(const QString& blankFileName);
// Dudavavo 3.1 - "sheet" - Налаштування макету: "layout"
QString MainCaption(const QString& blankFileName, const QString& importedSheetFile);
// Налаштування макету бланка Додатку: "layout"
QString BlankSettingsCaption(const QString& blankFileName);

} // namespace dudavavo

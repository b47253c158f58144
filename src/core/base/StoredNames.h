#pragma once

#include <QString>

// Spellings that files on disk, installers, scripts and users rely on. They
// never change with the code around them: a renamed key would lose a school's
// settings or layouts. Each format keeps its keys in one file of its own
// (LayoutFileKeys.h, SettingsKeys.h, UpdateInfo.h, SiteLinks.cpp, CommandLineFlags.h).
namespace dudavavo::StoredNames {

// Under the generic data location: the user's settings and downloads.
inline const QString DataFolder = QStringLiteral("Rividire");
// Both letters i are Latin, as in the name the template has always had.
inline const QString TemplateFile = QStringLiteral("Шаблон вiдомостi.xlt");
inline const QString ExampleSheetFile = QStringLiteral("Приклад відомості.xls");
// Layout files: the suffix, exactly and in lower case, is what makes a dropped file a layout.
inline const QString LayoutSuffix = QStringLiteral("blf");
inline const QString SettingsFile = QStringLiteral("common.dat");
inline const QString SettingsAsideSuffix = QStringLiteral(".aside");
inline const QString SiteFile = QStringLiteral("site.ini");
inline const QString UpdateDescriptorFile = QStringLiteral("last_versions.ini");
// The print journal, an SQLite database in the data folder.
inline const QString JournalFile = QStringLiteral("journal.sqlite");

} // namespace dudavavo::StoredNames

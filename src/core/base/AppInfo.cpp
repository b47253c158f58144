/*
 * Builds window captions from the layout file name and the imported sheet name; one helper reduces
 * both to bare names.
 */
#include "core/base/AppInfo.h"

#include <QFileInfo>

namespace dudavavo {

namespace {

QString NameWithoutFolderAndExt(const QString& path)
{
    // Either separator: a name remembered on another system still shows well.
    QString name =
        path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    // With no separator, both lookups give -1, so the name starts at index 0. Only the last
    // extension goes: "D:\x\Plan.v2.blf" gives "Plan.v2", and ".blf" gives an empty name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    return name;
}

} // namespace

QString LayoutDisplayName(const QString& blankFileName)
{
    const QString name = NameWithoutFolderAndExt(blankFileName);
    return name.isEmpty() ? QStringLiteral("За замовчуванням") : name;
}

QString MainCaption(const QString& blankFileName, const QString& importedSheetFile)
{
    const QString sheet = NameWithoutFolderAndExt(importedSheetFile);
    // sheetPart carries its own trailing space, so with no sheet the caption reads "Dudavavo 3.1 -
    // Налаштування…" without a doubled gap.
    const QString sheetPart = sheet.isEmpty() ? QString() : QStringLiteral("- \"%1\" ").arg(sheet);
    return QStringLiteral("%1 %2 %3- Налаштування макету: \"%4\"")
        .arg(ProductName, CaptionVersion, sheetPart, LayoutDisplayName(blankFileName));
}

QString BlankSettingsCaption(const QString& blankFileName)
{
    return QStringLiteral("Налаштування макету бланка Додатку: \"%1\"").arg(LayoutDisplayName(blankFileName));
}

} // namespace dudavavo

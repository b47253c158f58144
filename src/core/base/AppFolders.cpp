/*
 * Finds the program's folders. A lookup maps shell folder numbers to standard writable locations.
 * GetSpecialFolderPath falls back to the application-data folder and trims trailing separators.
 * InitAppFolders stores the executable folder and the data folder in file-level strings, which
 * ExeDir and AppDataDir return; until it runs, both give empty strings.
 */
#include "core/base/AppFolders.h"

#include "core/base/StoredNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dudavavo {

namespace {

QString g_exeDir;
QString g_appDataDir;

} // namespace

QString SystemFolderLookup(int folder)
{
    QStandardPaths::StandardLocation location;
    switch (folder) {
    case CSIDL_DESKTOP:
        location = QStandardPaths::DesktopLocation;
        break;
    case CSIDL_PERSONAL:
        location = QStandardPaths::DocumentsLocation;
        break;
    case CSIDL_APPDATA:
    // Both application-data numbers map to the same generic data location, so either one gives the
    // same folder.
    case CSIDL_LOCAL_APPDATA:
        location = QStandardPaths::GenericDataLocation;
        break;
    default:
        return QString();
    }
    const QString path = QStandardPaths::writableLocation(location);
    // A location Qt cannot name, or one mkpath cannot create, counts as not found.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        return QString();
    }
    return QDir::cleanPath(path);
}

QString GetSpecialFolderPath(int folder, const TFolderLookup& lookup)
{
    QString path = lookup(folder);
    if (path.isEmpty() && folder != CSIDL_APPDATA) {
        path = lookup(CSIDL_APPDATA);
    }
    // Strips trailing separators of either kind but keeps a lone root: "C:\Data\" becomes
    // "C:\Data", while "/" stays "/".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) {
        path.chop(1);
    }
    return path;
}

bool InitAppFolders(const TFolderLookup& lookup)
{
    g_exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString base = GetSpecialFolderPath(CSIDL_APPDATA, lookup);
    if (base.isEmpty()) {
        g_appDataDir.clear();
        return false;
    }
    g_appDataDir = base + QLatin1Char('/') + StoredNames::DataFolder + QLatin1Char('/');
    // A folder that cannot be created is not reported here; the files in it fail in their own place.
    QDir().mkpath(g_appDataDir);
    return true;
}

const QString& ExeDir()
{
    return g_exeDir;
}

const QString& AppDataDir()
{
    return g_appDataDir;
}

QString ProgramDataFile(const QString& name, const QString& exeDir)
{
    const QString beside = QDir(exeDir).filePath(name);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    // The install layout keeps shared files one level above the executable's folder, under
    // share/dudavavo.
    const QString installed = QDir(exeDir).filePath(QStringLiteral("../share/dudavavo/") + name);
    if (QFileInfo::exists(installed)) {
        return QDir::cleanPath(installed);
    }
    return beside;
}

} // namespace dudavavo

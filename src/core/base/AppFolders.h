#pragma once

#include <QString>

#include <functional>

namespace dudavavo {

// Shell folder numbers the program asks for.
enum TSpecialFolder {
    CSIDL_DESKTOP = 0,
    CSIDL_PERSONAL = 5,
    CSIDL_APPDATA = 26,
    CSIDL_LOCAL_APPDATA = 28,
};

// Returns the folder for a shell folder number, creating it when missing;
// empty when it cannot be found.
using TFolderLookup = std::function<QString(int folder)>;
QString SystemFolderLookup(int folder);

// A failed lookup is tried once more for the application-data folder and then
// gives up with an empty path (the data folder itself may be unavailable).
QString GetSpecialFolderPath(int folder, const TFolderLookup& lookup = SystemFolderLookup);

// Sets ExeDir and creates AppDataDir with its parents; false when no
// application-data folder could be found (AppDataDir is then empty).
bool InitAppFolders(const TFolderLookup& lookup = SystemFolderLookup);

// Folder of the running executable, with a trailing separator.
const QString& ExeDir();
// A read-only file that ships with the program (the template, the example sheet):
// beside the executable, as in the build folder, else under the install prefix's
// share/dudavavo/. The path beside the executable when it is in neither.
QString ProgramDataFile(const QString& name, const QString& exeDir = ExeDir());

// The user's data folder for this program ("…/Rividire/"), with a trailing
// separator; empty when none could be found.
const QString& AppDataDir();

} // namespace dudavavo

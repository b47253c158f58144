/*
 * Loads Qt's own Ukrainian qtbase catalogue from Qt's translations folder and installs it at most
 * once per process.
 */
#include "ui/base/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace dudavavo {

bool InstallQtTranslations()
{
    // Set only after a successful install, so a failed attempt is tried again on the next call.
    static bool installed = false;
    if (installed) {
        return true;
    }
    // Owned by the application object, so it lives exactly as long.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Ukrainian, QLocale::Ukraine), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installed = QCoreApplication::installTranslator(translator);
    return installed;
}

} // namespace dudavavo

#pragma once

#include <QString>

namespace dudavavo {

// The web addresses the program uses: the update site, the help pages, the
// about box's links. Built-in defaults; a packager (or a test) may override
// them with "site.ini" beside the executable, section [Site].
struct TSiteLinks {
    static const QString FileName;

    // Base of the update descriptor, the installers and the help pages; always ends in "/".
    QString ProgramSiteUrl = QStringLiteral("https://dudavavo.org.ua/");
    QString AuthorSiteUrl = QStringLiteral("https://rividire.org.ua/");
    QString AuthorName = QStringLiteral("Rividire");
    QString SupportMail = QStringLiteral("support@dudavavo.org.ua");

    // The defaults with whatever "site.ini" in folder overrides; a missing or
    // unreadable file, or an empty value, keeps the default.
    static TSiteLinks Load(const QString& folder);
};

} // namespace dudavavo

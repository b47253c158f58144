/*
 * Overlays the built-in web addresses with values from site.ini. Each key of section [Site] that
 * has a non-blank value replaces its default, and the program site address then gets a trailing
 * slash.
 */
#include "core/base/SiteLinks.h"

#include "core/base/IniFile.h"
#include "core/base/StoredNames.h"

#include <QDir>

namespace dudavavo {

const QString TSiteLinks::FileName = StoredNames::SiteFile;

TSiteLinks TSiteLinks::Load(const QString& folder)
{
    TSiteLinks links;
    IniFile ini;
    if (folder.isEmpty() || !ini.Load(QDir(folder).filePath(FileName))) {
        return links;
    }
    const QString section = QStringLiteral("Site");
    const auto read = [&](const char* key, QString& value) {
        // A value of only blanks counts as empty and keeps the default.
        const QString text = ini.ReadString(section, QString::fromLatin1(key)).trimmed();
        if (!text.isEmpty()) {
            value = text;
        }
    };
    read("ProgramSiteUrl", links.ProgramSiteUrl);
    read("AuthorSiteUrl", links.AuthorSiteUrl);
    read("AuthorName", links.AuthorName);
    read("SupportMail", links.SupportMail);
    // The descriptor, installers and help are addressed below it.
    if (!links.ProgramSiteUrl.endsWith(QLatin1Char('/'))) {
        links.ProgramSiteUrl += QLatin1Char('/');
    }
    return links;
}

} // namespace dudavavo

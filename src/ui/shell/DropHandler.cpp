/*
 * Decides what a dropped file is from its MIME type and that type's ancestors in QMimeDatabase,
 * then hands it on. A workbook, meaning one of ExcelMimeTypes or an OpenDocument spreadsheet, goes
 * to the import controller. A file with the layout suffix goes to the layout controller, and
 * anything else gets an error message. AcceptsDrop screens a drag before the drop.
 * HandleDroppedFile acts on the first path only and turns any exception into a message box.
 */
#include "ui/shell/DropHandler.h"

#include "core/base/StoredNames.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"
#include "ui/base/WaitPanel.h"
#include "ui/data/ImportController.h"
#include "ui/layout/LayoutController.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>

namespace dudavavo {

namespace {

// Lower-case MIME names, compared with the lower-cased output of TypeLineage. The first entry also
// selects the first of the two names in GetShellTypeName.
const QStringList ExcelMimeTypes = {
    QStringLiteral("application/vnd.ms-excel"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template"),
    QStringLiteral("application/vnd.ms-excel.sheet.macroenabled.12"),
    QStringLiteral("application/vnd.ms-excel.template.macroenabled.12"),
    QStringLiteral("application/vnd.ms-excel.sheet.binary.macroenabled.12"),
};
const QStringList OpenDocumentSpreadsheetTypes = {
    QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
    QStringLiteral("application/vnd.oasis.opendocument.spreadsheet-template"),
};

// The type and everything it derives from, in lower case (MIME names ignore case).
QStringList TypeLineage(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // An invalid type gives an empty lineage, which every caller reads as "not a spreadsheet".
    if (!type.isValid()) {
        return {};
    }
    QStringList names = type.allAncestors();
    // The exact type goes first, so callers can tell it apart from its parents through
    // lineage.first().
    names.prepend(type.name());
    for (QString& n : names) {
        n = n.toLower();
    }
    return names;
}

bool IsAnyOf(const QStringList& lineage, const QStringList& types)
{
    // True when any name in the lineage is one of the types; an empty lineage gives false.
    return std::any_of(lineage.begin(), lineage.end(), [&](const QString& n) { return types.contains(n); });
}

} // namespace

bool IsDirectoryPath(const QString& path)
{
    const QFileInfo info(path);
    // Attributes that cannot be read count as a directory: nothing is done with it.
    return !info.exists() || info.isDir();
}

QString GetShellTypeName(const QString& path)
{
    const QStringList lineage = TypeLineage(path);
    if (lineage.isEmpty()) {
        return QString();
    }
    // Ancestors count too, so a type derived from one of ExcelMimeTypes gets one of the two fixed
    // names. Only an exact match with the first entry picks the first name.
    if (IsAnyOf(lineage, ExcelMimeTypes)) {
        // Excel's own types read as a Windows shell names them.
        return lineage.first() == ExcelMimeTypes.first() ? QStringLiteral("Аркуш Microsoft Excel 97-2003")
                                                         : QStringLiteral("Аркуш Microsoft Excel");
    }
    // Looked up again by name to read the desktop's description. The default type, generic binary
    // data, has no useful description and gives an empty string.
    const QMimeType type = QMimeDatabase().mimeTypeForName(lineage.first());
    if (type.isDefault()) {
        return QString();
    }
    // Cut to at most 80 characters.
    return type.comment().left(80);
}

bool IsOpenDocumentSpreadsheet(const QString& path)
{
    return IsAnyOf(TypeLineage(path), OpenDocumentSpreadsheetTypes);
}

TDropHandler::TDropHandler(TImportController& import, TLayoutController& layout, TShell& shell, QObject* parent)
    : QObject(parent)
    , m_import(import)
    , m_layout(layout)
    , m_shell(shell)
{
}

void TDropHandler::HandleDroppedFile(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    const QString path = paths.first();
    try {
        // A folder, or a path that cannot be read, is ignored without any message.
        if (IsDirectoryPath(path)) {
            return;
        }
        // Both fixed names from GetShellTypeName contain the text searched for. Any other type
        // whose description happens to contain it is imported as well.
        if (GetShellTypeName(path).contains(QLatin1String("Microsoft Excel")) ||
            IsOpenDocumentSpreadsheet(path)) {
            m_import.ImportSheet(path);
            return;
        }
        const QString name = QFileInfo(path).fileName();
        // Only the text after the last dot is compared with StoredNames::LayoutSuffix, and the
        // comparison is case-sensitive. "a.b.ext" is checked on "ext", and a name without a dot
        // never matches.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && name.mid(dot + 1) == StoredNames::LayoutSuffix) {
            m_layout.OpenLayoutFile(path);
            return;
        }
        Prompt().Message(m_shell.Window(), QStringLiteral("Це не файл Excel та не файл налаштуваннь макету бланка"),
                         TPrompt::Icon::Error);
    } catch (...) {
        // An exception from the import or the opening stops here with a general error box, so it
        // never leaves the drop handler.
        Prompt().Message(m_shell.Window(), QStringLiteral("Oops! ((("), TPrompt::Icon::Error);
    }
}

bool TDropHandler::AcceptsDrop(const QMimeData* data) const
{
    // Only the first URL has to be a local file. A visible wait panel means a long command is
    // running, and drops are refused meanwhile.
    return data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile() &&
           !m_shell.Wait().isVisible();
}

} // namespace dudavavo

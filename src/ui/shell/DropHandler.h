#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;

namespace dudavavo {

class TImportController;
class TLayoutController;
class TShell;

// The file-type description the desktop gives a path ("Аркуш Microsoft Excel"
// for Excel's workbook types, whatever the desktop's language); empty when none.
QString GetShellTypeName(const QString& path);
bool IsOpenDocumentSpreadsheet(const QString& path);
// True for a folder, and for a path whose attributes cannot be read.
bool IsDirectoryPath(const QString& path);

// A file dropped on the window: a workbook is imported, a layout file opened.
class TDropHandler : public QObject {
    Q_OBJECT
public:
    TDropHandler(TImportController& import, TLayoutController& layout, TShell& shell, QObject* parent);

    // Not while an import, a print or a download is running.
    bool AcceptsDrop(const QMimeData* data) const;
    // The paths of one drop; only the first is handled.
    void HandleDroppedFile(const QStringList& paths);

private:
    TImportController& m_import;
    TLayoutController& m_layout;
    TShell& m_shell;
};

} // namespace dudavavo

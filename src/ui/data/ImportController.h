#pragma once

#include "core/import/ExcelApp.h"

#include <QObject>

class QWidget;

namespace dudavavo {

class TActions;
class TSession;
class TShell;

// The evaluation sheet: opening the template, importing a sheet into the
// session's graduates (the previous list stays when a sheet cannot be read).
class TImportController : public QObject {
    Q_OBJECT
public:
    TImportController(TSession& session, TActions& actions, TShell& shell, QObject* parent);

    static const QString TemplateFileName;
    TExcelApp ExcelApp;

    void ImportSheet(const QString& path);
    void btnOpenTemplateClick();
    void acImportFromExcelExecute();

private:
    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
};

} // namespace dudavavo

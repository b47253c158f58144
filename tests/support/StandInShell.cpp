/*
 * Provides a bare main window that satisfies TShell for tests, helpers that attach controllers to
 * it as the real window does, and a loader that fills a session from a workbook. The shell keeps
 * what controllers set, such as help, status texts and page, in public fields instead of showing
 * it. Controllers and panels are parented to Frame or its central widget, so they go away with the
 * shell.
 */
#include "support/StandInShell.h"

#include "core/import/EvaluationSheet.h"
#include "ui/base/Prompt.h"
#include "ui/layout/LayoutController.h"
#include "ui/preview/PreviewController.h"
#include "ui/print/PrintController.h"

#include <QVBoxLayout>

namespace dudavavo {

TStandInShell::TStandInShell()
{
    // The central widget must exist first: the wait panel is its child and OverlayHost returns it.
    Frame.setCentralWidget(new QWidget(&Frame));
    Frame.resize(1100, 720);
    Actions = new TActions(&Frame);
    WaitPanel = new TWaitPanel(Actions->LongCommands(), Frame.centralWidget());
}

TStandInShell::~TStandInShell() = default;

QWidget* TStandInShell::OverlayHost()
{
    return Frame.centralWidget();
}

void TStandInShell::ShowHelp(const QStringList& texts)
{
    HelpText = texts.join(QStringLiteral("\n\n"));
}

TPreviewController* AddPreview(TSession& session, TStandInShell& shell)
{
    QWidget* centre = shell.OverlayHost();
    // A widget takes only one layout, so this is meant to run once per shell.
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    auto* preview = new TPreviewController(session, *shell.Actions, shell, centre);
    column->addWidget(preview->Widget());
    return preview;
}

TLayoutController* AddLayout(TSession& session, TStandInShell& shell, TPreviewController& preview)
{
    auto* layout = new TLayoutController(session, *shell.Actions, shell, &shell.Frame);
    // With layout as the context object the connection ends when the layout controller is
    // destroyed; each move runs BlankModified inside RunCommand with the frame as parent.
    QObject::connect(&preview, &TPreviewController::lineMoved, layout,
                     [layout, &shell](TImgLine* line, int oldX, double oldY) {
                         RunCommand(&shell.Frame, [&] { layout->BlankModified(line, oldX, oldY); });
                     });
    return layout;
}

// Relies on session and shell being declared before the pointers and references, so both are built
// before the controllers take them.
TPrintRig::TPrintRig()
    : preview(new TPreviewController(session, *shell.Actions, shell, &shell.Frame))
    , print(new TPrintController(session, *shell.Actions, shell, &shell.Frame))
    , actions(*shell.Actions)
    , wait(*shell.WaitPanel)
{
}

bool LoadSheet(TSession& session, const QString& path, QString* error)
{
    TExcelApp app;
    app.StartExcel();
    if (!app.OpenWorkbook(path)) {
        if (error) {
            *error = app.LastError();
        }
        return false;
    }
    // Subjects are set before pupils are read, since the reader is given their count.
    session.ClearPupils();
    session.SetSubjects(ReadSheetSubjects(app));
    ReadSheetPupils(
        app, session.Subjects.size(), [] { return true; },
        [&](TPupil&& p) { session.AddPupil(std::move(p)); });
    app.QuitExcel();
    session.ImportedSheetFile = path;
    session.PrintUnlocked = true;
    session.SetSelected(session.Pupils.empty() ? -1 : 0);
    return true;
}

} // namespace dudavavo

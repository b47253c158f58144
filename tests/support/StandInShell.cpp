#include "support/StandInShell.h"

#include "core/import/EvaluationSheet.h"

namespace dudavavo {

TStandInShell::TStandInShell()
{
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

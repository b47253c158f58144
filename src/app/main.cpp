/*
 * Starts the program either as a command-line run or as a window. A command-line run is parsed
 * first; it may be answered at once, otherwise it runs under a QCoreApplication or, when it needs
 * one, an offscreen QGuiApplication. The window path checks for a display and installs a message
 * handler only while QApplication is built. Files given on the command line go to an already
 * running instance if one takes them; otherwise the main window opens them and listens for more.
 */
#include "ui/update/AboutBox.h"
#include "ui/shell/MainF.h"
#include "ui/base/Prompt.h"
#include "ui/base/SingleInstance.h"
#include "ui/base/Translations.h"
#include "core/base/AppFolders.h"
#include "core/base/AppInfo.h"
#include "core/output/CommandLine.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

const char NoDisplayMessage[] =
    "dudavavo: не вдалося відкрити вікно програми: немає графічного дисплея.\n"
    "Запустіть програму у графічному сеансі (змінна DISPLAY або WAYLAND_DISPLAY).\n";

// Without a display Qt gives up with a fatal message and aborts; say clearly
// what is wrong and leave with an ordinary error status instead.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // std::_Exit leaves at once with status 1, running no exit handlers, so the abort a fatal
    // message would cause does not happen.
    if (type == QtFatalMsg) {
        std::fputs(NoDisplayMessage, stderr);
        std::fprintf(stderr, "(%s)\n", qPrintable(message));
        std::_Exit(1);
    }
    // Debug messages are dropped; warnings and other messages go to stderr.
    if (type != QtDebugMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

bool DisplayAvailable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // On Linux and FreeBSD any one of these variables counts as a display; a set QT_QPA_PLATFORM
    // counts because a platform such as offscreen needs none. Elsewhere the check always passes.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    if (dudavavo::IsCommandLineRun(args)) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        dudavavo::TCommandLineRun run;
        // A value means parsing answered the run itself, and that value is the exit status.
        if (const std::optional<int> answered = dudavavo::ParseCommandLine(args, run, out, err)) {
            return *answered;
        }
        // Runs that need no drawing get a QCoreApplication and no platform plugin.
        if (!run.NeedsGuiApplication()) {
            QCoreApplication app(argc, argv);
            return dudavavo::RunParsedCommandLine(run, out, err);
        }
        // Scripts need no display: draw and measure text offscreen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return dudavavo::RunParsedCommandLine(run, out, err);
    }
    if (!DisplayAvailable()) {
        std::fputs(NoDisplayMessage, stderr);
        return 1;
    }
    // The handler covers only the construction of QApplication; the previous handler is restored
    // right after.
    QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(dudavavo::ProductName);
    QApplication::setApplicationVersion(dudavavo::ProgramVersion);
    // Ties the window to its menu entry (the taskbar's icon and name, Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("ua.org.dudavavo.Dudavavo"));
    QApplication::setWindowIcon(dudavavo::ProgramIconImage());
    dudavavo::InstallQtTranslations();

    using namespace dudavavo;
    // Files given while a window runs go to it (relative names resolved here, where they were meant).
    QStringList given;
    for (const QString& arg : args) {
        given << QFileInfo(arg).absoluteFilePath();
    }
    TSingleInstance instance;
    // Only when files were given; if sending them fails, startup continues and this process opens
    // them itself.
    if (!given.isEmpty() && instance.SendToRunning(given)) {
        return 0;
    }
    const bool haveDataDir = InitAppFolders();

    TMainF mainF;
    mainF.showMaximized();
    mainF.OpenGivenFiles(given);
    // Listening starts after the window exists and has opened its own files, so files received
    // later have a window to go to.
    instance.Listen();
    QObject::connect(&instance, &TSingleInstance::filesReceived, &mainF, [&mainF](const QStringList& files) {
        mainF.ShowOnTop();
        mainF.OpenGivenFiles(files);
    });
    // The warning waits until the main window is shown, so it can be its parent.
    if (!haveDataDir) {
        Prompt().Message(
            &mainF,
            QStringLiteral("Не вдалося знайти папку даних користувача. Спільні дані та налаштування "
                           "не буде збережено між запусками програми."),
            TPrompt::Icon::Warning);
    }
    return app.exec();
}

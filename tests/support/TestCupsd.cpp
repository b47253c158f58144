/*
 * Runs a private CUPS scheduler for printing tests. The constructor needs root and the CUPS tools:
 * it builds a scheduler root in a temporary folder, writes configuration that keeps every path
 * inside it, starts cupsd on a Unix socket and points CUPS_SERVER at that socket, restoring the
 * previous value on destruction. AddQueue then creates file-backed queues whose filter copies each
 * job unchanged to a file under out/, so a test prints, calls WaitIdle and reads OutputFile or
 * CompletedJobs. Every command goes through Run, which records stderr in m_error.
 */
#include "TestCupsd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace dudavavo::test {

namespace {

// The printed document goes to the device file as it came: no conversion, no cups-filters.
const char PassThrough[] = "#!/bin/sh\n"
                           "if [ -n \"$6\" ]; then exec cat \"$6\"; fi\n"
                           "exec cat\n";

// Always offers A4 as the default; A5 adds a second size and CustomSizes adds a free size range.
// The imageable area leaves 18 points at the sides and 36 at top and bottom: 595 − 18 = 577 and
// 842 − 36 = 806.
QByteArray Ppd(TTestCupsd::TPaper paper)
{
    QByteArray sizes = "*OpenUI *PageSize/Media Size: PickOne\n"
                       "*OrderDependency: 10 AnySetup *PageSize\n"
                       "*DefaultPageSize: A4\n"
                       "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n";
    QByteArray regions = "*OpenUI *PageRegion: PickOne\n"
                         "*OrderDependency: 10 AnySetup *PageRegion\n"
                         "*DefaultPageRegion: A4\n"
                         "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n";
    QByteArray areas = "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 36 577 806\"\n";
    QByteArray dimensions = "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";
    if (paper == TTestCupsd::TPaper::A5) {
        sizes += "*PageSize A5/A5: \"<</PageSize[420 595]/ImagingBBox null>>setpagedevice\"\n";
        regions += "*PageRegion A5/A5: \"<</PageSize[420 595]/ImagingBBox null>>setpagedevice\"\n";
        areas += "*ImageableArea A5/A5: \"18 36 402 559\"\n";
        dimensions += "*PaperDimension A5/A5: \"420 595\"\n";
    }
    QByteArray custom;
    if (paper == TTestCupsd::TPaper::CustomSizes) {
        custom =
            "*HWMargins: 18 36 18 36\n"
            "*MaxMediaWidth: \"992\"\n"
            "*MaxMediaHeight: \"1417\"\n"
            "*NonUIOrderDependency: 100 AnySetup *CustomPageSize\n"
            "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
            "*ParamCustomPageSize Width: 1 points 142 992\n"
            "*ParamCustomPageSize Height: 2 points 142 1417\n"
            "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
            "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
            "*ParamCustomPageSize Orientation: 5 int 0 3\n";
    }
    // The cupsFilter line sends PDF jobs through the passthrough script at cost 0, so no other
    // filter is needed.
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"DUDTEST.PPD\"\n"
           "*Manufacturer: \"Dudavavo\"\n"
           "*Product: \"(Test queue)\"\n"
           "*ModelName: \"Dudavavo test queue\"\n"
           "*ShortNickName: \"Dudavavo test queue\"\n"
           "*NickName: \"Dudavavo test queue\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n"
           "*FileSystem: False\n"
           "*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n"
           "*TTRasterizer: Type42\n"
           "*cupsFilter: \"application/pdf 0 passthrough\"\n" +
           sizes + "*CloseUI: *PageSize\n" + regions + "*CloseUI: *PageRegion\n" + areas + dimensions +
           custom;
}

bool WriteFile(const QString& path, const QByteArray& data, QFile::Permissions permissions)
{
    QFile f(path);
    // Permissions are set only after the whole buffer is written; a short write fails the call.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() &&
           f.setPermissions(permissions);
}

QString FindTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        // Falls back to the sbin folders when PATH does not reach them.
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    return path;
}

} // namespace

TTestCupsd::TTestCupsd()
    : m_dir(QStringLiteral("/tmp/dudavavo-cupsd-XXXXXX")) // short: a socket path has at most 107 bytes
{
    // Kept apart from the value so the destructor can tell an unset variable from an empty one.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    m_ready = Start();
    // A failed Start may already have launched cupsd, which is killed so it does not outlive this
    // object.
    if (!m_ready && m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(10000);
    }
}

TTestCupsd::~TTestCupsd()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        // Sends SIGTERM first and allows 15 seconds, then kills.
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(15000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    if (m_hadServer) {
        qputenv("CUPS_SERVER", m_previousServer);
    } else {
        qunsetenv("CUPS_SERVER");
    }
}

bool TTestCupsd::Start()
{
    // Each failed step records its cause in m_reason and returns false.
    if (geteuid() != 0) {
        m_reason = QStringLiteral("a private cupsd needs root here");
        return false;
    }
    const QString cupsd = FindTool(QStringLiteral("cupsd"));
    const QString cupsExec = QStringLiteral("/usr/lib/cups/daemon/cups-exec");
    if (cupsd.isEmpty() || !QFileInfo::exists(cupsExec) || FindTool(QStringLiteral("lpadmin")).isEmpty()) {
        m_reason = QStringLiteral("cupsd or lpadmin is not installed (cups-daemon, cups-client)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    const QString root = m_dir.path();
    // Filters run as the scheduler's own user, which must reach the spool.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "out", "bin/filter", "bin/daemon", "ppd"}) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    }
    // out gets the same read-and-enter rights for everyone as the root.
    QFile::setPermissions(root + QStringLiteral("/out"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    m_socket = root + QStringLiteral("/cups.sock");
    // The scheduler listens only on the socket in the temporary folder; PreserveJobHistory keeps
    // finished jobs listable, which CompletedJobs depends on.
    const QByteArray conf = "Listen " + QFile::encodeName(m_socket) +
                            "\n"
                            "LogLevel info\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "DefaultAuthType None\n"
                            "MaxJobs 0\n"
                            "PreserveJobHistory Yes\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const QByteArray r = QFile::encodeName(root);
    const QByteArray files = "FileDevice Yes\n"
                             "ServerRoot " +
                             r + "\nRequestRoot " + r + "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r +
                             "/cache\nStateDir " + r + "/state\nServerBin " + r + "/bin\nErrorLog " + r +
                             "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                             "/log/page_log\n";
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions runnable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // cups-exec is linked into bin/daemon because ServerBin makes the scheduler look under bin for
    // its helpers and filters.
    if (!WriteFile(root + QStringLiteral("/cupsd.conf"), conf, readable) ||
        !WriteFile(root + QStringLiteral("/cups-files.conf"), files, readable) ||
        !WriteFile(root + QStringLiteral("/bin/filter/passthrough"), PassThrough, runnable) ||
        !QFile::link(cupsExec, root + QStringLiteral("/bin/daemon/cups-exec"))) {
        m_reason = QStringLiteral("cannot write the scheduler's files in ") + root;
        return false;
    }

    // Set in this process too, so code under test here talks to the private scheduler.
    qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The kernel sends cupsd SIGTERM if this process dies, so a crashed test leaves no scheduler
    // running.
    m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps cupsd in the foreground where the QProcess can follow it; -c and -s name the two
    // configuration files.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000)) {
        m_reason = QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
        return false;
    }
    // Bounded wait for the socket to answer.
    for (int i = 0; i < 200; ++i) {
        // Up to 200 tries 50 ms apart, about 10 seconds plus lpstat's own time; a scheduler that
        // exits ends the wait at once.
        if (m_cupsd.state() == QProcess::NotRunning) {
            break;
        }
        QString out;
        if (QFileInfo::exists(m_socket) && Run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) &&
            out.contains(QStringLiteral("is running"))) {
            return true;
        }
        QThread::msleep(50);
    }
    QFile log(root + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    // Only the last 2000 bytes of the log are kept; if the log cannot be opened the reason ends
    // after the colon.
    m_reason = QStringLiteral("cupsd did not come up: ") + QString::fromLocal8Bit(log.readAll().right(2000));
    return false;
}

bool TTestCupsd::Run(const QString& program, const QStringList& args, QString* output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set explicitly for the child so each tool reaches this scheduler whatever the inherited
    // environment holds.
    env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        m_error = program + QStringLiteral(": did not finish");
        return false;
    }
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (output) {
        *output = out;
    }
    // Stderr replaces m_error even on success, so m_error describes only the latest call.
    m_error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // Success needs a normal exit with code 0; a crash or a nonzero code both fail.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TTestCupsd::AddQueue(const QString& name, TPaper paper)
{
    const QString ppd = m_dir.filePath(QStringLiteral("ppd/%1.ppd").arg(name));
    if (!WriteFile(ppd, Ppd(paper),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)) {
        m_error = QStringLiteral("cannot write ") + ppd;
        return false;
    }
    return Run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file://") + OutputFile(name), QStringLiteral("-P"), ppd});
}

bool TTestCupsd::SetDefault(const QString& name)
{
    return Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

bool TTestCupsd::Reject(const QString& name)
{
    // The queue then refuses new jobs, giving this reason.
    return Run(QStringLiteral("cupsreject"),
               {QStringLiteral("-r"), QStringLiteral("closed for the test"), name});
}

bool TTestCupsd::Pause(const QString& name)
{
    // The queue still accepts jobs but holds them unprinted.
    return Run(QStringLiteral("cupsdisable"),
               {QStringLiteral("-r"), QStringLiteral("paused for the test"), name});
}

QString TTestCupsd::OutputFile(const QString& name) const
{
    return m_dir.filePath(QStringLiteral("out/%1.prn").arg(name));
}

bool TTestCupsd::WaitIdle(const QString& name)
{
    // lpstat -o lists the queue's unfinished jobs, and empty output means it has drained; gives up
    // after 600 tries 50 ms apart, about 30 seconds plus lpstat's time, or as soon as lpstat
    // fails.
    for (int i = 0; i < 600; ++i) {
        QString out;
        if (!Run(QStringLiteral("lpstat"), {QStringLiteral("-o"), name}, &out)) {
            return false;
        }
        if (out.trimmed().isEmpty()) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

int TTestCupsd::CompletedJobs(const QString& name)
{
    QString out;
    if (!Run(QStringLiteral("lpstat"),
             {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), name}, &out)) {
        return -1;
    }
    // One line per completed job; the -1 above tells a failed lpstat from zero jobs.
    return int(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

} // namespace dudavavo::test

/*
 * Helpers shared by the tests: guards that set global state and restore it on destruction (default
 * locale, the program's data folder, a tiny tmpfs), wrappers that run poppler's pdftotext and
 * pdfinfo and parse what they print, and small file and process helpers. The PDF side keeps the
 * points the tools report and converts to millimetres with PtPerMm. PdfWords yields the word boxes
 * that FindPdfWord, PdfWordAt and MovedBy then compare against expected positions.
 */
#include "TestSupport.h"

#include "core/base/AppFolders.h"

#include <algorithm>
#include <cmath>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace dudavavo::test {

QString OutputDir()
{
    // DUDAVAVO_TEST_OUTPUT overrides the folder; otherwise it lies under the system temp folder,
    // and it is created when missing.
    QString dir = qEnvironmentVariable("DUDAVAVO_TEST_OUTPUT");
    if (dir.isEmpty()) {
        dir = QDir::tempPath() + QStringLiteral("/dudavavo-test-output");
    }
    QDir().mkpath(dir);
    return dir;
}

// m_previous is default-constructed before this body runs, so it holds the default locale in force
// before the guard, which the destructor puts back.
TLocaleGuard::TLocaleGuard(const QLocale& locale)
{
    QLocale::setDefault(locale);
}

TLocaleGuard::~TLocaleGuard()
{
    QLocale::setDefault(m_previous);
}

TDataFolderGuard::TDataFolderGuard()
{
    // InitAppFolders receives a function from an int to a folder; this one returns the temporary
    // folder for every argument.
    InitAppFolders([this](int) { return m_dir.path(); });
}

TDataFolderGuard::~TDataFolderGuard()
{
    InitAppFolders([](int) { return QString(); });
}

QString TDataFolderGuard::Path() const
{
    // Asks the program's own folder lookup rather than m_dir, so it shows where the program itself
    // will write.
    return AppDataDir();
}

TFullDisk::TFullDisk(int kilobytes)
{
    QProcess mount;
    // With the default size this is mount -t tmpfs -o size=256k,mode=0777 tmpfs <dir>; mode 0777
    // lets processes other than root write there too.
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1k,mode=0777").arg(kilobytes), QStringLiteral("tmpfs"), m_dir.path()});
    // Counted as mounted only if mount ends normally with exit code 0 within 20 seconds.
    m_mounted =
        mount.waitForFinished(20000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    if (!m_mounted) {
        m_reason = QStringLiteral("a small tmpfs cannot be mounted here (needs root): %1")
                       .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed());
    }
}

TFullDisk::~TFullDisk()
{
    if (m_mounted) {
        // A lazy unmount detaches the filesystem even while a file in it is open; it runs before
        // m_dir is removed, as members are destroyed after the destructor body.
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
}

void TFullDisk::Fill()
{
    QFile f(m_dir.filePath(QStringLiteral(".filler")));
    // Unbuffered makes each write go straight to the filesystem, so a refused write is seen at
    // once instead of staying in a buffer.
    if (!f.open(QIODevice::Append | QIODevice::Unbuffered)) {
        return;
    }
    // 4 KiB blocks are written until one is refused or written short, then single bytes until none
    // is taken.
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    // The last partial block.
    while (f.write("x", 1) == 1) {
    }
}

void TFullDisk::Free()
{
    // The filler has a fixed name, so deleting it returns all the space Fill() took.
    QFile::remove(m_dir.filePath(QStringLiteral(".filler")));
}

QList<TPdfWord> PdfWords(const QString& pdf)
{
    // The PDFTOTEXT environment variable can name another pdftotext program.
    QString tool = qEnvironmentVariable("PDFTOTEXT");
    if (tool.isEmpty()) {
        tool = QStringLiteral("pdftotext");
    }
    QProcess proc;
    // -bbox prints, to standard output ("-"), an HTML listing with a page element per page and a
    // word element with its box for each word.
    proc.start(tool, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        qWarning() << "pdftotext failed" << proc.readAllStandardError();
        return {};
    }
    const QString html = QString::fromUtf8(proc.readAllStandardOutput());
    // One pattern matches either a page start or a word, so the matches come in document order and
    // the page counter is right for each word after it; captures 1 to 4 are the box, 5 the text.
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<TPdfWord> words;
    // Starts at 0, so the first page element makes it 1.
    int page = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // Undoes the XML escapes; &amp; goes last, so "&amp;lt;" becomes "&lt;" and not "<".
        text.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), page});
    }
    return words;
}

int PdfPageCount(const QString& pdf, QSizeF* pageSize)
{
    QProcess proc;
    proc.start(QStringLiteral("pdfinfo"), {pdf});
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        // -1 means pdfinfo failed, timed out or could not start.
        return -1;
    }
    const QString info = QString::fromUtf8(proc.readAllStandardOutput());
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    static const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    if (pageSize) {
        // The "Page size:" line is in points; without a match both numbers read as 0.
        const auto m = size.match(info);
        *pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    // A missing Pages line gives 0.
    return pages.match(info).captured(1).toInt();
}

QLocale CommaLocale()
{
    // Ukrainian writes decimals with a comma, US English with a point.
    return QLocale(QLocale::Ukrainian, QLocale::Ukraine);
}

QLocale PointLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

const TPdfWord* FindPdfWord(const QList<TPdfWord>& words, const QString& text, int page)
{
    // First match in list order: with the same word twice on a page, the one pdftotext listed
    // first wins.
    for (const TPdfWord& w : words) {
        if (w.Text == text && w.Page == page) {
            return &w;
        }
    }
    return nullptr;
}

bool PdfWordAt(const TPdfWord* word, double xMm, double bottomMm, QString& why)
{
    if (!word) {
        why = QStringLiteral("word not found");
        return false;
    }
    // YMax is the word's bottom; the box is measured from the page's top-left corner. Example:
    // XMin 56.69 pt is 20.0 mm.
    const double x = word->XMin / PtPerMm;
    const double y = word->YMax / PtPerMm;
    why = QStringLiteral("at %1, %2 mm").arg(x).arg(y);
    // Each axis must be within 0.2 mm, bound excluded; why is set on success too.
    return qAbs(x - xMm) < 0.2 && qAbs(y - bottomMm) < 0.2;
}

QString ExampleSheet()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Приклад відомості.xls");
}

QString FixturePath(const QString& name)
{
    // DUDAVAVO_FIXTURES is joined to "/" as adjacent string literals at compile time.
    return QStringLiteral(DUDAVAVO_FIXTURES "/") + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An unreadable file yields "<unreadable: path>", which the tests' expected contents never
    // equal.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable: ") + path.toUtf8() + '>';
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // A short write counts as failed too; only a warning follows, and the path is returned anyway.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        qWarning("could not write %s", qPrintable(path));
    }
    return path;
}

TRun RunProgram(const QString& exe, const QStringList& args, const QString& dataHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    // Runs without dataHome share one folder under the temp folder, so what one run stores there
    // the next one finds.
    env.insert(QStringLiteral("XDG_DATA_HOME"),
               dataHome.isEmpty() ? QDir::tempPath() + QStringLiteral("/dudavavo-cli-test-data") : dataHome);
    p.setProcessEnvironment(env);
    p.start(exe, args);
    // Waits at most 60 seconds; the code and output are read then, whether or not the program has
    // ended.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

namespace {

// Words on one baseline, left to right, split where a gap wider than a column break stands.
QList<QList<TPdfWord>> Runs(QList<TPdfWord> words)
{
    // Sorts by page, then baseline, then left to right; baselines less than 0.5 pt apart count as
    // one line.
    std::sort(words.begin(), words.end(), [](const TPdfWord& a, const TPdfWord& b) {
        if (a.Page != b.Page) {
            return a.Page < b.Page;
        }
        if (std::abs(a.YMax - b.YMax) > 0.5) {
            return a.YMax < b.YMax;
        }
        return a.XMin < b.XMin;
    });
    QList<QList<TPdfWord>> runs;
    for (const TPdfWord& w : words) {
        if (!runs.isEmpty()) {
            const TPdfWord& last = runs.last().last();
            // A word joins the last run only on the same page and baseline and when its gap from
            // the previous word is under 3 mm (about 8.5 pt); a wider gap, as between table
            // columns, starts a new run.
            if (last.Page == w.Page && std::abs(last.YMax - w.YMax) <= 0.5 && w.XMin - last.XMax < 3 * PtPerMm) {
                runs.last() << w;
                continue;
            }
        }
        runs << QList<TPdfWord>{w};
    }
    return runs;
}

} // namespace

bool MovedBy(const QList<TPdfWord>& plain, const QList<TPdfWord>& moved, double dx, double dy, double sx, double sy,
             QString& why)
{
    // Both lists are grouped the same way and runs are paired by index, so the moved output must
    // keep the same reading order.
    const QList<QList<TPdfWord>> a = Runs(plain);
    const QList<QList<TPdfWord>> b = Runs(moved);
    // The run counts must match, and an empty plain list fails too, so two empty outputs do not
    // pass.
    if (a.size() != b.size() || a.isEmpty()) {
        why = QStringLiteral("%1 runs of words printed plain, %2 moved").arg(a.size()).arg(b.size());
        return false;
    }
    constexpr double Tolerance = 0.1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QList<TPdfWord>& p = a[i];
        const QList<TPdfWord>& m = b[i];
        QString text;
        for (const TPdfWord& w : p) {
            text += w.Text + QLatin1Char(' ');
        }
        if (p.size() != m.size()) {
            why = QStringLiteral("«%1» is printed in other words").arg(text.trimmed());
            return false;
        }
        for (qsizetype k = 0; k < p.size(); ++k) {
            // Example: a bottom at 100 mm with sy 1.01 and dy 2 is expected at 103 mm, and the
            // moved word must lie within 0.1 mm of that.
            const double expected = p[k].YMax / PtPerMm * sy + dy;
            if (p[k].Text != m[k].Text || std::abs(m[k].YMax / PtPerMm - expected) > Tolerance) {
                why = QStringLiteral("«%1»: bottom at %2 mm, expected %3 mm")
                          .arg(m[k].Text)
                          .arg(m[k].YMax / PtPerMm)
                          .arg(expected);
                return false;
            }
        }
        const double left = p.first().XMin / PtPerMm * sx + dx;
        const double middle = (p.first().XMin + p.last().XMax) / 2 / PtPerMm * sx + dx;
        const double movedLeft = m.first().XMin / PtPerMm;
        const double movedMiddle = (m.first().XMin + m.last().XMax) / 2 / PtPerMm;
        // A run passes when either its left edge or its middle matches, so left-aligned and
        // centred lines both pass; only when both miss does it fail.
        if (std::abs(movedLeft - left) > Tolerance && std::abs(movedMiddle - middle) > Tolerance) {
            why = QStringLiteral("«%1»: left edge at %2 mm (expected %3), middle at %4 mm (expected %5)")
                      .arg(text.trimmed())
                      .arg(movedLeft)
                      .arg(left)
                      .arg(movedMiddle)
                      .arg(middle);
            return false;
        }
    }
    return true;
}

} // namespace dudavavo::test

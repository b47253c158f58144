// The source tree's layers: core below ui, and within each the folders in the
// order below. A file may include its own folder and the folders before it,
// never one after it: so the core never needs a widget, and no two folders
// need each other.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The index is the rule: a file may include from its own index or a lower one. The core folders
// come first, up to core/update; ui/base opens the ui part.
const QStringList Layers = {
    QStringLiteral("core/base"),  QStringLiteral("core/layout"), QStringLiteral("core/data"),
    QStringLiteral("core/import"), QStringLiteral("core/render"), QStringLiteral("core/check"),
    QStringLiteral("core/journal"), QStringLiteral("core/output"),
    QStringLiteral("core/update"), QStringLiteral("ui/base"),     QStringLiteral("ui/preview"),
    QStringLiteral("ui/data"),     QStringLiteral("ui/layout"),   QStringLiteral("ui/print"),
    QStringLiteral("ui/update"),   QStringLiteral("ui/shell"),    QStringLiteral("app"),
};

// The folder of a path relative to src ("ui/print/PrintController.h" -> index of "ui/print").
int LayerOf(const QString& relative)
{
    for (int i = 0; i < Layers.size(); ++i) {
        // The slash makes "core/base" not claim a path like "core/baseline/x.h".
        if (relative.startsWith(Layers[i] + QLatin1Char('/'))) {
            return i;
        }
    }
    return -1;
}

// Every rule the tree breaks, one line each; empty when it keeps them all.
QStringList Violations(const QString& srcRoot)
{
    // Only quoted includes are checked, and library includes in angle brackets are left alone; the
    // multiline option anchors ^ at each line, and the \s* parts admit indented and spaced forms
    // such as "  #  include".
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    // Matches TMainF:: followed by a name, whether in a definition or a qualified use.
    static const QRegularExpression mainMember(QStringLiteral("\\bTMainF::\\w"));
    QStringList found;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative to srcRoot, as in "ui/print/PrintController.h", the same form the includes use.
        const QString file = root.relativeFilePath(path);
        const int own = LayerOf(file);
        if (own < 0) {
            found << QStringLiteral("%1: not in any layer").arg(file);
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            found << QStringLiteral("%1: cannot be read").arg(file);
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll());
        auto matches = include.globalMatch(text);
        while (matches.hasNext()) {
            const QString target = matches.next().captured(1);
            const int layer = LayerOf(target);
            if (layer < 0) {
                // A bare name is a file of the same folder, where it must exist.
                if (!QFileInfo::exists(QFileInfo(path).dir().filePath(target))) {
                    found << QStringLiteral("%1 includes %2, which is in no layer").arg(file, target);
                }
                continue;
            }
            // An include from core into ui is reported as such, not as a general upward include;
            // each include yields at most one of these two lines.
            if (own < Layers.indexOf(QStringLiteral("ui/base")) && layer >= Layers.indexOf(QStringLiteral("ui/base"))) {
                found << QStringLiteral("%1 (core) includes %2 (ui)").arg(file, target);
            } else if (layer > own) {
                found << QStringLiteral("%1 (%2) includes %3 (%4), which stands above it")
                             .arg(file, Layers[own], target, Layers[layer]);
            }
            // The controllers are wired together by the window alone.
            if (target.endsWith(QLatin1String("Controller.h")) && own < Layers.indexOf(QStringLiteral("ui/shell")) &&
                QFileInfo(target).completeBaseName() != QFileInfo(file).completeBaseName()) {
                // Below ui/shell, a controller header may be included only by a file of the same
                // base name, as PrintController.cpp includes PrintController.h; ui/shell and app
                // may include any.
                found << QStringLiteral("%1 includes the controller %2").arg(file, target);
            }
        }
        // Only ui/shell/MainF.h and MainF.cpp may name TMainF:: members.
        if (!file.startsWith(QLatin1String("ui/shell/MainF.")) && text.contains(mainMember)) {
            found << QStringLiteral("%1 defines or names a member of the main window").arg(file);
        }
    }
    // Sorted, so the failure message lists the same order whatever order the directory iterator
    // gave.
    found.sort();
    return found;
}

void Write(const QString& path, const QByteArray& text)
{
    // Creates the parent folders first, as the rows place files in nested layer folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // On failure QVERIFY records it and leaves this helper only; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void theTreeKeepsItsLayers()
    {
        // DUDAVAVO_SOURCE is the source root given by the build; every .h and .cpp under src is
        // checked.
        const QStringList found = Violations(QStringLiteral(DUDAVAVO_SOURCE "/src"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The check itself must see each kind of fault.
    void eachFaultIsSeen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("core includes ui") << "core/render/Bad.cpp" << QByteArray("#include \"ui/base/Prompt.h\"\n")
                                          << "(core) includes ui/base/Prompt.h (ui)";
        QTest::newRow("an include runs up")
            << "core/base/Bad.h" << QByteArray("#include \"core/render/DrawState.h\"\n") << "which stands above it";
        // The spaced, indented include form must be caught as well.
        QTest::newRow("ui runs up") << "ui/preview/Bad.cpp" << QByteArray("  #  include \"ui/shell/MainF.h\"\n")
                                    << "which stands above it";
        QTest::newRow("a controller outside the window")
            << "ui/update/Bad.cpp" << QByteArray("#include \"ui/print/PrintController.h\"\n")
            << "includes the controller";
        QTest::newRow("a window member elsewhere")
            << "ui/print/Bad.cpp" << QByteArray("void TMainF::acPrintExecute() {}\n") << "member of the main window";
        // misc is in no layer, so the file is reported before it is read.
        QTest::newRow("a folder of no layer") << "misc/Bad.cpp" << QByteArray("\n") << "not in any layer";
    }
    void eachFaultIsSeen()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A clean tree comes first: a core file with only a library include, and the window file
        // that includes a controller and defines a TMainF member, both allowed.
        Write(dir.filePath(QStringLiteral("core/base/Good.h")), "#include <QString>\n");
        Write(dir.filePath(QStringLiteral("ui/shell/MainF.cpp")),
              "#include \"ui/print/PrintController.h\"\nvoid TMainF::Show() {}\n");
        QVERIFY(Violations(dir.path()).isEmpty());
        // The one added file must yield exactly one violation, which contains the row's expected
        // text.
        Write(dir.filePath(file), text);
        const QStringList found = Violations(dir.path());
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().contains(expected), qPrintable(found.first()));
    }
};

// Runs under a QCoreApplication; the test reads and writes files and needs no widgets.
QTEST_GUILESS_MAIN(TestLayering)
#include "tst_Layering.moc"

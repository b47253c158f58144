/*
 * Tests IniFile, INI text held in memory, read with SetData or Load and written back with Data or
 * Save. The reading cases check lookup of sections and keys regardless of case, trimming, and
 * defaults. The writing cases check that an edit changes only the lines it touches and keeps line
 * endings, the byte-order mark and bytes in other encodings. The saving cases check that a failed
 * Save, whether from permissions, a missing folder or a full disk, names the path and leaves the
 * old file and no temporary file behind.
 */
#include "core/base/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Writes a fixture file. On failure, QVERIFY records the failure and returns from this helper
// only, so the caller keeps running.
void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsWithoutRegardToCaseAndBlanks()
    {
        IniFile ini;
        // Keys and values are trimmed, so "  x = 31 " reads as 31. A value is otherwise kept as
        // written, comma included.
        ini.SetData(
            "; comment\r\n[SeriaLine]\r\n  x = 31 \r\nY=22,5\r\n\r\n[nonlinesdata]\r\nPageWidth=297\r\n");
        QCOMPARE(ini.ReadInteger("seriALINE", "X", 0), 31);
        QCOMPARE(ini.ReadString("SeriaLine", "y"), QStringLiteral("22,5"));
        QCOMPARE(ini.ReadInteger("NonLinesData", "PAGEWIDTH", 0), 297);
        // Sections and Keys keep the spelling and order of the file, whatever case the lookups
        // used.
        QCOMPARE(ini.Sections(), QStringList({"SeriaLine", "nonlinesdata"}));
        QCOMPARE(ini.Keys("SeriaLine"), QStringList({"x", "Y"}));
    }

    void missingAndBadValuesGiveDefaults()
    {
        IniFile ini;
        ini.SetData("[A]\nEmpty=\nWord=abc\nX=12\n");
        QCOMPARE(ini.ReadInteger("A", "Missing", 7), 7);
        QCOMPARE(ini.ReadInteger("B", "X", 7), 7);
        // An empty or non-numeric value gives the default, just like a missing one.
        QCOMPARE(ini.ReadInteger("A", "Empty", 7), 7);
        QCOMPARE(ini.ReadInteger("A", "Word", 7), 7);
        // ReadString tells a present but empty value, which reads as empty, from a missing one,
        // which gives the default.
        QCOMPARE(ini.ReadString("A", "Empty", "d"), QString());
        QCOMPARE(ini.ReadString("A", "Missing", "d"), QStringLiteral("d"));
        // A key of the next section is not found in this one.
        QVERIFY(!ini.ValueExists("B", "X"));
    }

    void updateInPlaceKeepsEverythingElse()
    {
        const QByteArray original = "; made by hand\r\n"
                                    "[Foreign]\r\n"
                                    "Name=\xC0\xE1\xE2\r\n" // a legacy code page, not UTF-8
                                    "\r\n"
                                    "[SeriaLine]\r\n"
                                    "X=30\r\n"
                                    "Other=1\r\n"
                                    "\r\n"
                                    "[Tail]\r\n"
                                    "K=v\r\n";
        IniFile ini;
        ini.SetData(original);
        // Section and key match regardless of case, and the rewritten line takes the key spelling
        // of the call, so "X=30" becomes "x=35".
        ini.WriteInteger("seriaLINE", "x", 35);
        // A new key goes after the last key of its section, before the blank line that ends it. A
        // new section goes at the end of the file.
        ini.WriteString("SeriaLine", "Y", "22");
        ini.WriteString("New", "A", "b");
        const QByteArray expected = "; made by hand\r\n"
                                    "[Foreign]\r\n"
                                    "Name=\xC0\xE1\xE2\r\n"
                                    "\r\n"
                                    "[SeriaLine]\r\n"
                                    "x=35\r\n"
                                    "Other=1\r\n"
                                    "Y=22\r\n"
                                    "\r\n"
                                    "[Tail]\r\n"
                                    "K=v\r\n"
                                    "[New]\r\n"
                                    "A=b\r\n";
        // Everything not written comes back byte for byte, including the comment, the blank lines
        // and the bytes of the Foreign section.
        QCOMPARE(ini.Data(), expected);
    }

    void keepsLineEndingsAndBom()
    {
        IniFile unix;
        unix.SetData("[A]\nK=1\n");
        unix.WriteInteger("A", "K", 2);
        // A file with bare LF line endings keeps LF on the rewritten line.
        QCOMPARE(unix.Data(), QByteArray("[A]\nK=2\n"));

        IniFile bom;
        // The mark before the first section does not stop "[A]" from being read, and it is written
        // back.
        bom.SetData("\xEF\xBB\xBF[A]\r\nK=1\r\n");
        QCOMPARE(bom.ReadInteger("A", "K", 0), 1);
        QVERIFY(bom.Data().startsWith("\xEF\xBB\xBF[A]"));

        IniFile fresh;
        fresh.WriteString("S", "K", "Значення");
        // With no loaded text to follow, new lines end with CRLF.
        QCOMPARE(fresh.Data(), QByteArray("[S]\r\nK=Значення\r\n"));
        IniFile back;
        back.SetData(fresh.Data());
        // Reading the written data back gives the same Cyrillic text.
        QCOMPARE(back.ReadString("S", "K"), QStringLiteral("Значення"));
    }

    void valueCannotInjectLines()
    {
        IniFile ini;
        // Line breaks inside a value must not become new lines of the file: read back, no "[Evil]"
        // section appears.
        ini.WriteString("S", "K", "a\r\n[Evil]\nX=1");
        IniFile back;
        back.SetData(ini.Data());
        QVERIFY(!back.SectionExists("Evil"));
    }

    void saveAndLoad()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        IniFile ini;
        ini.WriteInteger("S", "K", 5);
        QString error;
        QVERIFY(ini.Save(path, &error));
        IniFile back;
        QVERIFY(back.Load(path));
        QCOMPARE(back.ReadInteger("S", "K", 0), 5);
        // Loading a missing file fails and empties what the previous Load gave, so no stale
        // sections remain.
        QVERIFY(!back.Load(dir.filePath("missing.ini")));
        QVERIFY(back.Sections().isEmpty());
    }

    // There are four ways a save can fail here. In the first and the last, an existing file is
    // present and its content must survive.
    void failedSaveLeavesOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << "readonly";
        QTest::newRow("missing folder") << "nofolder";
        QTest::newRow("a folder in the way") << "folder";
        QTest::newRow("read-only folder") << "readonlydir";
    }
    void failedSaveLeavesOldFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("layout.blf");
        const QByteArray old = "[Old]\r\nK=1\r\n";
        if (kind == "readonly") {
            WriteAll(path, old);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
        } else if (kind == "nofolder") {
            path = dir.filePath("no/such/folder/layout.blf");
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("layout.blf"));
        } else if (kind == "readonlydir") {
            WriteAll(path, old);
            // The folder is left readable and enterable but not writable, so no new file can be
            // created beside the old one.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        }
        IniFile ini;
        ini.WriteInteger("New", "K", 2);
        QString error;
        const bool saved = ini.Save(path, &error);
        if (kind == "readonlydir") {
            // Write permission is restored before any check, so QTemporaryDir can remove the
            // folder even if the case fails or skips. A user whose rights ignore folder
            // permissions can save anyway, and then the case is skipped.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (saved) {
                QSKIP("running with rights that ignore folder permissions");
            }
        }
        QVERIFY(!saved);
        // The error must begin with the fixed phrase that names the path.
        QVERIFY2(error.startsWith(QStringLiteral("Не вдалося записати «%1»").arg(path)), qPrintable(error));
        if (kind == "readonly" || kind == "readonlydir") {
            QCOMPARE(ReadAll(path), old);
        }
        // No temporary file is left behind.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // At most one file may remain: the old one, or none where there was none. A directory in
        // the way is not counted, since only files are listed.
        QVERIFY2(left.size() <= 1, qPrintable(left.join(", ")));
    }

    // A small write sits in the file buffer and fails only when flushed; the
    // save must still say so and keep the old file.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("fits the buffer") << 900;
        QTest::newRow("larger than the buffer") << 70000;
    }
    void fullDiskKeepsOldFile()
    {
        QFETCH(int, bytes);
        // TFullDisk gives a folder whose space Fill uses up and Free gives back. When one cannot
        // be made here, the case is skipped with its reason.
        TFullDisk disk;
        if (!disk.Ready()) {
            QSKIP(qPrintable(disk.Reason()));
        }
        const QString path = disk.FilePath("layout.blf");
        const QByteArray old = "[A]\r\nK=old\r\n";
        WriteAll(path, old);
        disk.Fill();
        IniFile ini;
        ini.WriteString("A", "K", QString(bytes, 'n'));
        QString error;
        // Both sizes must fail, including the 900-byte value that fits the buffer. The message
        // must name the path and say there is not enough space.
        QVERIFY(!ini.Save(path, &error));
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("недостатньо місця")),
                 qPrintable(error));
        QCOMPARE(ReadAll(path), old);
        // Only the filler and the old file remain, so the temporary file was removed.
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{".filler", "layout.blf"}));
        disk.Free();
        QVERIFY2(ini.Save(path, &error), qPrintable(error));
        // The file is "[A]\r\n" (5 bytes), "K=" (2), the value and "\r\n" (2), so its size is
        // bytes + 9.
        QCOMPARE(ReadAll(path).size(), bytes + 9);
    }

    void oversizedFileIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.blf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[A]\nK=1\n");
        // The file starts with valid INI text but is one byte past IniFile::MaxFileSize. Load
        // refuses it and nothing is read, so K gives the default 0.
        QVERIFY(f.resize(IniFile::MaxFileSize + 1));
        f.close();
        IniFile ini;
        QVERIFY(!ini.Load(path));
        QCOMPARE(ini.ReadInteger("A", "K", 0), 0);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"

/*
 * Exercises the enciphered settings file. WriteCommonSettings puts the common blank data and the
 * print fonts into an ini, TSettingsFile::Save enciphers it to one file, and Load deciphers it in
 * memory before ReadCommonSettings fills the structures again. Sample supplies one fully filled
 * TCommonSettings that most tests save, read or compare against. Other tests drive the readers
 * with hand-made ini text to pin down defaults and parsing rules. Others damage, remove, lock or
 * replace the file on disk to check which TSettingsState Load reports and what it leaves behind.
 * Printer corrections, their text form, font defaults and preview heights are checked on their
 * own.
 */
#include "core/data/CommonSettings.h"
#include "core/data/Session.h"
#include "core/base/FileCipher.h"
#include "core/base/IniFile.h"
#include "core/render/DrawState.h"
#include "core/data/PrintFonts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dudavavo;
using namespace dudavavo::test;

namespace {

// Every field gets a value that differs from its default, so the round-trip and content tests can
// see each quoting and skipping rule. School1 holds a caret and double quotes, Profession1 holds a
// semicolon, Profession3 is empty and the middle Qualification line is empty.
TCommonSettings Sample()
{
    TCommonSettings s;
    s.School1 = QStringLiteral("Державному навчальному закладі \"Київський ^ центр\"");
    s.School2 = QStringLiteral("професійно-технічної освіти №7");
    s.IssueDate = QDate(2025, 6, 30);
    s.BeginDate = QDate(2022, 9, 1);
    s.EndDate = QDate(2025, 6, 28);
    s.ComissiaDate = QDate(2025, 6, 20);
    s.Profession1 = QStringLiteral("Кухар;");
    s.Profession2 = QStringLiteral("кондитер");
    s.Profession3 = QString();
    s.Qualification = {QStringLiteral("кухар 4-го розряду"), QString(),
                       QStringLiteral("кондитер 3-го розряду")};
    s.Golova = QStringLiteral("О. Петренко");
    s.Director = QStringLiteral("І. Коваль");
    s.LastFileName = QStringLiteral("/home/u/Макети/наш бланк.blf");
    s.AutoCheckUpdate = false;
    return s;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Sets a default locale with a comma as decimal mark, so the correction tests show that such
    // text is still parsed with a point: "1,5,2" is refused.
    void initTestCase() { QLocale::setDefault(CommaLocale()); }

    void keyFromKeyText()
    {
        // Only the first four hex digits of each of the first three groups count: 5C1D09A7 gives
        // 0x5C1D, and the fourth group is ignored. The three-character group 7A0 gives 0xFFFF as
        // well.
        QCOMPARE(CipherKeyFromText("5C1D09A7-3E84B2F1-7A06C95D-E2B4481F"),
                 (TCipherKey{0x5C1D, 0x3E84, 0x7A06}));
        // A group that is no hexadecimal number gives 65535.
        QCOMPARE(CipherKeyFromText("ZZZZ09A7-3E84B2F1-7A0"), (TCipherKey{0xFFFF, 0x3E84, 0xFFFF}));
    }

    void roundTripOfEveryKey()
    {
        QTemporaryDir dir;
        const TSettingsFile file(dir.path() + '/');
        // Name, Size and Bold are changed to values that must come back. Underline and Color are
        // changed to show that they come back as false and black.
        TPrintFonts fonts;
        fonts.Font(TPrintFonts::School)->Name = QStringLiteral("Liberation Sans Narrow");
        fonts.Font(TPrintFonts::School)->Size = 10;
        fonts.Font(TPrintFonts::FIO)->Bold = false;
        fonts.Font(TPrintFonts::Chiefs)->Underline = true;     // not kept
        fonts.Font(TPrintFonts::Chiefs)->Color = Qt::darkBlue; // not kept
        QString error;
        QVERIFY2(file.Save(Sample(), fonts, error), qPrintable(error));
        QVERIFY(QFile::exists(file.EncipheredPath()));
        // Afterwards the folder must hold exactly the enciphered file, with no temporary or plain
        // copy left by Save.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{TSettingsFile::FileName});
        // Enciphered: none of the texts can be read in the file.
        QVERIFY(!ReadAll(file.EncipheredPath()).contains("Petrenko"));
        QVERIFY(!ReadAll(file.EncipheredPath()).contains(QStringLiteral("Коваль").toUtf8()));

        TCommonSettings s;
        TPrintFonts back;
        // false reads every part. With true, as schoolLinesOnlyLeavesTheRest shows, fields such as
        // Director are left as they were.
        QCOMPARE(file.Load(false, s, back).State, TSettingsState::Loaded);
        // Deciphered in memory: no plain text ever lies on the disk.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{TSettingsFile::FileName});
        const TCommonSettings e = Sample();
        // A caret typed by the user comes back as a double quote.
        QCOMPARE(s.School1, QString(e.School1).replace('^', '"'));
        QCOMPARE(s.School2, e.School2);
        QCOMPARE(s.IssueDate, e.IssueDate);
        QCOMPARE(s.BeginDate, e.BeginDate);
        QCOMPARE(s.EndDate, e.EndDate);
        QCOMPARE(s.ComissiaDate, e.ComissiaDate);
        QCOMPARE(s.Profession1, e.Profession1);
        QCOMPARE(s.Profession2, e.Profession2);
        QCOMPARE(s.Profession3, QString());
        // The empty middle line is not kept, so three written lines come back as two.
        QCOMPARE(s.Qualification, QStringList({"кухар 4-го розряду", "кондитер 3-го розряду"}));
        QCOMPARE(s.Golova, e.Golova);
        QCOMPARE(s.Director, e.Director);
        // A path with Cyrillic letters and a space survives unchanged.
        QCOMPARE(s.LastFileName, e.LastFileName);
        QCOMPARE(s.AutoCheckUpdate, false);
        QCOMPARE(back.Font(TPrintFonts::School)->Name, QStringLiteral("Liberation Sans Narrow"));
        QCOMPARE(back.Font(TPrintFonts::School)->Size, 10);
        QCOMPARE(back.Font(TPrintFonts::FIO)->Bold, false);
        // Italic was never set and comes back true, the FIO default.
        QCOMPARE(back.Font(TPrintFonts::FIO)->Italic, true);
        QCOMPARE(back.Font(TPrintFonts::Chiefs)->Underline, false);
        QCOMPARE(back.Font(TPrintFonts::Chiefs)->Color, QColor(Qt::black));
    }

    // Each printer's correction survives a restart, whatever its queue is called; a
    // value that cannot be read corrects nothing.
    void printerCorrectionsSurviveARestart()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + '/';
        TSession before;
        // Two offsets, then two scales, in the order printCorrectionText's rows use.
        before.PrinterCorrections["blanks"] = TPrintCorrection{1.5, -0.8, 1.004, 1.004};
        // The queue name becomes a key and must come back exactly, spaces at both ends, brackets
        // and the equals sign included.
        before.PrinterCorrections[" Каб. 12 = HP [друга] "] = TPrintCorrection{-0.3, 0.25, 1, 0.998};
        QString error;
        QVERIFY2(before.SaveSettings(folder, error), qPrintable(error));
        TSession after;
        QCOMPARE(after.LoadSettings(folder, false).State, TSettingsState::Loaded);
        QCOMPARE(after.PrinterCorrections, before.PrinterCorrections);

        // Text written straight into an ini: a value with a semicolon and one with an offset of
        // 40, past the limit of 20, are dropped without error, so only blanks is read.
        IniFile ini;
        ini.WriteString("PrinterCorrections", "blanks", "1.5,-0.8,1.004,1.004");
        ini.WriteString("PrinterCorrections", "wild", "1,5;7");
        ini.WriteString("PrinterCorrections", "far", "40,0");
        TSession fromIni;
        fromIni.ReadSettings(ini);
        QCOMPARE(fromIni.PrinterCorrections.keys(), QStringList{"blanks"});
    }

    void printCorrectionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<double>>("values");
        // Two values set the offsets and leave both scales at 1.
        QTest::newRow("offsets") << "1.5,-0.8" << true << QList<double>{1.5, -0.8, 1, 1};
        QTest::newRow("offsets and scales") << " 0.2 , 0.1 , 1.004 , 0.996 " << true
                                            << QList<double>{0.2, 0.1, 1.004, 0.996};
        // Offsets may reach ±20 and scales 0.95 to 1.05 inclusive; the rows below go just past
        // them.
        QTest::newRow("at the limits") << "20,-20,1.05,0.95" << true << QList<double>{20, -20, 1.05, 0.95};
        // A comma as decimal mark splits the text into three fields, which fit neither the
        // two-value nor the four-value form.
        QTest::newRow("comma decimal") << "1,5,2" << false << QList<double>{};
        QTest::newRow("one value") << "1.5" << false << QList<double>{};
        QTest::newRow("empty") << "" << false << QList<double>{};
        QTest::newRow("not finite") << "inf,0" << false << QList<double>{};
        QTest::newRow("too far") << "20.1,0" << false << QList<double>{};
        QTest::newRow("scale too large") << "0,0,1,1.06" << false << QList<double>{};
    }
    void printCorrectionText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QList<double>, values);
        TPrintCorrection c;
        QString why;
        // On failure the parser must fill why and leave c as it was. On success the value is
        // formatted and parsed again, to show that FormatPrintCorrection writes text the parser
        // accepts and that nothing is lost.
        QCOMPARE(ParsePrintCorrection(text, c, &why), ok);
        if (!ok) {
            QVERIFY(!why.isEmpty());
            QVERIFY(c.IsNone()); // untouched
            return;
        }
        QCOMPARE(c, (TPrintCorrection{values[0], values[1], values[2], values[3]}));
        TPrintCorrection back;
        QVERIFY(ParsePrintCorrection(FormatPrintCorrection(c), back));
        QCOMPARE(back, c);
    }

    void plainContentAndOrder()
    {
        IniFile ini;
        TCommonSettings s = Sample();
        // Seven qualification lines are given to see how many keys WriteCommonSettings makes and
        // how many ReadCommonSettings takes back.
        s.Qualification = {"1", "2", "3", "4", "5", "6", "7"};
        WriteCommonSettings(ini, s, TPrintFonts());
        // Sections come in a fixed order: the common data, the blank settings, one section per
        // font, then Settings.
        QCOMPARE(ini.Sections(), QStringList({"CommonData", "BlankSettings", "FontSeriaNumb", "FontFIO",
                                              "FontSchool", "FontSubjMark", "FontProfession",
                                              "FontQualification", "FontChiefs", "Settings"}));
        // Every CommonData key in the order written. Each qualification line given gets its own
        // numbered mmQual key, so seven lines make mmQual1 to mmQual7.
        QStringList expectedKeys = {"School1",      "School2",     "IssueDate",   "BeginDate",  "EndDate",
                                    "ComissiaDate", "Profession1", "Profession2", "Profession3"};
        for (int i = 1; i <= 7; ++i) {
            expectedKeys << QStringLiteral("mmQual%1").arg(i);
        }
        expectedKeys << "edGolova"
                     << "edDirector";
        QCOMPARE(ini.Keys("CommonData"), expectedKeys);
        QCOMPARE(ini.Keys("FontFIO"), QStringList({"Name", "Size", "Bold", "Italic"}));
        // Each double quote is written as a caret and the user's own caret stays a caret, which is
        // why reading turns both into quotes.
        QCOMPARE(ini.ReadString("CommonData", "School1"),
                 QStringLiteral("Державному навчальному закладі ^Київський ^ центр^"));
        // The locale's short date, with the whole year.
        QCOMPARE(ini.ReadString("CommonData", "IssueDate"), QStringLiteral("30.06.2025"));
        // The SeriaNumb default size of 11 is written as a plain integer.
        QCOMPARE(ini.ReadString("FontSeriaNumb", "Size"), QStringLiteral("11"));
        // Booleans are written as 0 or 1.
        QCOMPARE(ini.ReadString("Settings", "AutoCheckUpdate"), QStringLiteral("0"));
        // Seven lines written, five read back.
        TCommonSettings back;
        TPrintFonts fonts;
        ReadCommonSettings(ini, false, back, fonts);
        QCOMPARE(back.Qualification, QStringList({"1", "2", "3", "4", "5"}));
    }

    void valuesThatDoNotParse_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("nothing") << QByteArray();
        // Each value is wrong in its own way: a word for a date, an empty date, a day that does
        // not exist, a word for a size, a word for a boolean and an empty boolean.
        QTest::newRow("bad values") << QByteArray(
            "[CommonData]\nIssueDate=скоро\nBeginDate=\nEndDate=31.02.2024\n"
            "[FontFIO]\nSize=великий\nBold=так\nItalic=\n"
            "[Settings]\nAutoCheckUpdate=maybe\n");
    }
    void valuesThatDoNotParse()
    {
        QFETCH(QByteArray, ini);
        IniFile file;
        file.SetData(ini);
        TCommonSettings s;
        TPrintFonts fonts;
        // Size is set beforehand so that the reader can be seen to replace it, both when the file
        // is empty and when its values are bad.
        fonts.Font(TPrintFonts::FIO)->Size = 40;
        ReadCommonSettings(file, false, s, fonts);
        // Each date that is missing or cannot be read falls back to today.
        const QDate today = QDate::currentDate();
        QCOMPARE(s.IssueDate, today);
        QCOMPARE(s.BeginDate, today);
        QCOMPARE(s.EndDate, today);
        QCOMPARE(s.ComissiaDate, today);
        // A missing or unreadable AutoCheckUpdate gives true.
        QCOMPARE(s.AutoCheckUpdate, true);
        // The whole FIO font equals a default TFontFIO, so the Size of 40 set above is gone in
        // both rows.
        QCOMPARE(*fonts.Font(TPrintFonts::FIO), TFontFIO());
        QCOMPARE(s.School1, QString());
        QVERIFY(s.Qualification.isEmpty());
    }

    void readingRules()
    {
        IniFile ini;
        // A 3000-character Director, a Bold of 2 and a size written in hex show how far the reader
        // accepts values.
        ini.SetData(QStringLiteral("[CommonData]\nIssueDate=2024-05-17\nedDirector=%1\n"
                                   "[FontSchool]\nBold=2\nSize=0x0E\n[FontFIO]\nBold=0\n")
                        .arg(QString(3000, 'x'))
                        .toUtf8());
        TCommonSettings s;
        TPrintFonts fonts;
        ReadCommonSettings(ini, false, s, fonts);
        QCOMPARE(s.IssueDate, QDate(2024, 5, 17)); // ISO dates are read too
        // Texts are cut to 2047 characters.
        QCOMPARE(s.Director.size(), 2047);
        // Any non-zero Bold counts as true, and Size is read with its base prefix, so 0x0E gives
        // 14.
        QCOMPARE(fonts.Font(TPrintFonts::School)->Bold, true);
        QCOMPARE(fonts.Font(TPrintFonts::School)->Size, 14);
        QCOMPARE(fonts.Font(TPrintFonts::FIO)->Bold, false);
    }

    void schoolLinesOnlyLeavesTheRest()
    {
        IniFile ini;
        WriteCommonSettings(ini, Sample(), TPrintFonts());
        TCommonSettings s;
        // Director is set beforehand so that the partial read can be seen to leave it alone.
        s.Director = QStringLiteral("не чіпати");
        TPrintFonts fonts;
        // With true only the school lines are read: School2 comes from the ini while Director
        // keeps the value set above.
        ReadCommonSettings(ini, true, s, fonts);
        QCOMPARE(s.School2, Sample().School2);
        QCOMPARE(s.Director, QStringLiteral("не чіпати"));
    }

    void damagedFileIsKeptAsideAndReadAsNone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Text that is not enciphered, a plain ini and an empty file are all treated as damaged.
        QTest::newRow("garbage") << QByteArray("not a settings file at all");
        QTest::newRow("plain ini") << QByteArray("[CommonData]\nSchool1=A\n");
        QTest::newRow("empty") << QByteArray("");
    }
    void damagedFileIsKeptAsideAndReadAsNone()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const TSettingsFile file(dir.path() + '/');
        {
            // These bytes are written in place of the enciphered file before Load runs.
            QFile f(file.EncipheredPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TCommonSettings s;
        TPrintFonts fonts;
        // The damaged file is moved aside with its bytes intact and the settings get defaults. The
        // state still allows saving, since the old bytes are kept elsewhere.
        const TSettingsLoad loaded = file.Load(false, s, fonts);
        QCOMPARE(loaded.State, TSettingsState::Damaged);
        QVERIFY(loaded.SafeToSave());
        QCOMPARE(s.School1, QString());
        const QString aside = loaded.KeptAside;
        QVERIFY(!aside.isEmpty());
        QCOMPARE(ReadAll(aside), content);
        QVERIFY(!QFile::exists(file.EncipheredPath()));
        // The message names the moved file with the platform's native separators.
        QVERIFY(loaded.Message.contains(QDir::toNativeSeparators(aside)));
        // A run that cannot tell the user (the command line) leaves the notice for the window, once.
        QCOMPARE(file.TakeAsideNotice(), loaded.Message);
        QCOMPARE(file.TakeAsideNotice(), QString());
    }

    void tamperedFileIsDetected()
    {
        QTemporaryDir dir;
        const TSettingsFile file(dir.path() + '/');
        QString error;
        QVERIFY(file.Save(Sample(), TPrintFonts(), error));
        QByteArray data = ReadAll(file.EncipheredPath());
        // One bit of a byte five from the end is flipped. Load must notice it and not take the
        // changed text as settings.
        data[data.size() - 5] = char(data[data.size() - 5] ^ 0x01);
        {
            QFile f(file.EncipheredPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        TCommonSettings s;
        TPrintFonts fonts;
        const TSettingsLoad loaded = file.Load(false, s, fonts);
        QCOMPARE(s.School1, QString()); // not misread
        QVERIFY(!loaded.KeptAside.isEmpty());
        // Another key cannot open a good file either.
        QVERIFY(file.Save(Sample(), TPrintFonts(), error));
        // A different key gets the same Damaged answer as a changed file, and FileDecrypt leaves
        // no output file behind.
        QCOMPARE(FileDecrypt(file.EncipheredPath(), dir.filePath("x.ini"), TCipherKey{1, 2, 3}),
                 TCipherResult::Damaged);
        QVERIFY(!QFile::exists(dir.filePath("x.ini")));
    }

    void missingFileGivesDefaults()
    {
        QTemporaryDir dir;
        const TSettingsFile file(dir.path() + '/');
        TCommonSettings s;
        TPrintFonts fonts;
        // No file gives Missing with no message and the defaults, today's date among them.
        const TSettingsLoad loaded = file.Load(false, s, fonts);
        QCOMPARE(loaded.State, TSettingsState::Missing);
        QVERIFY(loaded.Message.isEmpty());
        QCOMPARE(s.BeginDate, QDate::currentDate());
        QVERIFY(s.AutoCheckUpdate);
        // Load creates neither the file nor anything else in the folder.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        // Folders that do not exist make Save fail, and the error names the file it tried to
        // write, in native separators.
        const TSettingsFile file(dir.path() + "/no/such/folder/");
        QString error;
        QVERIFY(!file.Save(Sample(), TPrintFonts(), error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(file.EncipheredPath())), qPrintable(error));

        const TSettingsFile good(dir.path() + '/');
        QVERIFY(good.Save(Sample(), TPrintFonts(), error));
        const QByteArray before = ReadAll(good.EncipheredPath());
        // The file and its folder are made read-only, so a save can neither write the file in
        // place nor create a new entry beside it.
        QFile::setPermissions(good.EncipheredPath(), QFile::ReadOwner);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        TCommonSettings other = Sample();
        other.Director = QStringLiteral("Інший");
        const bool saved = good.Save(other, TPrintFonts(), error);
        // Write rights are given back before any skip or comparison, since QSKIP returns at once
        // and QTemporaryDir must be able to remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (saved) {
            // An account that ignores permissions lets the save succeed, which leaves nothing to
            // check.
            QSKIP("running with rights that ignore folder permissions");
        }
        // The failed save left the old file byte for byte.
        QCOMPARE(ReadAll(good.EncipheredPath()), before);
    }

    void unreadableFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no read rights") << "rights";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a pipe") << "fifo";
    }
    void unreadableFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const TSettingsFile file(dir.path() + '/');
        QString error;
        QVERIFY(file.Save(Sample(), TPrintFonts(), error));
        const QString path = file.EncipheredPath();
        if (kind == "rights") {
            // Every permission is removed. If the file still opens, the account ignores
            // permissions and the case is skipped.
            QFile::setPermissions(path, QFileDevice::Permissions());
            if (QFile(path).open(QIODevice::ReadOnly)) {
                QSKIP("running with rights that ignore file permissions");
            }
        } else {
            // The saved file is replaced by a folder or by a named pipe with the same path.
            QVERIFY(QFile::remove(path));
            if (kind == "folder") {
                QVERIFY(QDir().mkdir(path));
            } else {
                QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            }
        }
        TCommonSettings s;
        TPrintFonts fonts;
        // A pipe with no writer must not block here.
        const TSettingsLoad loaded = file.Load(false, s, fonts);
        // Unlike Damaged, nothing is moved aside, no .damaged copy appears and SafeToSave is
        // false, so the file stays where it is.
        QCOMPARE(loaded.State, TSettingsState::Unreadable);
        QVERIFY(!loaded.SafeToSave());
        QVERIFY(loaded.KeptAside.isEmpty());
        QVERIFY(loaded.Message.contains(QDir::toNativeSeparators(path)));
        // The message names the path but must not call the file damaged.
        QVERIFY(!loaded.Message.contains(QStringLiteral("пошкоджено")));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + ".damaged"));
        // Owner rights are restored so that the temporary folder can be removed. In the rights
        // case this also lets the file be loaded again, showing it was left intact.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (kind == "rights") {
            QCOMPARE(file.Load(false, s, fonts).State, TSettingsState::Loaded);
            QCOMPARE(s.Director, Sample().Director);
        }
    }

    void fullDiskKeepsTheOldFile()
    {
        TFullDisk disk;
        // When TFullDisk is not Ready, the test is skipped with the reason it gives.
        if (!disk.Ready()) {
            QSKIP(qPrintable(disk.Reason()));
        }
        const TSettingsFile file(disk.Path() + '/');
        QString error;
        // The first save happens before the disk is filled, so there is an old file to protect.
        QVERIFY2(file.Save(Sample(), TPrintFonts(), error), qPrintable(error));
        const QByteArray before = ReadAll(file.EncipheredPath());
        disk.Fill();
        TCommonSettings other = Sample();
        other.Director = QString(60000, QChar(0x0416)); // larger than any block left
        // The failed save must name the file and report lack of space, and the old file must be
        // left byte for byte.
        QVERIFY(!file.Save(other, TPrintFonts(), error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(file.EncipheredPath())), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("недостатньо місця")), qPrintable(error));
        QCOMPARE(ReadAll(file.EncipheredPath()), before);
        // Reading needs no space at all.
        TCommonSettings s;
        TPrintFonts fonts;
        QCOMPARE(file.Load(false, s, fonts).State, TSettingsState::Loaded);
        QCOMPARE(s.Director, Sample().Director);
    }

    void fontDefaultsAndPreviewHeights()
    {
        // Defaults of a freshly built TPrintFonts.
        const TPrintFonts fonts;
        QCOMPARE(fonts.Font(TPrintFonts::SeriaNumb)->Size, 11);
        QCOMPARE(fonts.Font(TPrintFonts::FIO)->Size, 13);
        QVERIFY(fonts.Font(TPrintFonts::FIO)->Italic);
        QVERIFY(!fonts.Font(TPrintFonts::School)->Italic);
        QVERIFY(fonts.Font(TPrintFonts::Chiefs)->Bold);
        QCOMPARE(fonts.Font(TPrintFonts::Profession)->Name, QStringLiteral("Times New Roman"));
        // An index that names no font gives nullptr, as 5 and 9 do.
        QCOMPARE(fonts.Font(5), nullptr);
        QCOMPARE(fonts.Font(9), nullptr);
        // 12 pt on a 96-ppi screen is 16 px; at zoom 1.5, 24 px: the paper's 4.23 mm at 5.669 px/mm.
        QCOMPARE(PreviewPixelHeight(12, 96, 1.5f), 24);
        QCOMPARE(PreviewPixelHeight(11, 96, 1.5f), 22);  // 14.67 -> 15 -> 22.5 -> 22
        QCOMPARE(PreviewPixelHeight(13, 120, 1.0f), 22); // 21.67 -> 22
        QCOMPARE(PreviewPixelHeight(9, 96, 0.5f), 6);    // 12 -> 6
    }
};

QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"

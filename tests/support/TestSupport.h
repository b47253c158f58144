#pragma once

#include <QList>
#include <QLocale>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

namespace dudavavo::test {

// Folder under the build tree where tests leave screenshots and PDFs for people to look at.
QString OutputDir();

// Sets the default locale for the lifetime of the guard.
class TLocaleGuard {
public:
    explicit TLocaleGuard(const QLocale& locale);
    ~TLocaleGuard();

private:
    QLocale m_previous;
};

// Points the program's data folder at a fresh temporary folder for the
// lifetime of the guard, so tests never touch the user's settings.
class TDataFolderGuard {
public:
    TDataFolderGuard();
    ~TDataFolderGuard();
    QString Path() const;

private:
    QTemporaryDir m_dir;
};

// A small tmpfs mounted for the lifetime of the guard, filled up to its last
// block by Fill(), to show what a full disk does. Mounting needs root: when it
// fails, Ready() is false and Reason() says why, for QSKIP.
class TFullDisk {
public:
    explicit TFullDisk(int kilobytes = 256);
    ~TFullDisk();
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
    bool Ready() const { return m_mounted; }
    QString Reason() const { return m_reason; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    // Takes every free byte, so the next write fails with "no space".
    void Fill();
    // Gives the space back.
    void Free();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

// A locale whose decimal separator is a comma, and one whose separator is a point.
QLocale CommaLocale();
QLocale PointLocale();

// A word of a PDF page with its box in points, as poppler's pdftotext -bbox measures it.
struct TPdfWord {
    QString Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    int Page = 0; // from 1
};
QList<TPdfWord> PdfWords(const QString& pdf);
// Page count and the first page's size in points.
int PdfPageCount(const QString& pdf, QSizeF* pageSize = nullptr);
constexpr double PtPerMm = 72.0 / 25.4;
// The word with this text on the page, or null.
const TPdfWord* FindPdfWord(const QList<TPdfWord>& words, const QString& text, int page = 1);
// Whether the word's left edge and bottom lie within 0.2 mm of the position in
// mm from the paper's corner; why says where it was found.
bool PdfWordAt(const TPdfWord* word, double xMm, double bottomMm, QString& why);

// Whether every printed text of `moved` stands where the same text of `plain` stands,
// moved by position * scale + offset (mm), within 0.1 mm: the bottom of every word, and
// the left edge (or, for a centred line, the middle) of every run of words. why says
// what did not.
bool MovedBy(const QList<TPdfWord>& plain, const QList<TPdfWord>& moved, double dx, double dy, double sx, double sy,
             QString& why);

// The example sheet the build puts beside the program, and a committed fixture.
QString ExampleSheet();
QString FixturePath(const QString& name);

// A file's bytes; a file that cannot be read gives a marker that equals no content.
QByteArray ReadAll(const QString& path);
// Writes data to name in dir and returns its path; a failed write fails the comparisons after it.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data);

// The program run from a script, without a display, with its data folder in
// dataHome (a shared temporary one when empty).
struct TRun {
    int code = -1;
    QString out;
    QString err;
};
TRun RunProgram(const QString& exe, const QStringList& args, const QString& dataHome = QString());

} // namespace dudavavo::test

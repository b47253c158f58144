#pragma once

#include <QLocale>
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

// A locale whose decimal separator is a comma, and one whose separator is a point.
QLocale CommaLocale();
QLocale PointLocale();

} // namespace dudavavo::test

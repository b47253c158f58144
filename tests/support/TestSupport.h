#pragma once

#include <QLocale>
#include <QString>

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

// A locale whose decimal separator is a comma, and one whose separator is a point.
QLocale CommaLocale();
QLocale PointLocale();

} // namespace dudavavo::test

#include "TestSupport.h"

#include "core/AppFolders.h"

#include <QDir>

namespace dudavavo::test {

QString OutputDir()
{
    QString dir = qEnvironmentVariable("DUDAVAVO_TEST_OUTPUT");
    if (dir.isEmpty()) {
        dir = QDir::tempPath() + QStringLiteral("/dudavavo-test-output");
    }
    QDir().mkpath(dir);
    return dir;
}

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
    InitAppFolders([this](int) { return m_dir.path(); });
}

TDataFolderGuard::~TDataFolderGuard()
{
    InitAppFolders([](int) { return QString(); });
}

QString TDataFolderGuard::Path() const
{
    return AppDataDir();
}

QLocale CommaLocale()
{
    return QLocale(QLocale::Ukrainian, QLocale::Ukraine);
}

QLocale PointLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace dudavavo::test

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace dudavavo::test {

// A minimal compound file with the given streams (512-byte sectors, every
// stream in the regular FAT), for tests that need a container no office
// program writes: an encrypted package, a damaged chain.
QByteArray MakeCfb(const QList<QPair<QString, QByteArray>>& streams);

// A BIFF8 record: type, length, data.
QByteArray BiffRecord(quint16 type, const QByteArray& data);

} // namespace dudavavo::test

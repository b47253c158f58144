#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace dudavavo::test {

// A zip container of uncompressed parts, name and bytes each, in order. A part
// named in wrongChecksum is stored with a checksum its bytes do not have.
QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& parts, const QByteArray& wrongChecksum = {});

} // namespace dudavavo::test

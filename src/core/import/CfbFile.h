#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace dudavavo {

// A compound file (the container of .xls workbooks and of password-protected
// Office files), read from memory. Every offset and chain is checked: a
// damaged or hostile file gives an error, never a crash or an endless loop.
class TCfbFile {
public:
    static bool HasSignature(const QByteArray& data);

    // False with Error() set when the container is damaged.
    bool Open(const QByteArray& data);
    QString Error() const { return m_error; }

    QStringList StreamNames() const;
    bool HasStream(const QString& name) const;
    // The stream's bytes; a null array with Error() set when it cannot be read.
    QByteArray ReadStream(const QString& name);

private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    bool Fail(const QString& error);
    bool Sector(quint32 index, const char*& data) const;
    std::vector<quint32> Chain(quint32 start, const std::vector<quint32>& fat, quint64 maxLength);
    QByteArray ReadChain(quint32 start, quint64 size, bool mini);

    QByteArray m_data;
    quint32 m_sectorSize = 512;
    quint32 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
    QString m_error;
};

} // namespace dudavavo

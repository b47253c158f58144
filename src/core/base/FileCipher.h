#pragma once

#include <QByteArray>
#include <QString>

namespace dudavavo {

// The key of the settings file: three 16-bit numbers taken from a key text of
// four groups of eight hexadecimal digits (characters 1-4, 10-13 and 19-22).
struct TCipherKey {
    quint16 A = 0xFFFF;
    quint16 B = 0xFFFF;
    quint16 C = 0xFFFF;
    bool operator==(const TCipherKey&) const = default;
};
TCipherKey CipherKeyFromText(const QString& keyText);

enum class TCipherResult { Ok, Missing, Damaged, WriteFailed };

// The same cipher on bytes in memory, so plain settings never touch the disk.
QByteArray EncryptBytes(const QByteArray& plain, const TCipherKey& key);
// Damaged for anything that is not a box made with this key.
TCipherResult DecryptBytes(const QByteArray& data, const TCipherKey& key, QByteArray& plain);
// Enciphered files are never larger than this (a settings file is a few kilobytes).
constexpr qint64 MaxEncipheredBytes = 16 * 1024 * 1024 + 64;

// Enciphers source into destination with authenticated encryption (libsodium's
// secretbox), replacing destination atomically: a crash leaves the old file or the new one.
TCipherResult FileEncrypt(const QString& source, const QString& destination, const TCipherKey& key);
// Gives back exactly the enciphered text. A missing source gives an empty
// destination; a damaged or foreign one, or one made with another key, is
// detected (Damaged) and the destination is not written.
TCipherResult FileDecrypt(const QString& source, const QString& destination, const TCipherKey& key);

} // namespace dudavavo

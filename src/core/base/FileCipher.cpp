/*
 * Enciphers and deciphers the settings file with libsodium's secretbox. A 32-byte key is hashed
 * from a fixed label and the three 16-bit key numbers. Each enciphered file is Magic, then a
 * random 24-byte nonce, then the box (a 16-byte tag plus the ciphertext). The byte functions do
 * the cipher work; the file functions read the source, call them and write the result through
 * WriteFileAtomically, so a failure never leaves a half-written destination. Ready initialises the
 * library once, on first use.
 */
#include "core/base/FileCipher.h"

#include "core/base/AtomicFile.h"

#include <QFile>

#include <sodium.h>

namespace dudavavo {

namespace {

const QByteArray Magic = QByteArrayLiteral("DDVV\x01");
constexpr qint64 MaxPlainBytes = 16 * 1024 * 1024;

QByteArray SecretKey(const TCipherKey& key)
{
    QByteArray material = QByteArrayLiteral("Dudavavo settings file");
    // Each number is added high byte first: 0x12AB adds 0x12, then 0xAB.
    for (const quint16 part : {key.A, key.B, key.C}) {
        material.append(char(part >> 8)).append(char(part & 0xFF));
    }
    QByteArray out(crypto_secretbox_KEYBYTES, '\0');
    // An unkeyed generic hash with exactly crypto_secretbox_KEYBYTES of output, so the same three
    // numbers always give the same key.
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(material.constData()), size_t(material.size()),
                       nullptr, 0);
    return out;
}

bool Ready()
{
    // A function-local static runs sodium_init only once; a negative result makes every later
    // cipher call fail.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

TCipherKey CipherKeyFromText(const QString& keyText)
{
    const auto part = [&](int from) {
        bool ok = false;
        const uint v = keyText.mid(from, 4).toUInt(&ok, 16);
        // A group that is short or not hexadecimal gives 0xFFFF, as in the default key; for
        // instance, a text shorter than 22 characters leaves C at 0xFFFF.
        return ok && keyText.mid(from, 4).size() == 4 ? quint16(v) : quint16(0xFFFF);
    };
    return {part(0), part(9), part(18)};
}

QByteArray EncryptBytes(const QByteArray& plain, const TCipherKey& key)
{
    if (!Ready()) {
        return {};
    }
    // A fresh random nonce on each call means enciphering the same text twice gives different
    // bytes. The nonce is stored in the clear so decryption can read it back.
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    QByteArray box(plain.size() + qsizetype(crypto_secretbox_MACBYTES), '\0');
    const QByteArray secret = SecretKey(key);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                          reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(secret.constData()));
    // Magic is never empty, so an empty result only means the library could not be initialised,
    // which FileEncrypt relies on.
    return Magic + nonce + box;
}

TCipherResult DecryptBytes(const QByteArray& data, const TCipherKey& key, QByteArray& plain)
{
    plain.clear();
    const qsizetype header = Magic.size() + qsizetype(crypto_secretbox_NONCEBYTES);
    // The shortest acceptable input is the header plus the tag, which holds an empty plain text.
    // Anything larger than MaxEncipheredBytes is refused before any work is done.
    if (!Ready() || !data.startsWith(Magic) || data.size() < header + qsizetype(crypto_secretbox_MACBYTES) ||
        data.size() > MaxEncipheredBytes) {
        return TCipherResult::Damaged;
    }
    const QByteArray nonce = data.mid(Magic.size(), crypto_secretbox_NONCEBYTES);
    const QByteArray box = data.mid(header);
    QByteArray out(box.size() - qsizetype(crypto_secretbox_MACBYTES), '\0');
    const QByteArray secret = SecretKey(key);
    // A wrong key, a foreign file and any changed byte all fail the tag check, and all give the
    // same result: Damaged.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                   reinterpret_cast<const unsigned char*>(box.constData()),
                                   quint64(box.size()),
                                   reinterpret_cast<const unsigned char*>(nonce.constData()),
                                   reinterpret_cast<const unsigned char*>(secret.constData())) != 0) {
        return TCipherResult::Damaged;
    }
    plain = out;
    return TCipherResult::Ok;
}

TCipherResult FileEncrypt(const QString& source, const QString& destination, const TCipherKey& key)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return TCipherResult::Missing;
    }
    // Reads at most MaxPlainBytes. A 1000-byte settings text gives a file of Magic plus 24 plus
    // 1016 bytes.
    const QByteArray box = EncryptBytes(in.read(MaxPlainBytes), key);
    QString error;
    return !box.isEmpty() && WriteFileAtomically(destination, box, error) ? TCipherResult::Ok
                                                                          : TCipherResult::WriteFailed;
}

TCipherResult FileDecrypt(const QString& source, const QString& destination, const TCipherKey& key)
{
    QString error;
    QFile in(source);
    if (!in.exists()) {
        // A missing source still writes an empty destination, so a reader of the plain file finds
        // it empty rather than stale.
        return WriteFileAtomically(destination, QByteArray(), error) ? TCipherResult::Missing
                                                                     : TCipherResult::WriteFailed;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        return TCipherResult::Damaged;
    }
    QByteArray plain;
    // Reading one byte past the limit lets DecryptBytes see an oversized file as larger than
    // MaxEncipheredBytes and reject it.
    const TCipherResult result = DecryptBytes(in.read(MaxEncipheredBytes + 1), key, plain);
    if (result != TCipherResult::Ok) {
        return result;
    }
    return WriteFileAtomically(destination, plain, error) ? TCipherResult::Ok : TCipherResult::WriteFailed;
}

} // namespace dudavavo

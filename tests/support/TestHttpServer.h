#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace dudavavo::test {

// A small HTTP/1.1 server on loopback, run by the test's own event loop (the
// program's client keeps that loop turning while it waits). Each path answers
// as its route says: status, body, in chunks with pauses, with or without the
// size announced, or cut off half-way.
class TTestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Route {
        int Status = 200;
        QByteArray Body;
        bool AnnounceLength = true;
        int ChunkSize = 0;     // 0: the whole body at once
        int ChunkDelayMs = 0;  // pause between chunks
        qint64 DropAfter = -1; // close the connection after this many body bytes
    };

    // With tls, a self-signed certificate for 127.0.0.1 is made with openssl;
    // Certificate() gives it so a test can also trust it.
    explicit TTestHttpServer(bool tls = false);
    ~TTestHttpServer() override;

    // False (with the reason in Error) when the server could not start.
    bool Listen();
    QString BaseUrl() const; // "http://127.0.0.1:<port>/" (https with tls)
    QSslCertificate Certificate() const { return m_certificate; }

    QMap<QString, Route> Routes; // by path, "/last_versions.ini"
    QStringList Requests;        // paths asked for, in order
    QString Error;

private:
    void Serve(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const QString& path);

    bool m_tls;
    std::unique_ptr<QTcpServer> m_server;
    QSslCertificate m_certificate;
};

// A closed port on loopback: connections to it are refused at once.
QString UnreachableUrl();

} // namespace dudavavo::test

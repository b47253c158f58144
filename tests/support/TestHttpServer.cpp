/*
 * Serves canned HTTP answers from loopback for tests. Listen() builds a plain or TLS server, the
 * TLS one with a fresh self-signed certificate from openssl, and hands each accepted socket to
 * Serve(). Serve() gathers bytes until the blank line that ends the request head, takes the path
 * from the request line and calls Answer(). Answer() records the path, picks its route or a 404,
 * and writes the head, then the body chunk by chunk on timers, and finally closes or aborts the
 * connection. Nothing is served unless the caller's event loop turns.
 */
#include "TestHttpServer.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace dudavavo::test {

TTestHttpServer::TTestHttpServer(bool tls)
    : m_tls(tls)
{}

TTestHttpServer::~TTestHttpServer() = default;

bool TTestHttpServer::Listen()
{
    if (!m_tls) {
        m_server = std::make_unique<QTcpServer>();
    } else {
        if (!QSslSocket::supportsSsl()) {
            Error = QStringLiteral("no TLS backend");
            return false;
        }
        // The folder and the key and certificate files in it are removed when Listen() returns, so
        // both are read into memory before then.
        QTemporaryDir dir;
        const QString key = dir.filePath("key.pem");
        const QString cert = dir.filePath("cert.pem");
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                       "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // Waits up to 60 seconds for the key to be made; a timeout or a nonzero exit leaves
        // Listen() false, with openssl's standard error in Error.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            Error =
                QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        QFile keyFile(key);
        QFile certFile(cert);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
            Error = QStringLiteral("no certificate made");
            return false;
        }
        m_certificate = QSslCertificate(certFile.readAll());
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(m_certificate);
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(config);
        m_server = std::move(server);
    }
    // A TLS connection is handed over only once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            Serve(socket);
        }
    });
    if (!m_server->listen(QHostAddress::LocalHost)) {
        Error = m_server->errorString();
        return false;
    }
    return true;
}

QString TTestHttpServer::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2/").arg(m_tls ? "https" : "http").arg(m_server->serverPort());
}

void TTestHttpServer::Serve(QTcpSocket* socket)
{
    // The buffer lives on the heap and is freed when the socket is destroyed, which the
    // disconnected-to-deleteLater connection brings about.
    auto* request = new QByteArray;
    connect(socket, &QObject::destroyed, [request] { delete request; });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const auto read = [this, socket, request] {
        request->append(socket->readAll());
        // Only the head is read and any body is ignored; until the blank line arrives, the bytes
        // wait in the buffer for the next readyRead.
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        // From "GET /a HTTP/1.1" the second word, "/a", is the path; a request line with fewer
        // than two words gives an empty path, which is answered 404.
        const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
        request->clear();
        Answer(socket, words.size() >= 2 ? QString::fromUtf8(words[1]) : QString());
    };
    connect(socket, &QTcpSocket::readyRead, this, read);
    read();
}

void TTestHttpServer::Answer(QTcpSocket* socket, const QString& path)
{
    Requests << path;
    Route route;
    if (Routes.contains(path)) {
        route = Routes.value(path);
    } else {
        route.Status = 404;
        route.Body = "Not found";
    }
    // Any status but 200 gets the reason phrase "Error"; Connection: close makes the end of the
    // stream the end of the body when no length is announced.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.Status) +
                      (route.Status == 200 ? " OK" : " Error") +
                      "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    // The length announced is that of the whole body, even when DropAfter truncates what is sent.
    if (route.AnnounceLength) {
        head += "Content-Length: " + QByteArray::number(route.Body.size()) + "\r\n";
    }
    socket->write(head + "\r\n");

    QByteArray body = route.Body;
    if (route.DropAfter >= 0) {
        body.truncate(route.DropAfter);
    }
    // Without ChunkSize the body goes in one write; the floor of 1 keeps the step positive for an
    // empty body, so sending ends at once.
    const int chunk = route.ChunkSize > 0 ? route.ChunkSize : int(std::max<qsizetype>(body.size(), 1));
    QPointer<QTcpSocket> guard(socket);
    auto sendFrom = std::make_shared<std::function<void(qsizetype)>>();
    *sendFrom = [guard, body, chunk, route, sendFrom](qsizetype offset) {
        // The QPointer is null once the client's socket was deleted mid-transfer, which stops the
        // sending.
        if (!guard) {
            return;
        }
        if (offset < body.size()) {
            guard->write(body.mid(offset, chunk));
        }
        const qsizetype next = offset + chunk;
        if (next < body.size()) {
            // The timer's context is the socket, so it does not fire once the socket is gone.
            QTimer::singleShot(route.ChunkDelayMs, guard, [sendFrom, next] { (*sendFrom)(next); });
            return;
        }
        guard->flush();
        if (route.DropAfter >= 0) {
            guard->abort(); // cut off: fewer bytes than announced
        } else {
            guard->disconnectFromHost();
        }
        *sendFrom = nullptr; // breaks the cycle
    };
    (*sendFrom)(0);
}

QString UnreachableUrl()
{
    // Bind a port, then free it: nothing listens there any more.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

} // namespace dudavavo::test

#include "ui/base/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

namespace dudavavo {

namespace {

const QByteArray Greeting = "dudavavo-open 1\n";
const QByteArray Answer = "ok\n";
// A request is a few paths; anything larger is not ours.
constexpr qint64 MaxRequestBytes = 64 * 1024;
constexpr int MaxFiles = 100;

} // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultName()
{
    // Each user of a shared school machine has a window of their own.
    QByteArray user = qgetenv("USER");
    if (user.isEmpty()) {
        user = qgetenv("USERNAME");
    }
    const QByteArray home = QDir::homePath().toUtf8();
    return QStringLiteral("dudavavo-") +
           QString::fromLatin1(QCryptographicHash::hash(user + '\n' + home, QCryptographicHash::Sha256).toHex().left(16));
}

bool TSingleInstance::SendToRunning(const QStringList& absolutePaths, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray request = Greeting;
    for (const QString& path : absolutePaths) {
        request += path.toUtf8() + '\n';
    }
    request += '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The window says it took them; a window hung in a long job does not, and this start opens its own.
    QByteArray reply;
    while (reply.size() < Answer.size() && socket.waitForReadyRead(timeoutMs)) {
        reply += socket.readAll();
    }
    return reply.startsWith(Answer);
}

bool TSingleInstance::Listen()
{
    if (m_server) {
        return m_server->isListening();
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::TakeConnection);
    if (m_server->listen(m_name)) {
        return true;
    }
    // A socket left by a crashed window: nobody answered on it, so it is taken over.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (!probe.waitForConnected(500)) {
            QLocalServer::removeServer(m_name);
            return m_server->listen(m_name);
        }
    }
    return false;
}

bool TSingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

void TSingleInstance::TakeConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its request is dropped.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > MaxRequestBytes || (buffer->size() >= Greeting.size() && !buffer->startsWith(Greeting))) {
                socket->abort();
                return;
            }
            if (!buffer->endsWith("\n\n")) {
                return;
            }
            QStringList paths;
            const QList<QByteArray> lines = buffer->mid(Greeting.size()).split('\n');
            for (const QByteArray& line : lines) {
                const QString path = QString::fromUtf8(line);
                // Only whole local paths: nothing relative to a folder this process does not share.
                if (!path.isEmpty() && QDir::isAbsolutePath(path) && paths.size() < MaxFiles) {
                    paths << QDir::cleanPath(path);
                }
            }
            buffer->clear();
            socket->write(Answer);
            socket->flush();
            socket->disconnectFromServer();
            if (!paths.isEmpty()) {
                emit filesReceived(paths);
            }
        });
    }
}

} // namespace dudavavo

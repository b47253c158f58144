#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QIODevice;
class QNetworkReply;

namespace dudavavo {

// Plain HTTPS GETs that block the caller but not the window: a local event loop
// runs while the transfer does, so buttons (the stop button among them) and
// repaints keep working. Certificates are checked as Qt checks them by default.
class THttpClient : public QObject {
    Q_OBJECT
public:
    explicit THttpClient(QObject* parent = nullptr);

    // Streams the body of url into sink. False on any failure (connection, TLS,
    // a status other than success, Disconnect, a sink that cannot be written, a
    // body longer than maxBytes when that is not negative), with a reason in error.
    bool Get(const QUrl& url, QIODevice& sink, QString* error = nullptr, qint64 maxBytes = -1);
    // Aborts the running transfer; its Get then returns false.
    void Disconnect();
    bool Busy() const { return m_busy; }

    // A transfer that receives nothing for this long fails.
    int TimeoutMs = 30000;

signals:
    // The body begins; expectedTotal is -1 when the server does not announce it.
    void WorkBegin(qint64 expectedTotal);
    void Work(qint64 received);
    void WorkEnd();

private:
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    bool m_busy = false;
};

// Fetches url into fileName. The body goes into a temporary file beside it
// that replaces the file only once complete and every write checked, so a
// failed or stopped transfer or a full disk leaves an existing file as it was
// and no partial file behind. When the file could not be written, writeError
// says why (a sentence for the user naming the file).
bool DownloadFile(THttpClient& client, const QString& url, const QString& fileName, qint64 maxBytes = -1,
                  QString* writeError = nullptr);

} // namespace dudavavo

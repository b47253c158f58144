/*
 * Runs one blocking HTTP GET at a time: Get starts the request, then spins a local event loop
 * until the reply finishes, streaming each 2xx body chunk into the caller's device and reporting
 * it through WorkBegin, Work and WorkEnd. While Get runs, m_busy and m_reply are set, so Busy
 * reports the transfer and Disconnect, called from a handler inside that loop, can abort it.
 * DownloadFile puts Get between an atomic file's Open and Commit. It cancels the file on any
 * failure and returns the file's own error only when the file was at fault.
 */
#include "ui/update/HttpClient.h"

#include "core/base/AtomicFile.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace dudavavo {

THttpClient::THttpClient(QObject* parent)
    : QObject(parent)
{}

bool THttpClient::Get(const QUrl& url, QIODevice& sink, QString* error, qint64 maxBytes)
{
    // Stores the reason only when the caller passed a pointer, and always yields false, so each
    // exit reads as return fail(...).
    const auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    // A handler running inside the loop, such as one for Work, could otherwise start a second
    // transfer on top of this one.
    if (m_busy) {
        return fail(QStringLiteral("Another transfer is running"));
    }
    if (!url.isValid() || url.isRelative()) {
        return fail(QStringLiteral("Invalid address: ") + url.toString());
    }
    m_busy = true;
    QNetworkRequest request(url);
    // TimeoutMs is read on each call, so a change applies from the next Get.
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply* reply = m_manager.get(request);
    m_reply = reply;

    bool begun = false;
    bool sinkFailed = false;
    bool tooLong = false;
    qint64 received = 0;
    QEventLoop loop;
    // Reads 0 until headers arrive, because an absent attribute converts to 0; begin therefore
    // waits for a known 2xx status.
    const auto status = [reply] {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    // Runs from metaDataChanged or the first readyRead, whichever comes first, and emits WorkBegin
    // once; for example, Content-Length 1048576 gives WorkBegin(1048576), and no header gives -1.
    const auto begin = [&] {
        if (begun || status() < 200 || status() > 299) {
            return;
        }
        begun = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        emit WorkBegin(length.isValid() ? length.toLongLong() : -1);
    };
    // Using the loop as context ends these connections when Get returns and the loop is destroyed.
    connect(reply, &QNetworkReply::metaDataChanged, &loop, begin);
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        begin();
        if (!begun || sinkFailed) {
            return; // an error page is not the body asked for
        }
        const QByteArray chunk = reply->readAll();
        // Checked before writing, so a chunk that would cross the limit is never written: with
        // maxBytes 1000, received 900 and a 200-byte chunk, 1100 > 1000 aborts.
        if (maxBytes >= 0 && received + chunk.size() > maxBytes) {
            tooLong = true;
            reply->abort();
            return;
        }
        if (sink.write(chunk) != chunk.size()) {
            sinkFailed = true;
            reply->abort();
            return;
        }
        received += chunk.size();
        // The handler may stop the transfer from here.
        emit Work(received);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished will not emit finished again, so exec would never be quit.
    if (!reply->isFinished()) {
        loop.exec();
    }

    bool ok = reply->error() == QNetworkReply::NoError && !sinkFailed && !tooLong;
    const int code = status();
    QString why;
    // Own aborts are tested first, because the abort they caused also leaves a network error whose
    // text would hide the real reason.
    if (tooLong) {
        why = QStringLiteral("The answer is longer than %1 bytes").arg(maxBytes);
    } else if (sinkFailed) {
        why = QStringLiteral("Cannot write the received data: ") + sink.errorString();
    } else if (!ok) {
        why = reply->errorString();
    } else if (code < 200 || code > 299) {
        ok = false;
        why = QStringLiteral("HTTP status %1").arg(code);
    } else {
        // Bytes that came with finished but were never delivered through readyRead get the same
        // limit and write checks.
        const QByteArray rest = reply->readAll();
        if (maxBytes >= 0 && received + rest.size() > maxBytes) {
            ok = false;
            why = QStringLiteral("The answer is longer than %1 bytes").arg(maxBytes);
        } else if (sink.write(rest) != rest.size()) {
            ok = false;
            why = QStringLiteral("Cannot write the received data: ") + sink.errorString();
        }
    }
    if (begun) {
        emit WorkEnd();
    }
    // m_busy is cleared last, once the reply is released, so a new Get cannot start earlier.
    m_reply = nullptr;
    reply->deleteLater();
    m_busy = false;
    return ok || fail(why);
}

void THttpClient::Disconnect()
{
    if (m_reply) {
        m_reply->abort();
    }
}

bool DownloadFile(THttpClient& client, const QString& url, const QString& fileName, qint64 maxBytes,
                  QString* writeError)
{
    // Returns false with writeError untouched.
    if (fileName.isEmpty()) {
        return false;
    }
    // A full disk shows only when the buffered body is flushed; the commit checks it.
    TAtomicFile file(fileName);
    QString error;
    const auto failed = [&] {
        if (writeError) {
            *writeError = error;
        }
        return false;
    };
    if (!file.Open(error)) {
        return failed();
    }
    // Network reasons are not passed on; writeError carries only file errors.
    if (!client.Get(QUrl(url), file.Device(), nullptr, maxBytes)) {
        // A write that failed on the way ends the transfer too: say which it was.
        if (file.Failed()) {
            error = file.WriteError();
            file.Cancel();
            return failed();
        }
        file.Cancel();
        return false;
    }
    return file.Commit(error) || failed();
}

} // namespace dudavavo

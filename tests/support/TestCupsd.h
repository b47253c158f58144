#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace dudavavo::test {

// A private CUPS scheduler for the lifetime of the object: its own folders in a
// temporary folder, a socket there to listen on, and queues that write what they
// print into files, unchanged, so a test measures what would reach the paper.
// CUPS_SERVER points this process and the commands it runs at it. Needs root and
// the cups-daemon and cups-client packages: when it cannot start, Ready() is
// false and Reason() says why, for QSKIP. Stopped on destruction; should the
// test process die first, the scheduler gets SIGTERM from the kernel.
class TTestCupsd {
public:
    // The paper sizes a queue's driver offers.
    enum class TPaper {
        A4Only,      // A4 and nothing else, no custom sizes
        A5,          // A4 and A5, no custom sizes
        CustomSizes, // A4 and any size from 50 × 50 mm to 350 × 500 mm
    };

    TTestCupsd();
    ~TTestCupsd();
    TTestCupsd(const TTestCupsd&) = delete;
    TTestCupsd& operator=(const TTestCupsd&) = delete;

    bool Ready() const { return m_ready; }
    QString Reason() const { return m_reason; }
    QString Server() const { return m_socket; }

    bool AddQueue(const QString& name, TPaper paper);
    bool SetDefault(const QString& name);
    // The queue refuses new jobs (cupsreject).
    bool Reject(const QString& name);
    // The queue accepts jobs but holds them (cupsdisable).
    bool Pause(const QString& name);
    // Where the queue's printed documents land; the last job's document.
    QString OutputFile(const QString& name) const;
    // Waits, bounded, until the queue has no unfinished job; false if one stays.
    bool WaitIdle(const QString& name);
    // Jobs the queue finished.
    int CompletedJobs(const QString& name);
    QString LastError() const { return m_error; }

private:
    bool Run(const QString& program, const QStringList& args, QString* output = nullptr);
    bool Start();

    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_cupsd;
    QByteArray m_previousServer;
    bool m_hadServer = false;
    bool m_ready = false;
    QString m_reason;
    QString m_error;
};

} // namespace dudavavo::test

#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace dudavavo {

// One window per user: files given to a second start of the program (a file
// manager's "Open with", a double click on a layout) go to the window that
// already runs, and the second process ends. Starting without files still
// opens a window of its own.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // The name is per user; tests give their own.
    explicit TSingleInstance(const QString& name = DefaultName(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    static QString DefaultName();

    // Hands the files to a running window and waits for it to take them; false
    // when none runs or it did not answer in time (then this process opens them).
    bool SendToRunning(const QStringList& absolutePaths, int timeoutMs = 3000) const;
    // Starts taking files from later starts; false when the name cannot be had.
    bool Listen();
    bool IsListening() const;

signals:
    void filesReceived(const QStringList& absolutePaths);

private:
    void TakeConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace dudavavo

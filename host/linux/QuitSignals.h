#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, kill, a service manager, Ctrl+C) become a request on the
// event loop to end as a close of the main window does, instead of ending the process where it
// stands with its children left behind. One instance at a time; the default actions come back
// when it goes.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    // Once per signal received, on the event loop; the signal's number.
    void received(int signalNumber);

private:
    void _readPending();

    int m_fds[2] = {-1, -1}; // the handler writes into [1], the event loop reads [0]
    QSocketNotifier* m_notifier = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop, so
// that the normal clean-up (encoders ended, folders saved) runs on a logout or kill.

#include <QObject>

class QSocketNotifier;

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;
    // A signal has arrived, even if received() has not been emitted yet. Any
    // thread: an encoder that the same Ctrl+C ended may be noticed first.
    static bool pending();
signals:
    void received(int signalNumber);
private:
    QSocketNotifier *m_notifier = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of ffprobe or ffmpeg for a check, given up when it is silent for
// longer than its limit (only time in which it could run counts: a stalled
// card must not hold a check for ever). What it printed is handed back whole.

#include "platform/RunnableTimeout.h"

#include <QObject>
#include <QProcess>

class TimedRun : public QObject {
    Q_OBJECT
public:
    explicit TimedRun(QObject *parent = nullptr);
    ~TimedRun() override;

    // silenceLimitMs: the longest time without output (any output restarts it).
    void start(const QString &program, const QStringList &arguments, int silenceLimitMs);
    void cancel();

    // The ffprobe beside the encoder, else the one on the PATH.
    static QString prober();
    // The encoder (EncoderLocator).
    static QString encoder();

signals:
    // exitCode -1: it could not be started or was given up (timedOut).
    void finished(int exitCode, const QByteArray &out, const QByteArray &err, bool timedOut);

private:
    void done(int exitCode, bool timedOut);

    QProcess m_process;
    RunnableTimeout m_silence;
    QByteArray m_out, m_err;
    int m_limitMs = 0;
    bool m_done = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimedRun.h"

#include "engine/OutputVerifier.h"
#include "platform/ChildProcess.h"
#include "platform/EncoderLocator.h"

#include <QStandardPaths>

// Runs one child process, gathers its two output streams separately and reports through
// finished(). Output on either stream restarts the silence timer; exit, a failed start and expiry
// of the timer all lead to done(), where m_done lets only the first through. Nothing resets that
// flag or the buffers, so an object serves a single run.
TimedRun::TimedRun(QObject *parent)
    : QObject(parent)
{
    connect(&m_silence, &RunnableTimeout::expired, this, [this] {
        m_process.kill();
        m_process.waitForFinished(2000);
        done(-1, true);
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
        m_out += m_process.readAllStandardOutput();
        m_silence.start(m_limitMs);
    });
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] {
        m_err += m_process.readAllStandardError();
        m_silence.start(m_limitMs);
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Takes what is still buffered before done() hands the output on.
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
        // A crashed process has no meaningful exit code, so -1 replaces it.
        done(status == QProcess::NormalExit ? code : -1, false);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash is also followed by finished, which reports it with the remaining output; a
        // failed start is not.
        if (error == QProcess::FailedToStart)
            done(-1, false);
    });
}

TimedRun::~TimedRun()
{
    cancel();
}

QString TimedRun::prober()
{
    const QString beside = OutputVerifier::streamProberFor(encoder());
    return beside.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("ffprobe")) : beside;
}

QString TimedRun::encoder()
{
    return EncoderLocator::encoderPath();
}

void TimedRun::start(const QString &program, const QStringList &arguments, int silenceLimitMs)
{
    m_limitMs = silenceLimitMs;
    ChildProcess::prepare(m_process, program, arguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Started before the process because a failed start can reach done() from within
    // m_process.start(), and done() must stop a timer that is already running.
    m_silence.start(m_limitMs);
    m_process.start();
    m_silence.watch(m_process.processId());
}

void TimedRun::cancel()
{
    m_done = true;
    m_silence.stop();
    if (m_process.state() != QProcess::NotRunning) {
        // Waiting below can deliver finished, so the handlers are detached first.
        disconnect(&m_process, nullptr, this, nullptr);
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void TimedRun::done(int exitCode, bool timedOut)
{
    if (m_done)
        return;
    m_done = true;
    m_silence.stop();
    emit finished(exitCode, m_out, m_err, timedOut);
}

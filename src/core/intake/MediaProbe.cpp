// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaProbe.h"

#include "intake/SourceFileCheck.h"
#include "platform/ChildProcess.h"

#include <QLoggingCategory>
#include <QStringDecoder>

#include <csignal>

Q_LOGGING_CATEGORY(lcProbe, "reelvane.probe")

MediaProbe::MediaProbe(QObject *parent)
    : QObject(parent), m_process(new QProcess(this))
{
    connect(&m_silence, &RunnableTimeout::expired, this, &MediaProbe::silenceElapsed);
    connect(m_process, &QProcess::readyReadStandardError, this, &MediaProbe::readMore);
    connect(m_process, &QProcess::finished, this, [this] {
        m_silence.stop();
        readMore();
        if (m_done)
            return;
        m_done = true;
        // Decoded whole: a character split between two reads stays intact, and
        // bytes that are not UTF-8 (an old card's file name) do not hide the rest.
        emit finished(QString::fromUtf8(m_collected));
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_done)
            return;
        m_done = true;
        m_silence.stop();
        emit failedToStart(m_process->program(), m_process->errorString());
    });
}

MediaProbe::~MediaProbe()
{
    abort();
}

int MediaProbe::silenceLimitMs()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("REELVANE_PROBE_SILENCE_MS", &ok);
    return ok && fromEnv > 0 ? fromEnv : 20000;
}

void MediaProbe::start(const QString &encoder, const QString &sourcePath)
{
    if (!m_process)
        return;
    ChildProcess::prepare(*m_process, encoder, {QStringLiteral("-i"), SourceFileCheck::absoluteSource(sourcePath)});
    m_silence.start(silenceLimitMs());
    m_process->start();
    m_silence.watch(m_process->processId());
}

void MediaProbe::readMore()
{
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardError();
    if (bytes.isEmpty() || m_streamClosed)
        return;
    if (!m_done)
        m_silence.start(silenceLimitMs());
    m_collected += bytes;
    emit block(QString::fromUtf8(bytes));
}

void MediaProbe::closeStream()
{
    m_streamClosed = true;
    if (m_process)
        m_process->closeReadChannel(QProcess::StandardError);
}

void MediaProbe::interrupt()
{
    if (!m_process)
        return;
    if (const qint64 pid = m_process->processId(); pid > 0)
        ::kill(pid_t(pid), SIGINT);
}

void MediaProbe::silenceElapsed()
{
    if (m_done)
        return;
    m_done = true;
    qCWarning(lcProbe) << "encoder silent for" << silenceLimitMs() << "ms; ended";
    letGo();
    if (m_streamClosed)
        emit finished(QString::fromUtf8(m_collected)); // what was wanted had been read already
    else
        emit timedOut();
}

void MediaProbe::abort()
{
    m_done = true;
    m_silence.stop();
    letGo();
}

void MediaProbe::letGo()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    if (m_process->waitForFinished(500))
        return;
    // An encoder stuck in a read of a dying card may not die at once even of
    // SIGKILL, and QProcess would wait for it on destruction: it is left to
    // end on its own and deletes itself when it has.
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->setParent(nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

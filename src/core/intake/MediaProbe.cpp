#include "MediaProbe.h"

#include "platform/ChildProcess.h"

#include <QStringDecoder>

#include <csignal>

MediaProbe::MediaProbe(QObject *parent)
    : QObject(parent)
{
    connect(&m_process, &QProcess::readyReadStandardError, this, &MediaProbe::readMore);
    connect(&m_process, &QProcess::finished, this, [this] {
        readMore();
        if (m_done)
            return;
        m_done = true;
        // Decoded whole: a character split between two reads stays intact, and
        // bytes that are not UTF-8 (an old card's file name) do not hide the rest.
        emit finished(QString::fromUtf8(m_collected));
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_done)
            return;
        m_done = true;
        emit failedToStart(m_process.program(), m_process.errorString());
    });
}

MediaProbe::~MediaProbe()
{
    abort();
}

void MediaProbe::start(const QString &encoder, const QString &sourcePath)
{
    ChildProcess::prepare(m_process, encoder, {QStringLiteral("-i"), sourcePath});
    m_process.start();
}

void MediaProbe::readMore()
{
    const QByteArray bytes = m_process.readAllStandardError();
    if (bytes.isEmpty() || m_streamClosed)
        return;
    m_collected += bytes;
    emit block(QString::fromUtf8(bytes));
}

void MediaProbe::closeStream()
{
    m_streamClosed = true;
    m_process.closeReadChannel(QProcess::StandardError);
}

void MediaProbe::interrupt()
{
    if (const qint64 pid = m_process.processId(); pid > 0)
        ::kill(pid_t(pid), SIGINT);
}

void MediaProbe::abort()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_done = true;
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

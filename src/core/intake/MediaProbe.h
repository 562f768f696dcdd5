// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of "ffmpeg -i FILE": the encoder describes the input on stderr and
// exits (with an error status, since no output is named; the status is not read).
// Asynchronous, so the window keeps repainting while a card is read.
//
// A probe that prints nothing for silenceLimitMs() is given up: a dying card
// can leave the encoder blocked in a read for ever. Only time in which the
// encoder could run counts: after a suspend of the program the wait starts over.

#include <QObject>
#include <QProcess>
#include "platform/RunnableTimeout.h"

class MediaProbe : public QObject {
    Q_OBJECT
public:
    explicit MediaProbe(QObject *parent = nullptr);
    ~MediaProbe() override;

    // 20 s, or REELVANE_PROBE_SILENCE_MS when set (tests).
    static int silenceLimitMs();

    void start(const QString &encoder, const QString &sourcePath);
    // Stop reading: nothing printed later is delivered.
    void closeStream();
    // An interrupt, as from the keyboard.
    void interrupt();
    // Ends the encoder at once (batch cancelled).
    void abort();

signals:
    // Each newly read block of stderr, decoded as UTF-8.
    void block(const QString &text);
    // The process has exited and its output was read to the end.
    void finished(const QString &collected);
    // The encoder could not be started at all (missing, not executable).
    void failedToStart(const QString &program, const QString &reason);
    // The encoder printed nothing for silenceLimitMs() and was ended.
    void timedOut();

private:
    void readMore();
    void silenceElapsed();
    void letGo();

    QProcess *m_process;
    RunnableTimeout m_silence;
    QByteArray m_collected;
    bool m_streamClosed = false;
    bool m_done = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read of a source clip off the caller's thread, given up when it makes no
// progress for a while: a failing card can leave a read blocked for minutes,
// and neither the window nor the terminal's event loop may wait for it. Only
// time in which this program could run counts (RunnableTimeout); a read given
// up reports "could not be read in time" and its thread is left to end when
// the read returns, its answer dropped.
//
// Two reads: the fingerprint (size, time, first and last MiB: SourceFingerprint)
// and the hash of the whole content (ContentHash), each of the clip as it is now.

#include "platform/RunnableTimeout.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class SourceRead : public QObject {
    Q_OBJECT
public:
    enum class What { Fingerprint, WholeContent };
    explicit SourceRead(QObject *parent = nullptr);
    ~SourceRead() override;

    // The longest wait for the read to move on: the probe's silence limit
    // (MediaProbe::silenceLimitMs, REELVANE_PROBE_SILENCE_MS in tests).
    static int stallLimitMs();

    // Emits finished once, never from inside start().
    void start(const QString &path, What what);

signals:
    // value: the fingerprint or the content hash; empty with problem set when
    // the clip could not be read (problem is the user's words).
    void finished(const QString &value, const QString &problem);

private:
    struct Shared;
    void checkProgress();

    std::shared_ptr<Shared> m_shared;
    RunnableTimeout m_stall;
    qint64 m_lastProgress = -1;
    bool m_done = false;
};

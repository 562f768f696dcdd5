// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks one candidate file against a clip, from the file's content: ffprobe
// reads its tags and streams and counts every packet (OutputContentRule
// judges them against the clip's own streams, read now), then, when asked,
// ffmpeg decodes every picture and sound of it; a decoding error, however
// small, means the file does not hold the clip. Each run is time-limited
// (TimedRun): a file that cannot be read in time is not converted.

#include "OutputContentRule.h"

#include <QObject>
#include <QPointer>

class TimedRun;

class OutputContentCheck : public QObject {
    Q_OBJECT
public:
    OutputContentCheck(QString output, QString fingerprint, StreamTable::Table clip, bool decode,
                       QObject *parent = nullptr);
    ~OutputContentCheck() override;

    // How long a run may be silent: the probe's limit, and for a read of a
    // whole file a second more for every 20 MB of it.
    static int limitFor(qint64 bytes);

    // Emits finished once, never from inside start().
    void start();

signals:
    // decoded: the file was decoded in full without an error.
    void finished(const OutputContentRule::Verdict &verdict, bool decoded);

private:
    void judged(const QByteArray &json);
    void decodeFinished(int exitCode, const QByteArray &err, bool timedOut);
    void finish(OutputContentRule::Verdict v, bool decoded);

    QString m_output, m_fingerprint;
    StreamTable::Table m_clip;
    bool m_decode = false;
    bool m_done = false;
    OutputContentRule::Verdict m_verdict;
    QPointer<TimedRun> m_run;
};

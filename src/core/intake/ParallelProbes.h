// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several "ffmpeg -i" runs at once, each file's outcome kept until its turn.
// Nearly all of a probe's time is the encoder's own start-up, so files are
// examined side by side while the caller still takes their answers strictly
// in the order the files were given (collect one key after another).
//
// Every probe keeps its own silence limit (MediaProbe); a failed start of the
// encoder is an outcome like any other and stops further starts.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class MediaProbe;

class ParallelProbes : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum Kind { Finished, FailedToStart, TimedOut };
        Kind kind = Finished;
        QString text;     // Finished: everything the encoder printed
        QString program;  // FailedToStart
        QString reason;
    };
    using Delivery = std::function<void(const Outcome &)>;

    explicit ParallelProbes(QObject *parent = nullptr);
    ~ParallelProbes() override;

    // The number of cores, at most 16; REELVANE_PROBE_JOBS (1 or more) when set.
    static int defaultLimit();
    void setLimit(int limit) { m_limit = qMax(1, limit); }
    int limit() const { return m_limit; }

    bool hasRoom() const { return m_running < m_limit; }
    int running() const { return m_running; }
    bool encoderFailed() const { return m_encoderFailed; }

    // Starts the probe of sourcePath under key (one probe per key).
    void start(int key, const QString &encoder, const QString &sourcePath);
    bool isStarted(int key) const { return m_entries.contains(key); }
    // Hands key's outcome to deliver once: from the event loop when it is known
    // already, else as soon as it arrives. The key is forgotten afterwards.
    void collect(int key, Delivery deliver);
    // Ends every running probe; no outcome is delivered any more.
    void clear();

signals:
    // A probe has ended: another one may start.
    void roomFreed();

private:
    struct Entry {
        QPointer<MediaProbe> probe;
        bool settled = false;
        Outcome outcome;
        Delivery deliver;
    };
    void settle(int key, const Outcome &outcome);

    int m_limit;
    int m_running = 0;
    bool m_encoderFailed = false;
    quint64 m_generation = 0; // outcomes of a cleared round are dropped
    QHash<int, Entry> m_entries;
};

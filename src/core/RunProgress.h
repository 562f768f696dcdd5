// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress of a whole run, in seconds of movie: how far it has come and,
// from the conversion speed, how long it will still take.
//
// Speed is seconds of movie converted per second of wall time, measured
// between two reports of the same job and smoothed by an exponentially
// weighted moving average with a time constant of kSmoothingSeconds (each
// measurement weighs 1 - exp(-interval / kSmoothingSeconds)). A pause or a
// new job starts a new interval, so neither the wait nor the start-up of the
// encoder counts as slowness. Estimates appear once kMinMeasuredSeconds of
// converting have been measured. The time left of the file being converted is
// its own TimeLeftEstimate (steadier than the run's speed, which it does not share).

#include "TimeLeftEstimate.h"

#include <QList>
#include <QString>
#include <optional>

class RunProgress {
public:
    static constexpr double kSmoothingSeconds = 15.0;
    static constexpr double kMinMeasuredSeconds = 1.5;

    struct QueuedJob {
        qint32 id = 0;
        double totalSeconds = 0.0;
    };
    struct Snapshot {
        int fileNumber = 0;      // the file being converted, counting from 1
        int fileCount = 0;       // files of the run: ended ones and queued ones
        double fraction = 0.0;   // movie seconds done over the run's movie seconds
        std::optional<double> runSecondsLeft;
        std::optional<double> jobSecondsLeft;
    };

    // A run begins: nothing done, speed unknown.
    void begin();
    // The converting job reports its position; now is wall time in seconds.
    void position(qint32 id, double seconds, double totalSeconds, double now);
    // A job left the run for good: its length counts as done.
    void jobEnded(qint32 id, double totalSeconds);
    // The encoder was paused: the next report starts a new interval.
    void interrupt();

    // Where the run stands, given what is still queued (head first).
    Snapshot snapshot(const QList<QueuedJob> &queue) const;
    std::optional<double> speed() const;

    // "2:10" or "1:02:10".
    static QString clockText(double seconds);
    // "2:10 left" for a row.
    static QString jobText(double secondsLeft);
    // "File 2 of 5, about 3 min left" (or without the estimate) for the window.
    static QString runText(const Snapshot &s);

private:
    int m_ended = 0;
    double m_doneSeconds = 0.0;
    qint32 m_currentId = 0;
    double m_currentPosition = 0.0;
    double m_currentTotal = 0.0;
    bool m_haveSample = false;
    double m_sampleTime = 0.0;
    double m_samplePosition = 0.0;
    double m_speed = 0.0;
    double m_measured = 0.0;
    TimeLeftEstimate m_job; // the converting job's own time left
};

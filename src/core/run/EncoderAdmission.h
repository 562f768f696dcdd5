// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rule of "as many encoders as the machine carries" (--jobs auto, the
// window's Auto): one encoder first; another is added only while the cores
// this process may use have stayed idle by more than about 1.5 cores for 2 s
// since the last one was added, and the memory gate lets it start. A file that
// takes the place of one that ended starts at once: the machine carried that
// many. Whatever else loads the machine counts as load, so a busy machine
// gets no more encoders than it has room for; the moments between one file's
// encoder and the next one's count as the idle time they are.
//
// The caller asks as encoders start and end and on a short timer while files
// wait (kPollMs); each question takes a reading, so the rule sees the machine
// as it is at that moment. Times are the caller's monotonic milliseconds.

#include "IdleCpu.h"
#include "RunSettings.h"

#include <QList>

class EncoderAdmission {
public:
    struct Settings {
        double idleCoresToAdd = 1.5; // idle cores above which another encoder is added
        qint64 sustainMs = 2000;     // over at least this long, all after the last one added
        int maxEncoders = RunSettings::kMostAtOnce;
    };
    static constexpr int kPollMs = 500;

    explicit EncoderAdmission(IdleCpu::Reading reading);
    EncoderAdmission(IdleCpu::Reading reading, Settings settings);

    // May another encoder start now, with running encoders running and
    // memoryAllows the memory gate's answer for the next file? A yes counts
    // as a start: an encoder added above the count reached so far restarts the
    // measurement.
    bool mayStart(int running, bool memoryAllows, qint64 nowMs);

    // How many encoders the machine has been found to carry so far.
    int carried() const { return m_carried; }
    // The cores the readings count (0 before the first reading, or when none could be taken).
    int cores() const { return m_samples.isEmpty() ? 0 : m_samples.constLast().sample.cores; }
    // The idle cores measured over the last window that was long enough; negative before the first.
    double lastIdleCores() const { return m_lastIdle; }

private:
    struct Timed {
        qint64 ms = 0;
        IdleCpu::Sample sample;
    };
    void takeReading(qint64 nowMs);
    // The idle cores over the longest stretch of at least sustainMs since the
    // measurement restarted that ends now; nothing when there is none yet.
    std::optional<double> sustainedIdle(qint64 nowMs) const;

    IdleCpu::Reading m_reading;
    Settings m_settings;
    QList<Timed> m_samples; // since the measurement restarted, oldest first
    int m_carried = 1;
    bool m_firstStarted = false;
    double m_lastIdle = -1;
};

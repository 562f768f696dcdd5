// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory gate of `convert --jobs auto`: whether the memory left allows one
// more encoder to start. Pure functions of the machine's figures, so the
// answers can be checked for any machine. (How many encoders the cores carry
// is measured: EncoderAdmission.)

#include <QList>
#include <QString>

namespace SlotCount {

// One file of the batch: its source frame and the output size, in pixels.
struct Encode {
    qint64 sourcePixels = 0;
    qint64 outputPixels = 0;
};

// The peak resident memory of one encoder, in bytes (measured, see the table).
qint64 memoryEstimate(const Encode &encode);
// What stays free for the rest of the machine when encoders are started.
qint64 memoryReserve(qint64 memAvailable);

// Another encoder may start now: memAvailable (bytes, as read now) holds its
// estimate, what the running encoders will still grow by (committed), and the
// reserve. With nothing running a file always starts (as with one slot).
bool mayStart(qint64 memAvailable, qint64 committed, const Encode &encode, int running);

// MemAvailable of a /proc/meminfo text, in bytes; -1 when it is not there.
qint64 memAvailableOf(const QByteArray &meminfo);
// MemAvailable of the machine now, in bytes; -1 when unknown.
qint64 memAvailableNow();
// The resident set of a process now (VmRSS), in bytes; 0 when it is gone.
qint64 residentBytesOf(qint64 pid);

}

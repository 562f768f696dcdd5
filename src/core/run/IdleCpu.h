// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many of the cores this process may run on are idle: the kernel's CPU
// time counters (/proc/stat), summed over the cores of the process's CPU
// affinity. Whatever else runs on the machine counts as load.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace IdleCpu {

// Counters summed over the cores counted, in clock ticks.
struct Sample {
    qint64 idleTicks = 0;  // idle and waiting for I/O
    qint64 totalTicks = 0; // every state but guest time (already inside user time)
    int cores = 0;
};

// What a reading returns; nothing when the counters cannot be read.
using Reading = std::function<std::optional<Sample>()>;

// The sample of a /proc/stat text over the cores listed in cores (their
// numbers; empty: every core the text lists).
std::optional<Sample> parse(const QByteArray &stat, const QList<int> &cores);
// Idle cores between two samples: cores x idle share of the time that passed;
// nothing when no time passed between them or the core count changed.
std::optional<double> idleCores(const Sample &earlier, const Sample &later);

// The cores the calling process may run on (its affinity); empty when unknown.
QList<int> affinityCores();
// Reads procRoot + "/stat" over the given cores, each time it is called.
Reading procReading(const QString &procRoot = QStringLiteral("/proc"), QList<int> cores = affinityCores());

}

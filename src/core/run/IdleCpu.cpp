// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdleCpu.h"

#include <QFile>

#include <sched.h>

namespace IdleCpu {

// Measures idle CPU capacity from two readings of the kernel's counters. procReading() builds a
// callable that reads the stat file and has parse() sum the chosen cores into a Sample;
// idleCores() then compares two such samples. The counters are running totals, so one sample alone
// says nothing about the present load.
std::optional<Sample> parse(const QByteArray &stat, const QList<int> &cores)
{
    Sample sum;
    for (const QByteArray &line : stat.split('\n')) {
        // "cpuN user nice system idle iowait irq softirq steal guest guest_nice"; "cpu " is the total.
        if (!line.startsWith("cpu") || line.size() < 4 || line.at(3) < '0' || line.at(3) > '9')
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const int core = fields.at(0).mid(3).toInt(&ok);
        // Five fields are the core's name and four counters, the least that still includes idle.
        if (!ok || (!cores.isEmpty() && !cores.contains(core)) || fields.size() < 5)
            continue;
        // Eight columns end at steal, leaving out guest time; columns a shorter line lacks stay 0.
        qint64 ticks[8] = {};
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i)
            ticks[i] = fields.at(i + 1).toLongLong();
        sum.idleTicks += ticks[3] + ticks[4];
        for (qint64 t : ticks)
            sum.totalTicks += t;
        ++sum.cores;
    }
    if (sum.cores == 0)
        return std::nullopt;
    return sum;
}

std::optional<double> idleCores(const Sample &earlier, const Sample &later)
{
    const qint64 total = later.totalTicks - earlier.totalTicks;
    const qint64 idle = later.idleTicks - earlier.idleTicks;
    // Idle ticks that went backwards or a changed core count make the difference meaningless, and
    // a zero total would divide by zero.
    if (total <= 0 || idle < 0 || earlier.cores != later.cores || later.cores <= 0)
        return std::nullopt;
    // With 4 cores, 400 ticks passed and 300 of them idle, this gives 4 x 300 / 400 = 3.0 idle
    // cores.
    return double(later.cores) * double(idle) / double(total);
}

QList<int> affinityCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // An empty list on failure makes parse() count every core.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return {};
    QList<int> cores;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            cores.append(i);
    return cores;
}

Reading procReading(const QString &procRoot, QList<int> cores)
{
    return [path = procRoot + QStringLiteral("/stat"), cores = std::move(cores)]() -> std::optional<Sample> {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return parse(f.readAll(), cores);
    };
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many cores this process can use: the cores of its CPU affinity
// (taskset, a container's cpuset), lowered by a CPU quota of its control
// groups (cgroup v2 cpu.max, v1 cpu.cfs_quota_us / cpu.cfs_period_us) when
// one is set anywhere up the hierarchy. Roots are injectable for tests.

#include <QString>

namespace UsableCores {

struct Roots {
    QString proc = QStringLiteral("/proc");
    QString cgroup = QStringLiteral("/sys/fs/cgroup");
};

// The cores a quota of quotaMicros per periodMicros amounts to, rounded up
// (a quota of 1.5 cores still runs two threads at once); 0 when there is none.
int coresOfQuota(qint64 quotaMicros, qint64 periodMicros);

// The lowest quota over the control groups of the process, in cores; 0: none.
int quotaCores(const Roots &roots = Roots());

// Cores in the affinity of the calling process; 0 when it cannot be read.
int affinityCores();

// The smaller of the two (at least 1).
int now(const Roots &roots = Roots());

}

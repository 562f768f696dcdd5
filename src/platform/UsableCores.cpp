// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsableCores.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sched.h>

namespace UsableCores {

namespace {
// Derives a core count from two limits, the affinity mask and the control group quotas.
// quotaCores() reads the group lines of the process, lowestUpTo() climbs from each group to its
// mount, and coresOfQuota() converts what is found there. Zero stands for "no limit known"
// throughout, so every minimum has to skip it; an unreadable file ends as zero too.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// cgroup v2: "max 100000" (no quota) or "150000 100000".
int v2Quota(const QString &dir)
{
    // simplified() drops the final newline, so "150000 100000" splits into exactly two words.
    const QList<QByteArray> words = readAll(dir + QStringLiteral("/cpu.max")).simplified().split(' ');
    if (words.size() != 2 || words.at(0) == "max")
        return 0;
    return coresOfQuota(words.at(0).toLongLong(), words.at(1).toLongLong());
}

// cgroup v1: cpu.cfs_quota_us is -1 without a quota.
int v1Quota(const QString &dir)
{
    const QByteArray quota = readAll(dir + QStringLiteral("/cpu.cfs_quota_us")).trimmed();
    const QByteArray period = readAll(dir + QStringLiteral("/cpu.cfs_period_us")).trimmed();
    if (quota.isEmpty() || period.isEmpty())
        return 0;
    // The -1 passes through as a quota that is not positive, which coresOfQuota() turns into 0.
    return coresOfQuota(quota.toLongLong(), period.toLongLong());
}

// The lowest non-zero quota from dir up to base (both included).
int lowestUpTo(const QString &base, QString relative, int (*quotaOf)(const QString &))
{
    // For "/user.slice/x.scope" the loop reads that folder, then /user.slice, then base, because a
    // parent's quota binds its children as well. Each round shortens relative until it is empty.
    int lowest = 0;
    for (;;) {
        const QString dir = QDir::cleanPath(base + QLatin1Char('/') + relative);
        // The added slash keeps a sibling whose name merely begins like base from passing as a
        // child. base must have no trailing slash, as cleanPath() removes it from dir.
        if (dir != base && !dir.startsWith(base + QLatin1Char('/')))
            break; // a path in /proc/self/cgroup that leads outside: read nothing there
        const int cores = quotaOf(dir);
        if (cores > 0)
            lowest = lowest == 0 ? cores : std::min(lowest, cores);
        if (relative.isEmpty() || relative == QLatin1String("/"))
            break;
        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        relative = slash <= 0 ? QString() : relative.left(slash);
    }
    return lowest;
}
}

int coresOfQuota(qint64 quotaMicros, qint64 periodMicros)
{
    if (quotaMicros <= 0 || periodMicros <= 0)
        return 0;
    // 150000 per 100000 gives 249999 / 100000 = 2.
    return int(std::max<qint64>(1, (quotaMicros + periodMicros - 1) / periodMicros));
}

int quotaCores(const Roots &roots)
{
    // Lines of /proc/self/cgroup: "0::/user.slice/x.scope" (v2) or
    // "4:cpu,cpuacct:/docker/abc" (v1).
    int lowest = 0;
    const QList<QByteArray> lines = readAll(roots.proc + QStringLiteral("/self/cgroup")).split('\n');
    for (const QByteArray &line : lines) {
        const int first = line.indexOf(':');
        // Only the first two colons separate fields; a group's path may contain more.
        const int second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QString path = QString::fromUtf8(line.mid(second + 1));
        int cores = 0;
        if (line.left(first) == "0" && controllers.isEmpty()) {
            cores = lowestUpTo(roots.cgroup, path, v2Quota);
        } else if (controllers.split(',').contains("cpu")) {
            // "cpu" was matched as a whole name, so a line with only "cpuset" does not get here.
            // The first folder that exists is used.
            for (const QString &mount : {QStringLiteral("/cpu,cpuacct"), QStringLiteral("/cpu")}) {
                if (QDir(roots.cgroup + mount).exists()) {
                    cores = lowestUpTo(roots.cgroup + mount, path, v1Quota);
                    break;
                }
            }
        }
        // v1 and v2 lines can stand side by side, so the tightest of them counts.
        if (cores > 0)
            lowest = lowest == 0 ? cores : std::min(lowest, cores);
    }
    return lowest;
}

int affinityCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails when the kernel's mask is larger than cpu_set_t; now() then goes by the quota alone.
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

int now(const Roots &roots)
{
    int cores = affinityCores();
    const int quota = quotaCores(roots);
    // 8 cores with a quota of 2 give 2; with neither known, the last line still returns 1.
    if (quota > 0)
        cores = cores > 0 ? std::min(cores, quota) : quota;
    return std::max(1, cores);
}

}

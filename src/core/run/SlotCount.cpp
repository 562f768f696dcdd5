// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlotCount.h"

#include <QFile>

#include <algorithm>

namespace SlotCount {

namespace {
constexpr qint64 kMiB = 1024 * 1024;

// Peak resident set of one encoder (ffmpeg 5.1, libx264 veryfast, the engine's
// command line), measured with /usr/bin/time -v by bench/encode_memory.sh on a
// 16-core machine (x264 picks its thread count, and so its frame buffers, from
// the cores):
//
//   source     output     peak (MiB)   estimate (MiB)
//   3840x2160  3840x2160  2822         2917
//   3840x2160  2560x1440  1607         1674
//   3840x2160  1920x1080  1217         1238
//   3840x2160  1280x720    835          928
//   2560x1440  2560x1440  1350         1419
//   1920x1080  1920x1080   871          894
//   1280x720   1280x720    431          520
//
// A fit of the form base + a * source pixels + b * output pixels, rounded up
// so that no measured pair lies above it.
constexpr qint64 kBaseBytes = 220 * kMiB;
constexpr double kBytesPerSourcePixel = 58.0;
constexpr double kBytesPerOutputPixel = 283.0;

// With fewer cores x264 runs fewer threads and keeps fewer frames: the 4K
// encode peaked at 2,613 MB on 15 cores, 1,262 MB pinned to 4 and 1,001 MB
// to 2 (taskset). The part above the base follows (4 + cores) / 20 of the
// 16-core figure (4: 0.40, 2: 0.30), which holds both measurements.
constexpr int kMeasuredCores = 16;
constexpr double kCoreOffset = 4;
}

qint64 memoryEstimate(const Encode &encode)
{
    const double frames = kBytesPerSourcePixel * double(encode.sourcePixels)
                          + kBytesPerOutputPixel * double(encode.outputPixels);
    const int cores = std::clamp(encode.cores, 1, kMeasuredCores);
    return kBaseBytes + qint64(frames * (kCoreOffset + cores) / (kCoreOffset + kMeasuredCores));
}

qint64 memoryReserve(qint64 memAvailable)
{
    return std::max<qint64>(512 * kMiB, memAvailable / 10);
}

bool mayStart(qint64 memAvailable, qint64 committed, const Encode &encode, int running)
{
    if (running == 0 || memAvailable < 0)
        return true;
    return memoryEstimate(encode) + committed + memoryReserve(memAvailable) <= memAvailable;
}

qint64 memAvailableOf(const QByteArray &meminfo)
{
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> words = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kb = words.value(0).toLongLong(&ok);
        if (ok && words.value(1) == "kB")
            return kb * 1024;
    }
    return -1;
}

qint64 memAvailableNow()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    return f.open(QIODevice::ReadOnly) ? memAvailableOf(f.readAll()) : -1;
}

qint64 residentBytesOf(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

}

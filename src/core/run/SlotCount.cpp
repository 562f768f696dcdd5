#include "SlotCount.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <numeric>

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
}

qint64 memoryEstimate(const Encode &encode)
{
    return kBaseBytes + qint64(kBytesPerSourcePixel * double(encode.sourcePixels))
           + qint64(kBytesPerOutputPixel * double(encode.outputPixels));
}

double coresPerEncode(qint64 outputPixels)
{
    // x264 veryfast keeps about 3.6 of 16 cores busy at 1080p; a 4K output
    // spreads wider, a small one cannot use as many (its frame has fewer rows
    // to share out).
    if (outputPixels >= 3840LL * 2160 * 3 / 4)
        return 6.0;
    if (outputPixels >= 1920LL * 1080 * 3 / 4)
        return 4.0;
    return 2.5;
}

qint64 memoryReserve(qint64 memAvailable)
{
    return std::max<qint64>(512 * kMiB, memAvailable / 10);
}

int chooseAuto(int cores, qint64 memAvailable, const QList<Encode> &batch)
{
    if (batch.isEmpty())
        return 1;
    double coresWanted = 0;
    for (const Encode &e : batch)
        coresWanted += coresPerEncode(e.outputPixels);
    const double perEncode = coresWanted / double(batch.size());
    int n = int(double(std::max(1, cores)) / perEncode);
    n = std::clamp(n, 1, std::min<int>(kMaxSlots, int(batch.size())));
    if (memAvailable < 0)
        return n;
    // The n largest encodes must fit at once.
    QList<qint64> sizes;
    for (const Encode &e : batch)
        sizes.append(memoryEstimate(e));
    std::sort(sizes.begin(), sizes.end(), std::greater<qint64>());
    const qint64 room = memAvailable - memoryReserve(memAvailable);
    while (n > 1 && std::accumulate(sizes.begin(), sizes.begin() + n, qint64(0)) > room)
        --n;
    return n;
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

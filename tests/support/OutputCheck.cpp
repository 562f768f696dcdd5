// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputCheck.h"

#include "MediaCheck.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

namespace TestSupport {

// Reads a video's stream properties through ffprobe and its first frame's grey pixels through
// ffmpeg, so a test can check geometry, rotation and picture content. A frame gets its size only
// when the bytes decoded match the size the caller expects. mean() relies on that: with the size
// left at 0, any rectangle is clipped to nothing and yields -1.
VideoFacts videoFacts(const QString &path)
{
    const QJsonObject s = firstStream(probeJson(path), QStringLiteral("video"));
    VideoFacts facts;
    if (s.isEmpty())
        return facts;
    facts.found = true;
    facts.width = s.value(QStringLiteral("width")).toInt();
    facts.height = s.value(QStringLiteral("height")).toInt();
    facts.duration = s.value(QStringLiteral("duration")).toString().toDouble();
    facts.sampleAspectRatio = s.value(QStringLiteral("sample_aspect_ratio")).toString();
    facts.rotateTag = s.value(QStringLiteral("tags")).toObject().value(QStringLiteral("rotate")).toString();
    for (const QJsonValue &sd : s.value(QStringLiteral("side_data_list")).toArray()) {
        const QJsonObject o = sd.toObject();
        if (o.contains(QStringLiteral("rotation")))
            facts.rotations << o.value(QStringLiteral("rotation")).toDouble();
    }
    return facts;
}

GrayFrame firstFrame(const QString &path, int width, int height)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                       QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                       QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
                                       QStringLiteral("-")});
    p.waitForFinished(20000);
    GrayFrame frame;
    frame.pixels = p.readAllStandardOutput();
    // One byte per pixel, so 320x240 must give exactly 76800 bytes; otherwise the size stays 0.
    if (frame.pixels.size() == qsizetype(width) * height) {
        frame.width = width;
        frame.height = height;
    }
    return frame;
}

double GrayFrame::mean(const QRect &area) const
{
    const QRect r = area.intersected(QRect(0, 0, width, height));
    if (r.isEmpty())
        return -1.0;
    double sum = 0;
    // QRect's bottom() and right() are the last pixels inside, hence <=: a width of 4 from 0
    // covers 0 to 3.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += quint8(pixels.at(qsizetype(y) * width + x));
    return sum / (double(r.width()) * r.height());
}

}

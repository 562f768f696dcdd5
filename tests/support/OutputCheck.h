// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a converted file really holds, read back with ffprobe and ffmpeg.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

namespace TestSupport {

struct VideoFacts {
    bool found = false;            // the file has a video stream
    int width = 0, height = 0;
    QString sampleAspectRatio;     // "1:1", or empty when the stream names none
    QString rotateTag;             // a "rotate" stream tag, if any
    QList<double> rotations;       // "rotation" of every side data entry of the stream
    double duration = 0.0;         // seconds, of the video stream
};
VideoFacts videoFacts(const QString &path);

// The first frame's luma, one byte per pixel.
struct GrayFrame {
    int width = 0, height = 0;
    QByteArray pixels;
    // Mean luma of a rectangle (clipped to the frame); -1 when empty.
    double mean(const QRect &area) const;
};
GrayFrame firstFrame(const QString &path, int width, int height);

}

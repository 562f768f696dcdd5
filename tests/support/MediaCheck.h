// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What ffprobe and ffmpeg's signalstats say about an output file.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace TestSupport {

// ffmpeg -hide_banner -loglevel error -y with these arguments (its errors
// on the test's standard error); true when it succeeded within two minutes.
bool runFfmpeg(const QStringList &arguments);

// ffprobe -show_format -show_streams as JSON; empty when the file is no movie.
QJsonObject probeJson(const QString &path);
// A tag of the container, or of the first stream of that type ("video", "audio"); empty when absent.
// The first stream of the type ("video", "audio"); empty when there is none.
QJsonObject firstStream(const QJsonObject &probe, const QString &type);
QString formatTag(const QJsonObject &probe, const QString &key);
QString streamTag(const QJsonObject &probe, const QString &type, const QString &key);
// A field of the first stream of that type, as text ("color_transfer", "pix_fmt", "width").
QString streamField(const QJsonObject &probe, const QString &type, const QString &field);

// Mean luma and mean saturation of the first frame, on the 8-bit scale
// whatever the depth of the file (negative when they could not be read).
struct Levels {
    double yavg = -1;
    double satavg = -1;
};
// filter: applied before the measurement (e.g. "format=yuv420p"), or empty.
Levels firstFrameLevels(const QString &path, const QString &filter = QString());

// The centre pixel of the first frame as BT.709 R'G'B' (0..1), computed from
// its limited-range Y'CbCr without clipping: a component below 0 or above 1 is
// a colour no screen can show. All three are -99 when the frame could not be read.
struct Rgb {
    double r = -99;
    double g = -99;
    double b = -99;
};
Rgb centreColour(const QString &path);

}

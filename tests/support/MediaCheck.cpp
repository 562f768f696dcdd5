// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

namespace TestSupport {

// Runs ffmpeg and ffprobe as child processes and turns what they print into values a test can
// compare. Probing yields one JSON object, which the stream and tag lookups then read without
// starting another process; the two measurements decode a single frame and work from printed
// statistics or raw planes. Helpers that start a process block the caller until it ends or a time
// limit passes. Apart from the plain ffmpeg run, which returns false, a failure shows as an empty
// or negative result.
bool runFfmpeg(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                  QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonObject probeJson(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
    p.waitForFinished(30000);
    // Output that is no JSON object, or none at all because ffprobe failed, parses to an empty
    // object, so the lookups below find nothing instead of failing.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject firstStream(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &s : probe.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return s.toObject();
    return {};
}

QString formatTag(const QJsonObject &probe, const QString &key)
{
    return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject().value(key).toString();
}

QString streamTag(const QJsonObject &probe, const QString &type, const QString &key)
{
    return firstStream(probe, type).value(QStringLiteral("tags")).toObject().value(key).toString();
}

QString streamField(const QJsonObject &probe, const QString &type, const QString &field)
{
    // ffprobe writes some fields as JSON numbers (width) and others as strings (pix_fmt). Going
    // through QVariant gives text for both, whereas toString() on the JSON value itself is empty
    // for a number.
    return firstStream(probe, type).value(field).toVariant().toString();
}

Levels firstFrameLevels(const QString &path, const QString &filter)
{
    // Measured after conversion to 8-bit 4:2:0 so 10-bit sources read on the same scale.
    const QString chain = (filter.isEmpty() ? QString() : filter + QLatin1Char(','))
        + QStringLiteral("format=yuv420p,signalstats,metadata=print:file=-");
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-i"), path, QStringLiteral("-vf"), chain, QStringLiteral("-frames:v"),
                                       QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    p.waitForFinished(30000);
    // The metadata filter prints to standard output (file=-) while errors go to standard error, so
    // this text holds only the statistics.
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    Levels levels;
    const QRegularExpressionMatch y = QRegularExpression(QStringLiteral("YAVG=([0-9.]+)")).match(out);
    const QRegularExpressionMatch s = QRegularExpression(QStringLiteral("SATAVG=([0-9.]+)")).match(out);
    // A value is set only when its key was printed, so a failed run leaves it at -1.
    if (y.hasMatch())
        levels.yavg = y.captured(1).toDouble();
    if (s.hasMatch())
        levels.satavg = s.captured(1).toDouble();
    return levels;
}

Rgb centreColour(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"),
                                       QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                       QStringLiteral("yuv444p"), QStringLiteral("-")});
    p.waitForFinished(30000);
    const QByteArray planes = p.readAllStandardOutput();
    const QJsonObject video = firstStream(probeJson(path), QStringLiteral("video"));
    const int w = video.value(QStringLiteral("width")).toInt();
    const int h = video.value(QStringLiteral("height")).toInt();
    Rgb rgb;
    // yuv444p stores Y, Cb and Cr one after another, each at full resolution, so a 640x480 frame
    // must give exactly 921600 bytes. Any other size would put the offsets below in the wrong
    // place.
    if (w <= 0 || h <= 0 || planes.size() != qsizetype(3) * w * h)
        return rgb;
    // Row h/2, column w/2: for 640x480 that is 240 * 640 + 320 = 153920, the same offset within
    // each plane.
    const qsizetype centre = qsizetype(h / 2) * w + w / 2;
    const qsizetype plane = qsizetype(w) * h;
    // In limited range Y runs from 16 to 235 and chroma spans 224 steps centred on 128, so Y 235
    // gives 1.0 and Cb 128 gives 0.
    const double y = (quint8(planes[centre]) - 16) / 219.0;
    const double pb = (quint8(planes[plane + centre]) - 128) / 224.0;
    const double pr = (quint8(planes[2 * plane + centre]) - 128) / 224.0;
    rgb.r = y + 1.5748 * pr;
    rgb.b = y + 1.8556 * pb;
    // Green comes from the BT.709 luma equation solved for G, so red and blue must be computed
    // first.
    rgb.g = (y - 0.2126 * rgb.r - 0.0722 * rgb.b) / 0.7152;
    return rgb;
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a file holds a clip's conversion, judged from what ffprobe reads of
// both now (StreamTable): the file's tags name the clip's fingerprint; it
// holds every stream a conversion keeps from that clip (every movie stream of
// the clip's frame size, each as H.264; every audio track with its channel count; the text titles;
// the timecode); every packet its tables list is in the file; and each kept
// stream is as long as the clip's own stream of its kind (picture against
// picture, sound against sound) within a frame or 50 ms, whichever is more.
// A file whose tags say it was salvaged from a damaged clip is "salvaged",
// never converted. Decoding is not judged here (OutputContentCheck does it).

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace StreamTable {

struct Stream {
    QString type;          // "video", "audio", "subtitle", "data"
    QString codec;         // "h264", "aac", "mov_text", ...
    QString tag;           // the four-letter tag: "avc1", "tmcd"
    int channels = 0;
    qint64 width = 0, height = 0;
    double seconds = -1;   // the stream's own length; -1 when not told
    double frameSeconds = 0; // one frame's length (video); 0 when unknown
    qint64 packetsListed = -1; // what the file's tables list; -1 when not told
    qint64 packetsRead = -1;   // what could be read (ffprobe -count_packets); -1 when not counted
    bool coverArt = false;
    bool textTitles() const;
};

struct Table {
    QVector<Stream> streams;
    QJsonObject tags;      // the file's own tags
    double seconds = -1;   // the file's length
    bool timecode = false; // a timecode track or tag
    QVector<Stream> of(const QString &type) const; // cover art is not video here
    QVector<Stream> coverArt() const;
    // The movie streams a conversion keeps: those of the largest frame size
    // (both lenses of a 360 clip; a smaller proxy is passed over).
    QVector<Stream> keptVideo() const;
};

// ffprobe's "-of json -show_streams -show_format" answer.
Table parse(const QByteArray &json);
// The arguments of that ffprobe for file; countPackets reads the whole file.
QStringList proberArguments(const QString &file, bool countPackets);

}

namespace OutputContentRule {

// The tag a conversion writes with the hash of the clip's whole content
// (ContentHash), or "salvaged:" before it when the clip only partly decoded.
inline const QString KEY_CONTENT = QStringLiteral("org.reelvane.source.content");
inline const QString SALVAGED_PREFIX = QStringLiteral("salvaged:");

enum class State { Converted, Salvaged, OtherClip, Incomplete };
struct Verdict {
    State state = State::Incomplete;
    QString detail;      // what is missing or wrong, in plain words
    QString contentHash; // the recorded hash of the clip's content; empty when none
    bool converted() const { return state == State::Converted; }
};

// Allowed difference between a kept stream's length and its source's.
double tolerance(const StreamTable::Stream &source);

Verdict judge(const StreamTable::Table &clip, const StreamTable::Table &output, const QString &fingerprint);

}

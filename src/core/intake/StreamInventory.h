// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every stream a source holds, read from the stream lines of "ffmpeg -i FILE":
// the video streams (size, frame rate, field order), the audio streams
// (codec, channels, layout, language), titles, timecode and other data.
// Nothing is read twice: the probe's own text is all there is.

#include <QString>
#include <QStringList>
#include <QVector>

struct VideoTrack {
    int order = 0;          // among the file's video streams: the N of "-map 0:v:N"
    qint64 width = 0;
    qint64 height = 0;
    QString codec;          // "hevc", "h264", ...
    QString fps;            // the average rate as printed ("41.23"); empty when not printed
    QString tbr;            // the rate the encoder would make constant ("120")
    QString fieldOrder;     // "progressive", "tt", "bb", "tb", "bt"; empty when not said
    bool attachedPicture = false; // cover art, not a movie
    qsizetype lineStart = 0;      // where its stream line begins in the probe text

    bool interlaced() const;
    // The average rate differs from the rate ffmpeg would make constant:
    // frames come at varying intervals (phones switching 30 -> 60 fps).
    bool variableRate() const;
    // The rate frames may come at: for a variable rate the higher of the two
    // printed rates, else the average; 0 when neither was printed.
    double peakRate() const;
};

struct AudioTrack {
    QString codec;          // "aac", "pcm_s24le", "ac3", ...
    int channels = 0;       // 0 when the line names no layout or count
    QString layout;         // "mono", "stereo", "5.1(side)", ...; empty for a bare count
    QString language;       // "eng"; empty or "und" when not said

    bool isAac() const { return codec == QLatin1String("aac"); }
};

struct OtherTrack {
    QString codec;          // "mov_text", "dvd_subtitle", "none", "bin_data"
    QString tag;            // the four-letter tag: "tx3g", "tmcd", "gpmd"; empty when none

    // Text titles (mov_text, SubRip, ASS, WebVTT), which MP4 holds as mov_text;
    // bitmap titles (DVD, Blu-ray) it cannot hold.
    bool isTextTitles() const;
    bool isTimecode() const { return tag == QLatin1String("tmcd"); }
};

struct StreamInventory {
    QVector<VideoTrack> video;
    QVector<AudioTrack> audio;
    QVector<OtherTrack> titles;   // subtitle streams
    QVector<OtherTrack> data;     // data streams, the timecode track among them
    QString timecode;             // "01:00:00:00" when the source names one

    bool empty() const { return video.isEmpty() && audio.isEmpty() && titles.isEmpty() && data.isEmpty(); }
    // The largest movie stream (a small proxy before it is passed over); -1 when none.
    int mainVideo() const;
    const VideoTrack *main() const;
    // The movie streams a conversion keeps, in the file's order: every one of
    // the main stream's frame size (both lenses of a 360 camera's clip); a
    // smaller proxy of the same picture is passed over, cover art too.
    QVector<int> keptVideo() const;
    // Cover art (attached pictures): the output does not hold it.
    int coverArt() const;
    // Titles an MP4 holds as mov_text (text titles); bitmap titles cannot be.
    QVector<OtherTrack> keptTitles() const;
    // What the output cannot hold: the codecs of bitmap titles, and the tags
    // (or codecs) of data streams other than the timecode.
    QStringList leftOutTitles() const;
    QStringList leftOutData() const;
    // One video, at most one audio track and nothing else: ffmpeg's own choice
    // of streams is ours, and no mapping is needed.
    bool plainStreams() const;
};

namespace StreamInventoryParser {
// The inventory of the input described in text (only "Stream #0:..." lines count).
StreamInventory parse(const QString &text);
// The channel count a layout name stands for ("5.1(side)" 6, "7 channels" 7); 0 when unknown.
int channelsOfLayout(const QString &layout);
}

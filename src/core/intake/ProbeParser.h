// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads what the encoder prints about an input ("ffmpeg -i FILE") into a job
// record: duration, audio codec, video codec and frame size.
//
// Tags count only where the encoder itself describes the input: the
// "Duration:" line and the "Stream #..: Video:" / "Stream #..: Audio:" lines.
// The input path and metadata values are echoed too, and a folder such as
// ~/Videos must not be mistaken for the video stream.

#include "VideoGeometry.h"

#include <QDateTime>
#include <QString>

struct ColourTags;
struct FileInfo;
struct RunState;

namespace ProbeParser {

struct FrameSize {
    qint64 width = 0;
    qint64 height = 0;
};

// Position of each tag in text, or -1: "Duration", "Audio", "Video".
qsizetype durationTag(const QString &text);
qsizetype audioTag(const QString &text);
qsizetype videoTag(const QString &text);

// Integer value of a text: leading spaces, optional sign, then digits.
qint64 integerValue(QStringView text);

// Duration step: the eleven characters 10 after the tag, if the text holds them.
// Returns false when the tag is present but the text is too short for them.
bool takeDuration(const QString &text, FileInfo &record);
// Audio step: upper-cased codec text into audioCodec; "AAC" into the record.
void takeAudio(const QString &text, FileInfo &record, RunState &state);
// Video codec step: true when the codec is HEVC (record and videoCodec set).
bool takeVideoCodec(const QString &text, FileInfo &record, RunState &state);
// The first comma-separated part after the video tag that holds WxH with W > 0.
FrameSize frameSize(const QString &text);

// The frame rate of the video stream line ("29.97 fps", "1k fps"; without an
// fps part its "tbr"); 0 when the line names neither.
double frameRate(const QString &text);

// The sample aspect ratio of the video stream line ("[SAR 4:3 DAR 16:9]");
// 1:1 when the line names none or a zero.
void takeSampleAspect(const QString &text, VideoGeometry &geometry);
// The turn of the video stream's display matrix ("displaymatrix: rotation of
// -90.00 degrees" among the lines under its stream line), normalised to 0, 90,
// 180 or 270; 0 when there is none or it is no quarter turn.
int rotation(const QString &text);
// Frame size, sample aspect ratio and turn of the video stream.
VideoGeometry geometry(const QString &text);
// The colour description in the parentheses after the video stream's pixel
// format: range, then "matrix/primaries/transfer" (or one name for all three).
// Only plain names (letters, digits, dashes) are taken.
ColourTags colourTags(const QString &text);

// The file's "creation_time" among its own metadata (before the first
// stream), with its fraction of a second; invalid when there is none.
QDateTime creationTime(const QString &text);

struct Result {
    bool hevc = false;
    FrameSize size;
    VideoGeometry geometry;   // set with size, for HEVC only
};
// The full-text parse of a collected probe output; for HEVC also the colour
// tags and the frame rate.
Result parse(const QString &text, FileInfo &record, RunState &state);

}

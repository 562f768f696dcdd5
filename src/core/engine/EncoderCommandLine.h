// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encoder's argument list for one conversion, and what a profile means to it.

#include "H264Level.h"
#include "VideoGeometry.h"

#include <QString>
#include <QStringList>

struct ColourTags;
struct StreamInventory;

struct ProfileSettings {
    QString tag;   // in the output name: "Pro", "HQ" or "Normal"
    QString crf;   // the value after -crf: "7", "15" or "23"
};

namespace EncoderCommandLine {

// Entry 0 of the profile list is "Pro"/7, entry 2 "Normal"/23, anything else "HQ"/15.
ProfileSettings profileSettings(const QString &profile, const QStringList &comboBoxItems);

// "1920x1080" gives "scale=1920:1080": the texts before and after the first x,
// as they are (a second x ends the height).
QString scaleText(const QString &resolution);

// How far (relative) a chosen size's aspect may stray from the picture's
// before the picture is fitted inside it with black bars instead of stretched.
inline constexpr double kLetterboxThreshold = 0.02;

// The geometry part of the "-vf" value: the picture the decoder hands over
// (already turned upright) brought to the chosen size with square pixels.
//  - square pixels, not turned, the chosen size of exactly the picture's
//    aspect: the scale text alone (scaling keeps the pixels square);
//  - aspect within kLetterboxThreshold: "scale=W:H,setsar=1";
//  - otherwise scaled to fit and centred on black:
//    "scale=w:h,pad=W:H:x:y:black,setsar=1" (letterbox or pillarbox).
// An unknown source shape or a resolution that is no valid size gives the
// scale text alone.
QString videoFilter(const VideoGeometry &source, const QString &resolution);

// Empty for SDR sources. For HLG and PQ: to linear light, BT.709 primaries, a
// tone curve that keeps the SDR range and compresses highlights, then BT.709
// 8-bit 4:2:0. Goes before the scale filter.
QString toneMapFilter(const ColourTags &colour);
// The -vf value: the filters in order, empty ones left out.
QString joinFilters(const QStringList &filters);
// Output options that carry the source's container and stream metadata over
// (creation date, place, camera, title) or, with keep false, drop all of it.
QStringList metadataArguments(bool keep);
// BT.709 tags for a tone-mapped output; nothing for SDR (the source's tags carry over).
QStringList colourTagArguments(const ColourTags &colour);

// "bwdif=mode=send_frame" for a main video whose fields are interlaced (tt,
// bb, tb, bt): one progressive frame per recorded frame, the source's own
// rate. Empty otherwise. Goes first, before any other filter.
QString deinterlaceFilter(const StreamInventory &tracks);
// What the source's streams ask of the output, put after "-acodec":
//  - beyond one video and one audio track: "-map" for the main (largest)
//    video, every audio track in source order and the titles MP4 can hold;
//  - with several audio tracks, each track's own codec ("copy" for AAC,
//    "aac" otherwise); a re-encoded track of more than two channels keeps
//    its layout ("-channel_layout:a:N 5.1");
//  - titles as mov_text; the timecode ("-timecode").
// Nothing for one video and at most one audio track.
QStringList trackArguments(const StreamInventory &tracks);
// The layout the AAC encoder gets for a track of that layout; empty for mono,
// stereo and an unknown layout (the encoder keeps those as they come).
QString aacLayoutFor(const QString &layout, int channels);

// MP4 takes AAC audio as it is; any other audio (PCM from cameras) is encoded to AAC.
QString audioCodecFor(const QString &recordAudio);

// The level an output of this size declares: from the chosen resolution
// ("WxH"; the source's upright picture when it is no size) and the source's
// frame rate (0: unknown).
const H264Level &outputLevel(const QString &resolution, const VideoGeometry &source, double frameRate);

// Every frame as recorded, once, at its own time (constant, variable rate or
// with gaps), and the picture's start kept to the source's own time base.
QStringList frameTimingArguments();

// The 28 arguments (29 with "-y" first when an existing file is to be replaced):
// the level after "-level:v", its rate cap after the quality, the frame
// timing after the pixel format, and outputOptions inserted just before the output path.
QStringList conversionArguments(const QString &sourcePath, const QString &videoFilter, const QString &crf,
                                const H264Level &level, const QString &recordAudio, const QString &outputPath,
                                bool replace, const QStringList &outputOptions = {});

}

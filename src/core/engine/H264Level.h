// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The H.264 level an output declares, chosen from its frame size and frame
// rate, and the rate limits the encoder is held to so that the stream keeps
// what it declares.

#include <QString>
#include <QStringList>

struct H264Level {
    QString name;                  // "4.1", as -level:v takes it
    int idc = 0;                   // level_idc as the stream stores it: 41
    qint64 maxMacroblocksPerSecond = 0;
    qint64 maxFrameMacroblocks = 0;
    qint64 maxBitRateKbps = 0;     // High profile: 1.25 x the Main profile's MaxBR
    qint64 maxCpbKbits = 0;        // High profile: 1.25 x the Main profile's MaxCPB

    // The encoder's VBV: the peak rate plus the buffer is what any one second
    // of the stream can hold, and that stays within the level's rate (x264
    // starts its buffer nearly full and overshoots its peak rate by a few per
    // cent, so the level's own peak and buffer gave seconds far above it).
    qint64 vbvMaxRateKbps() const { return maxBitRateKbps * 3 / 4; }
    qint64 vbvBufferKbits() const { return maxBitRateKbps / 5; }
};

namespace H264Levels {

// The rate assumed for a stream whose frame rate the probe did not print:
// the higher one of the common rates, so the level declared is never too low.
inline constexpr double kUnknownFrameRate = 60.0;

// The lowest of 4.1, 4.2, 5.1 and 5.2 that holds a frame of width x height
// at fps frames a second (1080p30 -> 4.1, 1080p60 -> 4.2, 2160p30 -> 5.1,
// 2160p60 -> 5.2); larger or faster outputs go on to 6, 6.1 and 6.2, and
// what even 6.2 cannot hold gets 6.2. fps <= 0: kUnknownFrameRate.
const H264Level &forOutput(qint64 width, qint64 height, double fps);

// The level of a stored level_idc (41 -> "4.1"); nullptr for one not in the table.
const H264Level *byIdc(int idc);

// "-level:v", the level, then the VBV options that keep the stream within it.
QStringList levelArguments(const H264Level &level);
// "-maxrate", "<kbps>k", "-bufsize", "<kbits>k".
QStringList rateCapArguments(const H264Level &level);

}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "H264Level.h"

#include <array>
#include <cmath>

namespace H264Levels {

namespace {
// From the level limits of the H.264 standard (Table A-1); rates and buffers
// are the High profile's (cpbBrVclFactor 1250 instead of 1000).
const std::array<H264Level, 7> kLevels{{
    {QStringLiteral("4.1"), 41, 245760, 8192, 62500, 78125},
    {QStringLiteral("4.2"), 42, 522240, 8704, 62500, 78125},
    {QStringLiteral("5.1"), 51, 983040, 36864, 300000, 300000},
    {QStringLiteral("5.2"), 52, 2073600, 36864, 300000, 300000},
    {QStringLiteral("6"), 60, 4177920, 139264, 300000, 300000},
    {QStringLiteral("6.1"), 61, 8355840, 139264, 600000, 600000},
    {QStringLiteral("6.2"), 62, 16711680, 139264, 1000000, 1000000},
}};

// Rounds up, since a partly filled macroblock still counts as a whole one: 1920 gives 120 and 1080
// gives 68 (67.5 rounded up). Zero and negative sizes count as one pixel, so the result is at
// least 1.
qint64 macroblocks(qint64 pixels)
{
    return (std::max<qint64>(pixels, 1) + 15) / 16;
}
}

// The first level that fits wins, so kLevels must stay in ascending order. 1920x1080 is 120 x 68 =
// 8160 macroblocks; at 30 fps that is 244800 a second, within 4.1, and at 60 fps 489600, which
// needs 4.2.
const H264Level &forOutput(qint64 width, qint64 height, double fps)
{
    const qint64 mbWide = macroblocks(width);
    const qint64 mbHigh = macroblocks(height);
    const qint64 frame = mbWide * mbHigh;
    const double rate = fps > 0 ? fps : kUnknownFrameRate;
    for (const H264Level &level : kLevels) {
        // A frame may be no wider or higher than sqrt(8 * MaxFS) macroblocks.
        const qint64 side = 8 * level.maxFrameMacroblocks;
        // The sides are compared squared, which avoids a root. The tiny tolerance keeps a rate
        // exactly on the limit from failing through rounding: 4096x2048 at 30 fps is exactly the
        // 983040 of 5.1.
        if (frame <= level.maxFrameMacroblocks && mbWide * mbWide <= side && mbHigh * mbHigh <= side
            && double(frame) * rate <= double(level.maxMacroblocksPerSecond) * (1.0 + 1e-9))
            return level;
    }
    return kLevels.back();
}

// The pointer leads into the static table: it stays valid and must not be deleted.
const H264Level *byIdc(int idc)
{
    for (const H264Level &level : kLevels)
        if (level.idc == idc)
            return &level;
    return nullptr;
}

QStringList levelArguments(const H264Level &level)
{
    return {QStringLiteral("-level:v"), level.name};
}

QStringList rateCapArguments(const H264Level &level)
{
    // For 4.1 this gives 46875k and 12500k, together 59375 of the 62500 allowed.
    return {QStringLiteral("-maxrate"), QStringLiteral("%1k").arg(level.vbvMaxRateKbps()),
            QStringLiteral("-bufsize"), QStringLiteral("%1k").arg(level.vbvBufferKbits())};
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "VideoGeometry.h"

#include <algorithm>
#include <cmath>

// Computes the size and aspect a picture is shown at from its coded frame, pixel shape and turn.
// The landscape size is worked out and rounded first, and the display size swaps its sides when
// the picture lies on its side. The aspect is taken from the unrounded values.
qint64 roundToEven(double value)
{
    return std::max<qint64>(2, qint64(std::llround(value / 2.0)) * 2);
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QSize VideoGeometry::landscapeDisplaySize() const
{
    if (!known())
        return {};
    // A 1440x1080 frame with 4:3 pixels becomes 1440 * 4 / 3 = 1920 wide. The height is not
    // scaled.
    const double width = double(frameWidth) * double(sarNum) / double(sarDen);
    // The cap of 1048576 keeps the 64-bit results within int.
    return QSize(int(std::min<qint64>(roundToEven(width), 1 << 20)),
                 int(std::min<qint64>(roundToEven(double(frameHeight)), 1 << 20)));
}

QSize VideoGeometry::displaySize() const
{
    const QSize s = landscapeDisplaySize();
    return onSide() ? s.transposed() : s;
}

double VideoGeometry::displayAspect() const
{
    if (!known())
        return 0.0;
    const double aspect = double(frameWidth) * double(sarNum) / (double(frameHeight) * double(sarDen));
    return onSide() ? 1.0 / aspect : aspect;
}

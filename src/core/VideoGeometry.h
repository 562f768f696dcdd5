// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shape of a source's picture as the probe found it, and the size it is
// shown at: the coded frame stretched by its sample aspect ratio, then turned
// by the stream's display matrix.

#include <QSize>
#include <QString>

struct VideoGeometry {
    qint64 frameWidth = 0;   // coded frame, as the stream line prints it
    qint64 frameHeight = 0;
    qint64 sarNum = 1;       // sample (pixel) aspect ratio; 1:1 when the stream names none
    qint64 sarDen = 1;
    int rotation = 0;        // display matrix turn, normalised to 0, 90, 180 or 270

    bool known() const { return frameWidth > 0 && frameHeight > 0; }
    bool squarePixels() const { return sarNum == sarDen; }
    // 90 and 270 show the frame on its side: width and height swap.
    bool onSide() const { return rotation == 90 || rotation == 270; }

    // Width scaled by the sample aspect ratio, both rounded to even numbers,
    // before the turn.
    QSize landscapeDisplaySize() const;
    // What a player shows and what the encoder's filters receive after the
    // decoder has turned the picture upright.
    QSize displaySize() const;
    // The upright picture's width / height, exact (not rounded to even).
    double displayAspect() const;
};

// Nearest even number, at least 2.
qint64 roundToEven(double value);

// "WxH" for a size.
QString sizeText(const QSize &size);

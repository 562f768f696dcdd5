// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile and level an MP4 file's H.264 track declares, read from its
// decoder configuration (the avcC box of the sample description): what a
// player looks at to decide whether it can play the file.

#include <QByteArray>
#include <QString>
#include <optional>

namespace Mp4AvcConfig {

struct Declared {
    int profileIdc = 0; // 100: High
    int levelIdc = 0;   // 41: level 4.1
};

// The first H.264 track's; nothing when the file cannot be read, is no MP4 or
// holds no H.264 track.
std::optional<Declared> read(const QString &path);
// The same from the payload of a moov box.
std::optional<Declared> fromMovie(const QByteArray &moov);
// "4.1" for 41, "6" for 60.
QString levelName(int levelIdc);

}

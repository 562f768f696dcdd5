// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Output file names: source name, profile tag and resolution, always ".mp4",
// and the partial name the encoder writes to until the conversion is complete.

#include <QString>

namespace OutputNaming {

// Output folder, "/", and the source's file name without its extension
// (everything from the last "." of the name on; a name without "." stays whole).
QString basePath(const QString &outputFolder, const QString &sourcePath);

// A file name holds at most this many bytes (UTF-8) on Linux file systems.
constexpr qsizetype kNameMax = 255;

// base_Tag_WxH.mp4
// Both choices shorten the base's file name, at whole characters, so that the
// name and its partial name (".partial.mp4") each fit in kNameMax bytes; a
// name that fits stays as it is.
QString firstChoice(const QString &base, const QString &tag, const QString &resolution);
// base_Tag(n)_WxH.mp4
QString numberedChoice(const QString &base, const QString &tag, qint32 n, const QString &resolution);

// Anything at the path (a file or a folder) takes the name.
bool isTaken(const QString &path);

// The first choice if free, else the numbered choice with the lowest free n,
// counting from 1 every time so that gaps are filled first.
QString firstFreeDuplicate(const QString &base, const QString &tag, const QString &resolution);

// Where the encoder writes while it works: "clip_Pro_1920x1080.mp4" becomes
// "clip_Pro_1920x1080.partial.mp4". Same folder, still ".mp4" so the encoder
// picks the MP4 container, and plainly not a finished file.
QString partialPathFor(const QString &finalPath);
// True for a name made by partialPathFor.
bool isPartialPath(const QString &path);

// The base with its file name shortened, at whole characters (never inside a
// UTF-8 sequence or between a letter and its accent), so that it leaves room
// for reservedBytes more bytes in one file name; unchanged when it fits.
QString fitBase(const QString &base, qsizetype reservedBytes);

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is looked at before a file is handed to the encoder: the path the
// encoder gets, and whether the path names something it can read at all.

#include <QString>

namespace SourceFileCheck {

// The absolute, cleaned form of a source path. ffmpeg reads "file:x.MP4" or
// "pipe:..." as a protocol, so a relative path must never reach it as given.
QString absoluteSource(const QString &path);

// Empty when path is a readable regular file (or a link to one); otherwise the
// reason, as a short localized text ("no such file", "is a pipe ...", "empty file").
// A pipe or device is refused before any probe opens it: reading one can block
// for ever.
QString problem(const QString &path);

}

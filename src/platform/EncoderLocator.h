// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the encoder lives. The first of these that is given wins:
//   1. the setting "encoder/path",
//   2. the environment variable REELVANE_FFMPEG,
//   3. resources/ffmpeg next to the executable, if it is there (the build tree
//      keeps such a link so that it runs uninstalled),
//   4. "ffmpeg" on PATH (the installed package relies on the system ffmpeg).
// When none is found the bare name "ffmpeg" comes back, so that the
// encoder-missing message names what was looked for.

#include <QString>

namespace EncoderLocator {
QString resourcesFolder();
QString encoderPath();
// The same lookup with another folder in place of resources/ (for tests).
QString encoderPathBeside(const QString &besideFolder);
}

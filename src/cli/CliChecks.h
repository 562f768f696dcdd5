// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is checked before the encoder is asked anything: that each given file
// is a readable file, and that the output folder can take the converted files.

#include <QString>
#include <functional>

struct VolumeQueryResult;

namespace CliChecks {

// Empty when the path names a readable regular file that is not still being
// copied in; otherwise why it is refused (a pipe or a device is refused here:
// the encoder could wait on it for ever).
QString fileProblem(const QString &path);

// Empty when the folder exists, is a folder, can be written to, and lies on a
// fixed, non-FAT volume, as the window's folder choice demands; otherwise the message.
QString outputFolderProblem(const QString &folder,
                            const std::function<VolumeQueryResult(const QString &)> &volumeQuery);

}

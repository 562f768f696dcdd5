// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free space of the file system that holds a folder, as an unprivileged user may use it.

#include <QString>

namespace FreeSpace {
// Bytes available, or -1 when the folder cannot be asked (gone, no permission).
qint64 bytesAvailable(const QString &folder);
}

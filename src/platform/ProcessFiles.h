// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What /proc tells about the files a child process has open.

#include <QString>

namespace ProcessFiles {

// How far the process `pid` has read into the file at `path` (the offset of
// its open descriptor of that file); -1 when it has none open or it cannot be
// seen. procRoot: "/proc", or a tree of the same shape in tests.
qint64 readOffset(qint64 pid, const QString &path, const QString &procRoot = QStringLiteral("/proc"));

}

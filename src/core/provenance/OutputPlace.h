// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a path names an output that may be taken at all: a regular file
// reached without a symbolic link (its canonical path is the path itself) and,
// when a folder is given, inside that folder once both are resolved.
// "OUT/../../etc/passwd" and a link to /etc/passwd are neither.

#include <QString>

namespace OutputPlace {

// The canonical form of path; empty when nothing is there.
QString canonical(const QString &path);
// path is a regular file, named canonically, inside folder (empty: anywhere).
bool isOutputFile(const QString &path, const QString &folder);

}

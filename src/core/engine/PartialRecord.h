// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The partial files this user's runs made, so that only those are ever taken
// for stale: a file of the user's that happens to be named like a partial
// ("Trip_HQ_1920x1080.partial.mp4") is not in it and is never emptied or
// deleted. One line per partial in $XDG_STATE_HOME/reelvane/partials: device,
// inode and the percent-encoded path; a line counts only while that path still
// names that very file. Every change holds an flock(2) on the record.

#include <QString>

namespace PartialRecord {

// The record's path (its folder is created when a partial is added).
QString filePath();
// Notes the file open at fd, found at path, as a partial of ours; false when
// the record could not be written.
bool add(const QString &path, int fd);
// True when the file open at fd is one of ours, still under the name it was
// noted with.
bool contains(const QString &path, int fd);
// Drops path's line (the file got its final name or was deleted); lines whose
// path no longer names their file go at the same time.
void forget(const QString &path);

}

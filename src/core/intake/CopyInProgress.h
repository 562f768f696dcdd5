// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a source file is still being copied in (a file manager, cp, rsync,
// a card reader's helper). Such a file is complete only in its first part, and
// the probe would call a good recording cut off or damaged.
//
// Two signs, both cheap:
// - its size or modification time changes over a short look (kLookMilliseconds),
//   made only when its last change is less than kQuietSeconds old;
// - a process holds it open for writing. /proc/PID/fd of every process that can
//   be read is matched by device and inode, and /proc/PID/fdinfo tells the
//   open mode. (A read lease, F_SETLEASE, would see writers of every user, but
//   only the file's owner may take one, FUSE and network file systems refuse it,
//   and a writer opening meanwhile would signal us.) Writers of other users are
//   not seen; the look still sees their copy moving. The scan is made only for
//   files changed in the last kHeldScanSeconds: an older file is no copy in progress.

#include <QString>

#include <sys/types.h>

namespace CopyInProgress {

constexpr int kQuietSeconds = 1;
constexpr int kLookMilliseconds = 300;
constexpr int kHeldScanSeconds = 600;

struct Look {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // ctime: also moved by a copier that sets the times at the end
};

Look look(const QString &path);
bool operator==(const Look &a, const Look &b);
inline bool operator!=(const Look &a, const Look &b) { return !(a == b); }

// The file's last change lies less than `seconds` before now (or in the future:
// a card's clock, a remote file system).
bool changedWithin(const Look &look, int seconds);

// Some process we may inspect holds the file open for writing.
bool heldForWriting(const Look &look, const QString &procRoot = QStringLiteral("/proc"));

// At once, without the look: whether the file is held for writing, and
// whether it changed so recently that a look must tell (the window looks
// without blocking, then asks changedDuringLook).
struct FirstLook {
    Look look;
    bool held = false;
    bool needsLook = false;
};
FirstLook firstLook(const QString &path, const QString &procRoot = QStringLiteral("/proc"));
bool changedDuringLook(const QString &path, const Look &before, const QString &procRoot = QStringLiteral("/proc"));

// Blocks for up to kLookMilliseconds, and only for a file changed a moment
// ago: held for writing, or changed while looked at. The command line uses this.
bool stillBeingWritten(const QString &path, const QString &procRoot = QStringLiteral("/proc"));

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Output names that stay safe when several runs (windows, reelvane-cli, or two
// engines in one process) write into the same folder.
//
// A partial file belongs to the run that holds an exclusive flock(2) on it. The
// lock is taken on our own open file description before the encoder starts and
// held until the file has its final name or is deleted; the encoder opens the
// same path with O_TRUNC, which keeps the inode and so the lock. A partial whose
// lock nobody holds is stale (its run is gone) and may be removed; a locked one
// is never touched. The final name is taken with a rename that refuses to
// replace, so a name another run took meanwhile is never overwritten.

#include <QString>
#include <functional>

class PartialClaim {
public:
    PartialClaim() = default;
    ~PartialClaim();
    PartialClaim(PartialClaim &&other) noexcept;
    PartialClaim &operator=(PartialClaim &&other) noexcept;
    PartialClaim(const PartialClaim &) = delete;
    PartialClaim &operator=(const PartialClaim &) = delete;

    // Creates the file at path (or takes over a stale one, emptied) and locks it
    // without waiting. Busy when another open file holds the lock or something
    // we cannot open has the name (a folder, a link, another user's file);
    // unavailable when no file can be made there (the folder is gone or not
    // writable, the name too long).
    static PartialClaim take(const QString &path);

    bool isHeld() const { return m_fd >= 0; }
    bool isBusy() const { return m_busy; }
    const QString &path() const { return m_path; }
    // True while the path still names the locked file.
    bool namesClaimedFile() const;

    // Deletes the file if the path still names it (never a file another run put
    // there after ours went); the lock stays until release().
    void removeFile();
    // Notes on the claimed file which source it is converted from (an extended
    // attribute, so every machine that sees the folder can read it); where the
    // file system keeps none, nothing is noted.
    void tagSource(const QString &fingerprint);

    // The lock goes; the file stays as it is.
    void release();
    // removeFile() and release().
    void discard();

    // Gives the claimed file a final name; the lock goes with it. Without
    // replace, a taken name is never overwritten: nextName(n) for n = 1, 2, ...
    // is tried instead, skipping names that are taken or whose partial another
    // run holds. With replace, finalPath is replaced in one step. Returns the
    // name the file got, or an empty text when it could not be moved (the claim
    // is then kept, so the caller can still delete the partial; error, if given,
    // then says why).
    QString publish(const QString &finalPath, bool replace, const std::function<QString(qint32)> &nextName,
                    QString *error = nullptr);

private:
    int m_fd = -1;
    bool m_busy = false;
    bool m_wasHeld = false; // released or not: the file is no longer touched by path alone
    QString m_path;
};

namespace OutputClaim {

// Some open file, in this process or another, holds the lock on the partial at path.
bool isOwned(const QString &path);
// The fingerprint a run noted on the partial at path (tagSource); empty if none.
QString sourceOf(const QString &path);
// Deletes path when it is a regular file whose lock nobody holds; true if it went.
bool removeIfStale(const QString &path);
// Deletes the stale partials (names this program gives them) in the folder
// and its subfolders (not hidden ones, not through links); returns how many
// went. Locked ones, other files and folders stay.
int removeStaleIn(const QString &folder);
// The name of a partial this program writes: "<base>_<tag>[(n)]_<size>.partial.mp4".
bool looksLikeOurPartial(const QString &fileName);

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a source that stopped reading well during its conversion is still
// there to be read: a card pulled out (the file gone, its volume unmounted
// under the encoder, another card with a file of that name put in) or one that
// no longer answers (EIO, ENODEV, ENXIO, ENOTCONN, ESTALE) is not a damaged
// recording, and must never be salvaged or called damaged. Asked once the
// encoder has said something is wrong, before its words are judged.

#include <QString>

#include <sys/types.h>

namespace SourceLoss {

// Which file the source was when its conversion began.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};
Identity identityOf(const QString &path);

enum class Kind {
    None,        // the same file is there and reads
    Gone,        // no file at the path, or another file than at the start
    Unmounted,   // the encoder reads it from a volume that is no longer mounted
    Unreadable,  // the file or its volume answers with an error
};
struct Finding {
    Kind kind = Kind::None;
    int error = 0;   // the errno that told, where one did
    QString detail;  // for the log: what was seen
    bool lost() const { return kind != Kind::None; }
};

// path: the source; atStart: its identity when the conversion began;
// readerPid: the encoder reading it (0: none; its descriptor is then not looked
// at); procRoot: "/proc", or a tree of the same shape in tests.
Finding examine(const QString &path, const Identity &atStart, qint64 readerPid = 0,
                const QString &procRoot = QStringLiteral("/proc"));

// Errors that mean the medium is gone or failing, not that the file is damaged.
bool isMediumError(int error);

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of --files-from: one path a line, or each ended by a NUL byte
// (--null), read from a file or from standard input ("-").

#include <QString>
#include <QStringList>

namespace ListedFiles {

// The paths in the order listed. Empty entries are left out; nothing else is
// trimmed, so a name may hold blanks, a leading dash or (with NUL ends) a line end.
QStringList split(const QByteArray &bytes, bool nulSeparated);

// The list's paths; on a read error none and *error says why.
QStringList read(const QString &source, bool nulSeparated, QString *error);

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name under which a downloaded installer is saved: the server only suggests it.

#include <QByteArray>
#include <QString>
#include <QUrl>

// Used when the suggestion leaves nothing usable.
inline constexpr char kFallbackInstallerName[] = "reelvane-update";

// The last path component of suggested ('/' and '\\' both separate), without
// control characters and surrounding blanks. An empty name, ".", ".." or a hidden
// name (leading '.') becomes kFallbackInstallerName.
QString safeDownloadFileName(const QString &suggested);

// The name the server suggests: the Content-Disposition filename (filename* in
// UTF-8 first), else the last component of the address's path (decoded).
QString suggestedDownloadFileName(const QByteArray &contentDisposition, const QUrl &url);


// The n-th choice of a name for a new file: n = 0 is name itself, n >= 1 puts
// " (n)" before the extension ("report (1).pdf", "setup (2).tar.gz", "notes (3)").
// The base is shortened by whole characters so that the result fits a file
// system's 255-byte limit for a name in UTF-8.
QString numberedFileName(const QString &name, int n);

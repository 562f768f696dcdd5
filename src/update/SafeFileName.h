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

// folder joined with the safe form of suggested; the result always lies directly
// inside folder.
QString downloadDestination(const QString &folder, const QString &suggested);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ed25519 check of a downloaded installer against the configured release keys.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QFileDevice;

// A signature file is a few bytes; a larger answer is refused unread.
inline constexpr qint64 kMaxSignatureBytes = 4096;

// Where the signature of the installer at installerAddress is fetched: the whole
// address (query included, fragment dropped, since it is never sent) plus ".sig".
QUrl installerSignatureUrl(const QString &installerAddress);

// A signature file is the 64 raw signature bytes, or those bytes in base64 text.
// Returns an empty array when the body is neither.
QByteArray decodeInstallerSignature(const QByteArray &body);

// True when signature (64 raw bytes) is a valid Ed25519 signature of the file's
// whole content under one of publicKeys (32 raw bytes each). why receives the
// reason for every false answer (no key, unreadable file, bad signature).
bool verifyInstallerSignature(const QString &filePath, const QByteArray &signature,
                              const QList<QByteArray> &publicKeys, QString *why);

// The same check of a file that is already open for reading; its content is
// mapped into memory, never copied.
bool verifyInstallerSignature(QFileDevice &file, const QByteArray &signature, const QList<QByteArray> &publicKeys,
                              QString *why);

// The same check over bytes in memory.
bool verifyEd25519(const QByteArray &data, const QByteArray &signature, const QList<QByteArray> &publicKeys,
                   QString *why);

// True when the file's whole content has the SHA-256 sha256 (32 raw bytes);
// why says what differs otherwise.
bool fileHasSha256(QFileDevice &file, const QByteArray &sha256, QString *why);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update manifest "server_version.xml": the newest version and its installer.

#include <QByteArray>
#include <QString>

// The manifest's path on the update server; its Ed25519 signature is beside it,
// at the same path with ".sig" appended.
inline constexpr char kManifestPath[] = "/xmlcontainer/customer/data/reelvane/linux/server_version.xml";
// A manifest is a few hundred bytes; anything above this is refused unread.
inline constexpr qint64 kMaxManifestBytes = 64 * 1024;

struct UpdateManifest {
    QString name;            // text of the root's "name" child: the product the release is of
    QString version;         // text of the root's "version" child, untrimmed
    QString installerUrl;    // text of "setupFile"/"url", untrimmed
    QString installerSha256; // text of "setupFile"/"sha256": the installer's SHA-256 in hex
};

// Reads the manifest. The root's name is not examined; of repeated elements the
// last one wins; white space and CDATA are kept. A document type declaration or
// an entity reference is refused (no entity is ever expanded), as is a document
// above kMaxManifestBytes. On failure returns false and error says why; *out then
// holds what was read before the failure and must not be used.
bool readUpdateManifest(const QByteArray &xml, UpdateManifest *out, QString *error);

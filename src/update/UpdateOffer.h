// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a signed update manifest offers: a newer release of this product and
// the installer that is that release, named by its SHA-256.

#include <QByteArray>
#include <QList>
#include <QString>

struct UpdateOffer {
    QString version;
    QString installerUrl;
    QByteArray installerSha256; // 32 raw bytes

    bool isValid() const { return !installerUrl.isEmpty() && installerSha256.size() == 32; }
};

// What the manifest offers to ownName at ownVersion, read from its text alone:
// invalid when the document is unreadable, names another product, offers no
// newer version, names no installer, an address that is not HTTPS or no
// well-formed SHA-256. The reason for an invalid answer is logged.
UpdateOffer offerInManifest(const QByteArray &manifestXml, const QString &ownName, const QString &ownVersion);

// The same, after the manifest's signature (its ".sig" file's body: 64 raw
// bytes or their base64) has been checked against publicKeys. The signature
// covers the whole document, so the product, the version and the installer's
// hash cannot be changed, and no installer signed for an older release can be
// offered as a newer one. Invalid without a key, without a signature, or with
// one that does not verify.
UpdateOffer signedOffer(const QByteArray &manifestXml, const QByteArray &signatureBody,
                        const QList<QByteArray> &publicKeys, const QString &ownName, const QString &ownVersion);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A throw-away Ed25519 key pair made with the openssl command line, for tests of
// signed downloads. The private key lives only in the given folder.

#include <QByteArray>
#include <QString>

class Ed25519TestKey {
public:
    // Makes a new key in folder; isValid() is false (and error() says why) on failure.
    explicit Ed25519TestKey(const QString &folder);

    bool isValid() const { return m_publicKey.size() == 32; }
    QString error() const { return m_error; }
    // The 32 raw public-key bytes.
    QByteArray publicKey() const { return m_publicKey; }
    // The 64 raw signature bytes of data (empty on failure).
    QByteArray sign(const QByteArray &data) const;

private:
    QString m_folder;
    QString m_pemPath;
    QByteArray m_publicKey;
    QString m_error;
};

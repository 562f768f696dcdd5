// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the update check asks, whether it asks at all, and which keys sign installers.
//
// QSettings keys (group "update") and the environment variables that override them:
//   update/checkEnabled  REELVANE_UPDATE_CHECK        true/false, 1/0, on/off (default true)
//   update/server        REELVANE_UPDATE_SERVER       base address, e.g. https://updates.example.org
//                                                     (default empty: no check)
//   update/publicKeys    REELVANE_UPDATE_PUBLIC_KEYS  Ed25519 public keys, each the 32 raw bytes
//                                                     in base64; the variable separates them by
//                                                     commas or white space (default: none, so no
//                                                     installer can be verified or opened)
//   update/maxInstallerSize  REELVANE_UPDATE_MAX_INSTALLER_SIZE
//                                                     the largest installer that is downloaded, in
//                                                     bytes or with a K, M or G suffix (binary
//                                                     multiples); default 2G

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QSettings;

// "1048576", "512K", "700M", "2G" (binary multiples, case ignored, an optional
// "iB"/"B" after the letter); 0 for anything else, including values of 0 or less.
qint64 parseByteSize(const QString &text);

struct UpdateSettings {
    bool checkEnabled = true;
    QString server;
    QList<QByteArray> publicKeys; // raw 32-byte keys; malformed entries are dropped when loading
    qint64 maxInstallerBytes = kDefaultMaxInstallerBytes;

    static constexpr qint64 kDefaultMaxInstallerBytes = qint64(2) << 30;

    // The application's settings, then the environment.
    static UpdateSettings load();
    static UpdateSettings load(QSettings &settings);

    // server + the manifest path, percent-escaped (UTF-8); invalid when no server is set.
    QUrl manifestUrl() const;
};

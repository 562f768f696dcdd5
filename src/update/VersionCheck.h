// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version check at start-up: fetches the manifest on a thread of its own,
// compares versions and hands the installer's address to the user-interface
// thread when a newer version is offered. Nothing of it is ever shown; every
// failure is a debug line.

#include "UpdateOffer.h"
#include "UpdateSettings.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QThread;

// Lives on the check thread: one fetch, one answer, then finished().
class VersionCheck : public QObject {
    Q_OBJECT
public:
    // The manifest at manifestUrl must be signed by one of publicKeys and name ownName.
    VersionCheck(const QUrl &manifestUrl, QList<QByteArray> publicKeys, const QString &ownName,
                 const QString &ownVersion, QObject *parent = nullptr);

    // Starts the fetch; the outcome arrives as updateOffered (maybe) and then finished.
    void checkVintrelVersion();

signals:
    void updateOffered(const UpdateOffer &offer);
    void finished();

private:
    QUrl m_manifestUrl;
    QList<QByteArray> m_publicKeys;
    QString m_ownName;
    QString m_ownVersion;
    QNetworkAccessManager *m_network = nullptr;
};

// Lives on the user-interface thread and owns the check thread.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    // offer runs on the user-interface thread with a verified offer.
    UpdateCheck(UpdateSettings settings, QString ownVersion, std::function<void(const UpdateOffer &)> offer,
                QObject *parent = nullptr);
    // Ends a check still running (its fetch is abandoned) before returning.
    ~UpdateCheck() override;

    // Starts the thread and returns at once; does nothing when the check is
    // switched off or no server is configured.
    void checkVintrelVersionThread();
    bool isRunning() const;

    const UpdateSettings &settings() const { return m_settings; }

signals:
    // The check thread has ended (after any offer was handed over).
    void threadEnded();

private:
    UpdateSettings m_settings;
    QString m_ownVersion;
    std::function<void(const UpdateOffer &)> m_offer;
    QThread *m_thread = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version check at start-up: fetches the manifest on a thread of its own,
// compares versions and hands the installer's address to the user-interface
// thread when a newer version is offered. Nothing of it is ever shown; every
// failure is a debug line.

#include "UpdateSettings.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QThread;

// What the manifest offers to a program of ownVersion: the installer's address
// text, or empty (no newer version, no installer named, an unreadable document,
// an address that is not HTTPS). The reason for an empty answer is logged.
QString installerToOffer(const QByteArray &manifestXml, const QString &ownVersion);

// Lives on the check thread: one fetch, one answer, then finished().
class VersionCheck : public QObject {
    Q_OBJECT
public:
    VersionCheck(const QUrl &manifestUrl, const QString &ownVersion, QObject *parent = nullptr);

    // Starts the fetch; the outcome arrives as updateOffered (maybe) and then finished.
    void checkVintrelVersion();

signals:
    void updateOffered(const QString &installerUrl);
    void finished();

private:
    QUrl m_manifestUrl;
    QString m_ownVersion;
    QNetworkAccessManager *m_network = nullptr;
};

// Lives on the user-interface thread and owns the check thread.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    // offer runs on the user-interface thread with the installer's address.
    UpdateCheck(UpdateSettings settings, QString ownVersion, std::function<void(const QString &)> offer,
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
    std::function<void(const QString &)> m_offer;
    QThread *m_thread = nullptr;
};

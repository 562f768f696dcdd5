// SPDX-License-Identifier: GPL-3.0-or-later
#include "VersionCheck.h"

#include "UpdateLog.h"
#include "UpdateManifest.h"
#include "UpdateNetwork.h"
#include "VersionCompare.h"

#include <QNetworkAccessManager>
#include <QThread>

namespace {
constexpr int kManifestStallTimeoutMs = 30000;
}

QString installerToOffer(const QByteArray &manifestXml, const QString &ownVersion)
{
    UpdateManifest manifest;
    QString error;
    // An unreadable document yields neither a version nor an installer.
    if (!readUpdateManifest(manifestXml, &manifest, &error)) {
        qCInfo(lcUpdate) << "update manifest:" << error;
        manifest = UpdateManifest();
    }
    QString undecided;
    const bool newer = isUpdateAvailable(ownVersion, manifest.version, &undecided);
    if (!undecided.isEmpty()) {
        qCInfo(lcUpdate) << "version comparison ended without an answer:" << undecided;
        return QString();
    }
    if (!newer) {
        qCDebug(lcUpdate) << "no newer version: own" << ownVersion << "server" << manifest.version;
        return QString();
    }
    if (manifest.installerUrl.isEmpty()) {
        qCInfo(lcUpdate) << "manifest offers version" << manifest.version << "but names no installer";
        return QString();
    }
    QString why;
    if (!isAllowedUpdateUrl(QUrl(manifest.installerUrl, QUrl::TolerantMode), &why)) {
        qCInfo(lcUpdate) << "installer address refused:" << why;
        return QString();
    }
    return manifest.installerUrl;
}

VersionCheck::VersionCheck(const QUrl &manifestUrl, const QString &ownVersion, QObject *parent)
    : QObject(parent), m_manifestUrl(manifestUrl), m_ownVersion(ownVersion)
{
}

void VersionCheck::checkVintrelVersion()
{
    // Created here so that it belongs to the check thread.
    m_network = new QNetworkAccessManager(this);
    qCDebug(lcUpdate) << "fetching" << m_manifestUrl.toDisplayString();
    auto *fetch = new SmallFetch(m_network, m_manifestUrl, kMaxManifestBytes, kManifestStallTimeoutMs, this);
    connect(fetch, &SmallFetch::done, this, [this, fetch](bool ok, const QByteArray &body, const QString &error) {
        fetch->deleteLater();
        // Without a document there is neither a version nor an installer: no offer.
        const QString installer = ok ? installerToOffer(body, m_ownVersion) : QString();
        if (!ok)
            qCInfo(lcUpdate) << "update manifest" << m_manifestUrl.toDisplayString() << ":" << error;
        if (!installer.isEmpty()) {
            qCInfo(lcUpdate) << "newer version offered, installer" << installer;
            emit updateOffered(installer);
        }
        emit finished();
    });
}

UpdateCheck::UpdateCheck(UpdateSettings settings, QString ownVersion, std::function<void(const QString &)> offer,
                         QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_ownVersion(std::move(ownVersion)), m_offer(std::move(offer))
{
}

UpdateCheck::~UpdateCheck()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

bool UpdateCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void UpdateCheck::checkVintrelVersionThread()
{
    if (!m_settings.checkEnabled) {
        qCDebug(lcUpdate) << "update check switched off";
        return;
    }
    const QUrl manifestUrl = m_settings.manifestUrl();
    if (!manifestUrl.isValid()) {
        qCDebug(lcUpdate) << "no update server configured";
        return;
    }
    if (isRunning()) {
        qCDebug(lcUpdate) << "update check already running";
        return;
    }
    delete m_thread;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("update check"));
    auto *check = new VersionCheck(manifestUrl, m_ownVersion);
    check->moveToThread(m_thread);
    connect(m_thread, &QThread::started, check, &VersionCheck::checkVintrelVersion);
    // Queued to this (user-interface) thread: the window is made there.
    connect(check, &VersionCheck::updateOffered, this, [this](const QString &installer) {
        if (m_offer)
            m_offer(installer);
    });
    // No operating-system rule keeps the thread alive here: it ends after the check.
    connect(check, &VersionCheck::finished, m_thread, &QThread::quit, Qt::DirectConnection);
    connect(m_thread, &QThread::finished, check, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, this, [this] {
        qCDebug(lcUpdate) << "update check thread ended";
        emit threadEnded();
    });
    m_thread->start();
}

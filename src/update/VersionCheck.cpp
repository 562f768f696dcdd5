// SPDX-License-Identifier: GPL-3.0-or-later
#include "VersionCheck.h"

#include "InstallerSignature.h"
#include "UpdateLog.h"
#include "UpdateManifest.h"
#include "UpdateNetwork.h"
#include "VersionCompare.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

namespace {
// Asks the configured server for a newer release on a separate thread and passes a verified offer
// back to the user interface. UpdateCheck starts the thread and moves a VersionCheck onto it; that
// object fetches the manifest, then its signature, and gives both to signedOffer, which has the
// document parsed only after the signature has verified. Refusals along the way are logged and
// yield a default-constructed UpdateOffer, whose isValid() is false. The results return through
// signals: updateOffered at most once per check, then finished, which ends the thread.
constexpr int kManifestStallTimeoutMs = 30000;
}

UpdateOffer offerInManifest(const QByteArray &manifestXml, const QString &ownName, const QString &ownVersion)
{
    UpdateManifest manifest;
    QString error;
    // An unreadable document yields neither a version nor an installer.
    if (!readUpdateManifest(manifestXml, &manifest, &error)) {
        qCInfo(lcUpdate) << "update manifest:" << error;
        manifest = UpdateManifest();
    }
    // The manifest left empty by a failed read normally stops at this comparison; if ownName were
    // empty too, it would still be refused further down.
    if (manifest.name.trimmed() != ownName) {
        qCInfo(lcUpdate) << "manifest is for" << manifest.name << "not for" << ownName;
        return {};
    }
    QString undecided;
    const bool newer = isUpdateAvailable(ownVersion, manifest.version, &undecided);
    // Tested before newer, because an undecided comparison also returns false and would otherwise
    // be logged as an ordinary "no newer version".
    if (!undecided.isEmpty()) {
        qCInfo(lcUpdate) << "version comparison ended without an answer:" << undecided;
        return {};
    }
    if (!newer) {
        qCDebug(lcUpdate) << "no newer version: own" << ownVersion << "server" << manifest.version;
        return {};
    }
    if (manifest.installerUrl.isEmpty()) {
        qCInfo(lcUpdate) << "manifest offers version" << manifest.version << "but names no installer";
        return {};
    }
    QString why;
    if (!isAllowedUpdateUrl(QUrl(manifest.installerUrl, QUrl::TolerantMode), &why)) {
        qCInfo(lcUpdate) << "installer address refused:" << why;
        return {};
    }
    const QByteArray hex = manifest.installerSha256.trimmed().toLatin1();
    const QByteArray sha256 = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex digits, so the length of its result proves little:
    // 63 digits and one stray letter also give 32 bytes. Encoding the bytes again and comparing
    // with the lower-cased text exposes that; upper-case digits still pass.
    if (hex.size() != 64 || sha256.size() != 32 || sha256.toHex() != hex.toLower()) {
        qCInfo(lcUpdate) << "manifest names no SHA-256 of its installer:" << manifest.installerSha256;
        return {};
    }
    return UpdateOffer{manifest.version, manifest.installerUrl, sha256};
}

UpdateOffer signedOffer(const QByteArray &manifestXml, const QByteArray &signatureBody,
                        const QList<QByteArray> &publicKeys, const QString &ownName, const QString &ownVersion)
{
    if (publicKeys.isEmpty()) {
        qCInfo(lcUpdate) << "no trusted release key is configured: no manifest can be verified";
        return {};
    }
    const QByteArray signature = decodeInstallerSignature(signatureBody);
    QString why;
    if (signature.isEmpty()) {
        qCInfo(lcUpdate) << "manifest signature of" << signatureBody.size() << "bytes is not an Ed25519 signature";
        return {};
    }
    // The signature is checked over the bytes as they were received; a manifest parsed and written
    // out again could differ in a byte and fail.
    if (!verifyEd25519(manifestXml, signature, publicKeys, &why)) {
        qCInfo(lcUpdate) << "manifest not verified:" << why;
        return {};
    }
    return offerInManifest(manifestXml, ownName, ownVersion);
}

VersionCheck::VersionCheck(const QUrl &manifestUrl, QList<QByteArray> publicKeys, const QString &ownName,
                           const QString &ownVersion, QObject *parent)
    : QObject(parent), m_manifestUrl(manifestUrl), m_publicKeys(std::move(publicKeys)), m_ownName(ownName),
      m_ownVersion(ownVersion)
{
}

void VersionCheck::checkVintrelVersion()
{
    // Created here so that it belongs to the check thread.
    m_network = new QNetworkAccessManager(this);
    qCDebug(lcUpdate) << "fetching" << m_manifestUrl.toDisplayString();
    auto *fetch = new SmallFetch(m_network, m_manifestUrl, kMaxManifestBytes, kManifestStallTimeoutMs, this);
    connect(fetch, &SmallFetch::done, this, [this, fetch](bool ok, const QByteArray &body, const QString &error) {
        // deleteLater, because this lambda runs inside fetch's own signal; a plain delete would
        // destroy the sender while it is emitting.
        fetch->deleteLater();
        // Without a document there is neither a version nor an installer: no offer.
        if (!ok) {
            qCInfo(lcUpdate) << "update manifest" << m_manifestUrl.toDisplayString() << ":" << error;
            emit finished();
            return;
        }
        // Its signature beside it: nothing of an unsigned manifest is believed.
        const QUrl signatureUrl = installerSignatureUrl(m_manifestUrl.toString());
        auto *sigFetch = new SmallFetch(m_network, signatureUrl, kMaxSignatureBytes, kManifestStallTimeoutMs, this);
        // The manifest is copied into the lambda: body is a reference that need not outlive the
        // outer signal, and the signature arrives later.
        connect(sigFetch, &SmallFetch::done, this,
                [this, sigFetch, manifest = body](bool sigOk, const QByteArray &signature, const QString &sigError) {
                    sigFetch->deleteLater();
                    if (!sigOk)
                        qCInfo(lcUpdate) << "manifest signature:" << sigError;
                    const UpdateOffer offer = sigOk ? signedOffer(manifest, signature, m_publicKeys, m_ownName, m_ownVersion)
                                                    : UpdateOffer();
                    if (offer.isValid()) {
                        qCInfo(lcUpdate) << "newer version" << offer.version << "offered, installer" << offer.installerUrl;
                        emit updateOffered(offer);
                    }
                    // Emitted with or without an offer, and last: an offer is already queued to
                    // the user-interface thread when this thread is told to quit.
                    emit finished();
                });
    });
}

UpdateCheck::UpdateCheck(UpdateSettings settings, QString ownVersion, std::function<void(const UpdateOffer &)> offer,
                         QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_ownVersion(std::move(ownVersion)), m_offer(std::move(offer))
{
}

UpdateCheck::~UpdateCheck()
{
    // Destroying a QThread that still runs aborts the program, so the destructor blocks until the
    // thread has ended.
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
    // isRunning() was false, so this is null or a thread that has ended; one check can thus follow
    // another.
    delete m_thread;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("update check"));
    // Created without a parent, because an object with a parent cannot be moved to another thread;
    // the connection to QThread::finished below deletes it.
    auto *check = new VersionCheck(manifestUrl, m_settings.publicKeys, QCoreApplication::applicationName(), m_ownVersion);
    check->moveToThread(m_thread);
    connect(m_thread, &QThread::started, check, &VersionCheck::checkVintrelVersion);
    // Queued to this (user-interface) thread: the window is made there.
    connect(check, &VersionCheck::updateOffered, this, [this](const UpdateOffer &offer) {
        if (m_offer)
            m_offer(offer);
    });
    // No operating-system rule keeps the thread alive here: it ends after the check.
    connect(check, &VersionCheck::finished, m_thread, &QThread::quit, Qt::DirectConnection);
    connect(m_thread, &QThread::finished, check, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, this, [this] {
        qCDebug(lcUpdate) << "update check thread ended";
        emit threadEnded();
    });
    // Started last, so that no signal can fire before its connection exists.
    m_thread->start();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopServices.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

// Reaches the desktop over D-Bus for three things: notifications, a lock against sleep and idle,
// and progress on the launcher entry. Method calls are asynchronous: whenAnswered brings each
// reply back on the event loop. The sleep lock is asked of logind first and of the portal when
// logind cannot give it; m_lockGeneration ties each reply to the request that is still wanted.
// Launcher updates are broadcast signals without a reply, so only m_launcherShown remembers that
// there is something to clear at destruction.
Q_LOGGING_CATEGORY(lcDesktop, "reelvane.platform.desktop")

namespace {
const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kLauncherPath = QStringLiteral("/com/reelvane/Reelvane/LauncherEntry");
const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
// Sent as one bit mask, 4 | 8 = 12; uint because the portal's Inhibit takes its flags as an
// unsigned 32-bit value.
constexpr uint kPortalSuspendAndIdle = 4 | 8;

// Runs onReply with the finished call on the event loop; the watcher goes with it.
template <typename F>
void whenAnswered(const QDBusPendingCall &call, QObject *context, F onReply)
{
    // The context is both parent and receiver: when it is destroyed the watcher goes too and
    // onReply no longer runs, so callbacks may capture this.
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, onReply](QDBusPendingCallWatcher *) {
        onReply(*watcher);
        watcher->deleteLater();
    });
}
}

DesktopServices::DesktopServices(const QString &desktopFileName, QObject *parent)
    : QObject(parent), m_desktopFileName(desktopFileName),
      m_appUri(QStringLiteral("application://%1.desktop").arg(desktopFileName))
{
}

DesktopServices::~DesktopServices()
{
    if (m_launcherShown)
        clearLauncherProgress();
    releaseLocks();
}

QDBusConnection DesktopServices::sessionBus() const
{
    return QDBusConnection::sessionBus();
}

void DesktopServices::notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_desktopFileName);
    // The integer types are part of the D-Bus signature. Id 0 replaces no earlier notification,
    // the empty list offers no actions, and -1 leaves the display time to the notification server.
    call << QStringLiteral("Reelvane") << uint(0) << QStringLiteral("reelvane") << summary << body << QStringList()
         << hints << int(-1);
    whenAnswered(bus.asyncCall(call, kCallTimeoutMs), this, [](QDBusPendingCallWatcher &w) {
        if (w.isError())
            qCDebug(lcDesktop) << "no notification shown:" << w.error().message();
    });
}

// ---- sleep ---------------------------------------------------------------------

void DesktopServices::setSleepInhibited(bool inhibited, const QString &why)
{
    // Only a change of state goes further, so a new reason given while inhibition is already on is
    // ignored.
    if (inhibited == m_wantInhibit)
        return;
    m_wantInhibit = inhibited;
    // Makes every reply still under way stale. A request sent at generation 5 is followed by a
    // release (6) and a new request (7): the late reply carries 5 and is not taken for the new
    // one.
    ++m_lockGeneration;
    if (!inhibited) {
        releaseLocks();
        return;
    }
    // Kept as a member because the portal fallback may need it later, after logind's reply.
    m_why = why;
    requestLogindLock();
}

void DesktopServices::requestLogindLock()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // logind hands its lock over as a file descriptor, so a bus that cannot pass descriptors is no
    // use here.
    if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        requestPortalLock();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Reelvane") << m_why << QStringLiteral("block");
    const quint64 generation = m_lockGeneration;
    whenAnswered(bus.asyncCall(call, kCallTimeoutMs), this, [this, generation](QDBusPendingCallWatcher &w) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = w;
        // Comes before the error check, so that a late failure does not ask the portal for a lock
        // nobody wants any more.
        if (generation != m_lockGeneration)
            return; // released meanwhile: the descriptor closes with the reply
        if (reply.isError() || !reply.value().isValid()) {
            qCDebug(lcDesktop) << "logind inhibitor unavailable:" << reply.error().message();
            requestPortalLock();
            return;
        }
        // The lock lasts as long as this descriptor stays open, hence the member.
        m_logindLock = reply.value();
        qCDebug(lcDesktop) << "sleep inhibited through logind";
        emit sleepLockChanged(true);
    });
}

void DesktopServices::requestPortalLock()
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit, QStringLiteral("Inhibit"));
    QVariantMap options;
    options.insert(QStringLiteral("reason"), m_why);
    call << QString() << kPortalSuspendAndIdle << options;
    const quint64 generation = m_lockGeneration;
    whenAnswered(bus.asyncCall(call, kCallTimeoutMs), this, [this, generation](QDBusPendingCallWatcher &w) {
        QDBusPendingReply<QDBusObjectPath> reply = w;
        // A failed call left no request to close, so the generation does not matter here. No
        // further fallback follows, and sleepLockChanged is not emitted.
        if (reply.isError()) {
            qCDebug(lcDesktop) << "portal inhibitor unavailable:" << reply.error().message();
            return;
        }
        const QString handle = reply.value().path();
        if (generation != m_lockGeneration) {
            // Released before the portal answered: end the request it made.
            sessionBus().send(QDBusMessage::createMethodCall(kPortalService, handle, kPortalRequest, QStringLiteral("Close")));
            return;
        }
        m_portalRequest = handle;
        qCDebug(lcDesktop) << "sleep inhibited through the portal";
        emit sleepLockChanged(true);
    });
}

void DesktopServices::releaseLocks()
{
    // Read before the members below are cleared. A release while a request is still unanswered
    // held nothing, so it emits no signal.
    const bool held = holdsSleepLock();
    m_logindLock = QDBusUnixFileDescriptor(); // closing the descriptor ends logind's lock
    if (!m_portalRequest.isEmpty()) {
        QDBusConnection bus = sessionBus();
        if (bus.isConnected())
            bus.send(QDBusMessage::createMethodCall(kPortalService, m_portalRequest, kPortalRequest, QStringLiteral("Close")));
        m_portalRequest.clear();
    }
    if (held)
        emit sleepLockChanged(false);
}

// ---- launcher entry ------------------------------------------------------------

void DesktopServices::setLauncherProgress(double fraction, qint64 count)
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return;
    QVariantMap properties;
    // Kept within 0 to 1: 1.2 is sent as 1.0, -0.1 as 0.0.
    properties.insert(QStringLiteral("progress"), qBound(0.0, fraction, 1.0));
    properties.insert(QStringLiteral("progress-visible"), true);
    properties.insert(QStringLiteral("count"), count);
    properties.insert(QStringLiteral("count-visible"), count > 0);
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, QStringLiteral("Update"));
    signal << m_appUri << properties;
    m_launcherShown = bus.send(signal);
}

void DesktopServices::clearLauncherProgress()
{
    // Reset before the connection test, so the flag drops even when the bus is gone.
    m_launcherShown = false;
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return;
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), 0.0);
    properties.insert(QStringLiteral("progress-visible"), false);
    // The same 64-bit type as the count in setLauncherProgress; a plain 0 would travel as a 32-bit
    // integer.
    properties.insert(QStringLiteral("count"), qint64(0));
    properties.insert(QStringLiteral("count-visible"), false);
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, QStringLiteral("Update"));
    signal << m_appUri << properties;
    bus.send(signal);
}

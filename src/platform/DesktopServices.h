// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's services for a long run, over D-Bus: a notification, a sleep
// inhibitor and the launcher entry's progress. Every one of them may be
// missing (no bus, no daemon, a minimal window manager); then the call does
// nothing. No call waits for an answer: replies arrive on the event loop.
//
// Sleep: logind's Inhibit("sleep:idle") on the system bus comes first. It
// needs no desktop, and its lock is a file descriptor, so the lock ends with
// this process even when it crashes. Where logind does not answer (a sandbox,
// no system bus), the desktop portal's Inhibit on the session bus is used.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class DesktopServices : public QObject {
    Q_OBJECT
public:
    // desktopFileName without ".desktop", as the launcher entry names the application.
    explicit DesktopServices(const QString &desktopFileName, QObject *parent = nullptr);
    ~DesktopServices() override;

    // org.freedesktop.Notifications Notify; fire and forget.
    void notify(const QString &summary, const QString &body);

    // Holds or releases the lock against idle sleep. Repeated calls with the same value do nothing.
    void setSleepInhibited(bool inhibited, const QString &why);
    bool sleepInhibited() const { return m_wantInhibit; }
    // A lock is actually held (logind descriptor or portal request).
    bool holdsSleepLock() const { return m_logindLock.isValid() || !m_portalRequest.isEmpty(); }

    // com.canonical.Unity.LauncherEntry Update: progress 0..1 and the files left.
    void setLauncherProgress(double fraction, qint64 count);
    // Progress and count hidden again.
    void clearLauncherProgress();

    // How long a call may wait for its reply before it counts as unanswered.
    static constexpr int kCallTimeoutMs = 5000;

signals:
    // For tests and logs: the lock state changed after a reply.
    void sleepLockChanged(bool held);

private:
    void requestLogindLock();
    void requestPortalLock();
    void releaseLocks();
    QDBusConnection sessionBus() const;

    QString m_desktopFileName;
    QString m_appUri;
    QString m_why;
    bool m_wantInhibit = false;
    bool m_launcherShown = false;
    quint64 m_lockGeneration = 0;    // a reply for an older request is released at once
    QDBusUnixFileDescriptor m_logindLock;
    QString m_portalRequest;          // object path of the portal's inhibit request
};

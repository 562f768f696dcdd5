// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the desktop on a private session bus and writes down what the
// application asks of it, one line per event, into the log file:
//   Notify <TAB> app <TAB> summary <TAB> body
//   Inhibit <TAB> what <TAB> who <TAB> why <TAB> mode    (logind; answers a pipe's write end)
//   InhibitReleased                                     (that descriptor was closed)
//   PortalInhibit <TAB> flags <TAB> reason
//   PortalClose
//   Update <TAB> uri <TAB> progress <TAB> progress-visible <TAB> count <TAB> count-visible
// Usage: desktop_bus_recorder LOG [--no-logind]. Prints "ready" once it owns its names.
// The application's "system bus" is pointed at the same bus for logind.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVariantMap>

#include <cstdio>
#include <unistd.h>

namespace {
QFile *logFile = nullptr;

void record(const QStringList &fields)
{
    logFile->write(fields.join(QLatin1Char('\t')).toUtf8() + '\n');
    logFile->flush();
}
}

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        record({QStringLiteral("Notify"), app, summary, body});
        return ++m_id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    uint m_id = 0;
};

class Login1Manager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        record({QStringLiteral("Inhibit"), what, who, why, mode});
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        // The caller holds the write end; when it closes it, the read end sees the end of file.
        auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [notifier, fd = fds[0]] {
            char c;
            if (::read(fd, &c, 1) > 0)
                return;
            notifier->setEnabled(false);
            ::close(fd);
            record({QStringLiteral("InhibitReleased")});
            notifier->deleteLater();
        });
        QDBusUnixFileDescriptor handed(fds[1]); // duplicates it
        ::close(fds[1]);
        return handed;
    }
};

class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public slots:
    void Close() { record({QStringLiteral("PortalClose")}); }
};

class PortalInhibit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public slots:
    QDBusObjectPath Inhibit(const QString &, uint flags, const QVariantMap &options)
    {
        record({QStringLiteral("PortalInhibit"), QString::number(flags), options.value(QStringLiteral("reason")).toString()});
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/1/t%1").arg(++m_n);
        QDBusConnection::sessionBus().registerObject(path, new PortalRequest, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }

private:
    int m_n = 0;
};

class LauncherListener : public QObject {
    Q_OBJECT
public slots:
    void update(const QString &uri, const QVariantMap &p)
    {
        record({QStringLiteral("Update"), uri, QString::number(p.value(QStringLiteral("progress")).toDouble(), 'f', 3),
                p.value(QStringLiteral("progress-visible")).toBool() ? QStringLiteral("true") : QStringLiteral("false"),
                QString::number(p.value(QStringLiteral("count")).toLongLong()),
                p.value(QStringLiteral("count-visible")).toBool() ? QStringLiteral("true") : QStringLiteral("false")});
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: desktop_bus_recorder LOG [--no-logind]\n");
        return 2;
    }
    QFile log(args.at(1));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    logFile = &log;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 2;
    }
    Notifications notifications;
    Login1Manager login1;
    PortalInhibit portal;
    LauncherListener launcher;
    bool ok = bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                 QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.Notifications"))
        && bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
        && bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
                       &launcher, SLOT(update(QString, QVariantMap)));
    if (!args.contains(QStringLiteral("--no-logind")))
        ok = ok && bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &login1, QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.login1"));
    if (!ok) {
        std::fprintf(stderr, "cannot own the names: %s\n", qPrintable(bus.lastError().message()));
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "desktop_bus_recorder.moc"

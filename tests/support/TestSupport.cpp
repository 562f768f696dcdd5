// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QTest>

#include <unistd.h>

#include "LocalizedStrings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace TestSupport {
// Gives the test programs paths, installed texts, scratch settings, shell scripts and checks on
// running processes. useScratchHome() changes this process's own environment, whereas
// cliEnvironment() builds a separate one for a child and leaves this process alone.
QString cliPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/reelvane-cli");
}

QString text(const char *key)
{
    return getLocalString(key);
}

std::function<VolumeQueryResult(const QString &)> cardsBelow(const QString &removableFolder)
{
    // The capture is a reference, so the string passed in must outlive the returned function and
    // cannot be a temporary. In exchange, a test can change the folder later and the next query
    // sees it.
    return [&removableFolder](const QString &folder) {
        VolumeQueryResult r;
        r.success = true;
        // Any path starts with an empty string, so without the first test an unset folder would
        // make every volume removable.
        r.removable = !removableFolder.isEmpty() && folder.startsWith(removableFolder);
        r.type = QStringLiteral("ext4");
        return r;
    };
}

void installTexts()
{
    static bool done = false;
    if (!done) {
        installLocalizedStrings(*QCoreApplication::instance());
        done = true;
    }
}

void useScratchHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    qunsetenv("REELVANE_INDEX");
    qunsetenv("XDG_DOCUMENTS_DIR");
}

QString writeShellScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    // The 10 is the length of the "#!/bin/sh" line with its newline; a short write counts as a
    // failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + body) != body.size() + 10)
        return QString();
    f.close();
    if (!f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return path;
}

bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        // Bit n - 1 stands for signal n: SIGTERM is 15, so its bit is 0x4000. The range check
        // keeps the shift between 0 and 63.
        return ok && signalNumber >= 1 && signalNumber <= 64 && (mask >> (signalNumber - 1)) & 1;
    }
    return false;
}

QProcessEnvironment cliEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.remove(QStringLiteral("REELVANE_INDEX"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LC_ALL takes precedence over LANG, and LANGUAGE can still pick another language, so setting
    // LANG alone would not be enough.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("REELVANE_FFMPEG"));
    return env;
}

QByteArray probeSilenceLimitMs()
{
    static const QByteArray limit = [] {
        QElapsedTimer timer;
        timer.start();
        QProcess probe;
        probe.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-i"),
                                               fixture(QStringLiteral("hevc_640x480.MP4"))});
        probe.waitForFinished(20000);
        // A run of 150 ms gives 1500, raised to 2000; 600 ms gives 6000; 3 s gives 30000, cut to
        // 20000.
        return QByteArray::number(qBound(qint64(2000), 10 * timer.elapsed(), qint64(20000)));
    }();
    return limit;
}

void compareChildPriority(int childNice, ChildProcess::IoPriority childIo, bool low)
{
    const std::optional<int> ours = ChildProcess::niceOf(::getpid());
    QVERIFY(ours);
    if (low) {
        // Nice values end at 19, so a test that itself runs at 15 expects 19 here, not 25.
        QCOMPARE(childNice, std::min(19, *ours + ChildProcess::kLowNice));
        QCOMPARE(childIo.ioClass, 2);
        QCOMPARE(childIo.level, ChildProcess::kLowIoLevel);
    } else {
        QCOMPARE(childNice, *ours);
        QCOMPARE(childIo.ioClass, ChildProcess::ioPriorityOf(::getpid()).ioClass);
    }
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
// A stop signal sent to reelvane-cli alone (as a scheduler's --timeout does)
// reaches its encoder: the encoder is started from a conversion thread that
// leaves the stop signals to the main thread, and must not inherit that mask.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace TestSupport;

namespace {
// The pids of the direct children of pid.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> found;
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile f(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &word : f.readAll().split(' '))
                if (!word.trimmed().isEmpty())
                    found.append(word.trimmed().toLongLong());
    }
    return found;
}

QByteArray statusLine(qint64 pid, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return {};
}
}

class TestCliSignals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installTexts(); }

    void termToTheProgramReachesItsEncoder()
    {
        QTemporaryDir home, out;
        QProcess p;
        p.setProcessEnvironment(cliEnvironment(home.path()));
        p.start(cliPath(), {"convert", "-o", out.path(), "-p", "Pro", "-r", "3840x2160", fixture("hevc_long.MP4")});
        QVERIFY(p.waitForStarted());
        qint64 encoder = 0;
        QTRY_VERIFY_WITH_TIMEOUT((encoder = childrenOf(p.processId()).value(0)) > 0
                                     && !QDir(out.path()).entryList({"*.partial.mp4"}, QDir::Files).isEmpty(),
                                 30000);
        // No stop signal blocked in the encoder: SIGHUP, SIGINT and SIGTERM are bits 0, 1 and 14.
        const qint64 blocked = statusLine(encoder, "SigBlk:").toLongLong(nullptr, 16);
        QCOMPARE(blocked & ((1 << (SIGHUP - 1)) | (1 << (SIGINT - 1)) | (1 << (SIGTERM - 1))), qint64(0));
        ::kill(pid_t(p.processId()), SIGTERM); // the program only, not its process group
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 143);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCliSignals)
#include "test_cli_signals.moc"

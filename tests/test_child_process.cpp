// SPDX-License-Identifier: GPL-3.0-or-later
// How every encoder process is set up.
#include "platform/ChildProcess.h"

#include <QProcess>
#include <QTest>

#include <unistd.h>

class ChildProcessTest : public QObject {
    Q_OBJECT
private slots:
    // A key typed in the terminal must never reach the encoder.
    void standardInputIsNullDevice()
    {
        // Our own standard input is a pipe here, as a terminal or a script would give.
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const int saved = ::dup(0);
        ::dup2(fds[0], 0);
        QProcess p;
        ChildProcess::prepare(p, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("readlink /proc/self/fd/0 >&2")});
        p.start();
        const bool finished = p.waitForFinished(10000);
        ::dup2(saved, 0);
        ::close(saved);
        ::close(fds[0]);
        ::close(fds[1]);
        QVERIFY(finished);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(), QStringLiteral("/dev/null"));
    }
    void argumentsReachTheProgramUnchanged()
    {
        QProcess p;
        const QString odd = QStringLiteral("a 'quoted' \"name\"; $(echo no).MP4");
        ChildProcess::prepare(p, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"$0\" >&2"), odd});
        p.start();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), odd);
    }
};

QTEST_MAIN(ChildProcessTest)
#include "test_child_process.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// How every encoder process is set up.
#include "TestSupport.h"
#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The SigBlk and SigIgn lines of a child's /proc/self/status, as the child saw them.
QString signalLinesOfAChild()
{
    QProcess p;
    ChildProcess::prepare(p, QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("exec grep -E '^Sig(Blk|Ign)' /proc/self/status >&2")});
    p.start();
    if (!p.waitForFinished(10000))
        return QStringLiteral("no answer");
    return QString::fromUtf8(p.readAllStandardError()).simplified();
}

bool taskExists(pid_t tid)
{
    return QDir(QStringLiteral("/proc/self/task/%1").arg(tid)).exists();
}

// 'Z' for a child that died and was not yet waited for, 'S' or 'R' for a live one.
char stateOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(") ");
    return close < 0 ? '?' : line.at(close + 2);
}
}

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

    // An encoder runs below the desktop's work: nice 10 more than ours and the
    // lowest best-effort I/O level; other children keep our priority.
    void lowPriorityChildRunsBelowUs_data()
    {
        QTest::addColumn<bool>("low");
        QTest::newRow("normal") << false;
        QTest::newRow("low") << true;
    }
    void lowPriorityChildRunsBelowUs()
    {
        QFETCH(bool, low);
        QProcess p;
        ChildProcess::prepare(p, QStringLiteral("sleep"), {QStringLiteral("30")},
                              low ? ChildProcess::Priority::Low : ChildProcess::Priority::Normal);
        p.start();
        QVERIFY(p.waitForStarted(10000));
        const std::optional<int> nice = ChildProcess::niceOf(p.processId());
        const ChildProcess::IoPriority io = ChildProcess::ioPriorityOf(p.processId());
        p.kill();
        p.waitForFinished(10000);
        QVERIFY(nice);
        TestSupport::compareChildPriority(*nice, io, low);
    }

    // What a thread blocks (the CLI's slot threads block the shutdown signals)
    // and what the program ignores (the CLI ignores SIGPIPE) must not reach
    // the encoder: it could then only be killed, not stopped.
    void childStartsWithEmptyMaskAndDefaultDispositions_data()
    {
        QTest::addColumn<bool>("fromWorkerThread");
        QTest::newRow("main thread") << false;
        QTest::newRow("thread that blocks SIGINT, SIGTERM, SIGHUP") << true;
    }
    void childStartsWithEmptyMaskAndDefaultDispositions()
    {
        QFETCH(bool, fromWorkerThread);
        const auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
        const auto previousInt = std::signal(SIGINT, SIG_IGN);
        QString seen;
        if (fromWorkerThread) {
            std::thread worker([&seen] {
                sigset_t set;
                sigemptyset(&set);
                for (int number : {SIGINT, SIGTERM, SIGHUP})
                    sigaddset(&set, number);
                pthread_sigmask(SIG_BLOCK, &set, nullptr);
                seen = signalLinesOfAChild();
            });
            worker.join();
        } else {
            seen = signalLinesOfAChild();
        }
        std::signal(SIGPIPE, previousPipe);
        std::signal(SIGINT, previousInt);
        QCOMPARE(seen, QStringLiteral("SigBlk: 0000000000000000 SigIgn: 0000000000000000"));
    }

    // The child of a worker thread lives on when that thread ends (the
    // kernel's parent-death signal is bound to the forking thread).
    void childOutlivesTheThreadThatStartedIt()
    {
        QProcess *child = nullptr;
        pid_t tid = 0;
        std::thread worker([&child, &tid] {
            tid = pid_t(::syscall(SYS_gettid));
            child = new QProcess;
            ChildProcess::prepare(*child, QStringLiteral("sleep"), {QStringLiteral("30")});
            child->start();
            child->waitForStarted(10000);
            child->moveToThread(QCoreApplication::instance()->thread());
        });
        worker.join();
        QVERIFY(child);
        const qint64 pid = child->processId();
        QVERIFY(pid > 0);
        // The thread is gone from the kernel too, not only joined: any
        // signal its end sends has been sent.
        QTRY_VERIFY_WITH_TIMEOUT(!taskExists(tid), 10000);
        QVERIFY2(!child->waitForFinished(1000), "the child ended with its thread");
        QVERIFY(stateOf(pid) != 'Z');
        child->kill();
        child->waitForFinished(5000);
        delete child;
    }
};

QTEST_MAIN(ChildProcessTest)
#include "test_child_process.moc"

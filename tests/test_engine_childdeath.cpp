// SPDX-License-Identifier: GPL-3.0-or-later
// An encoder never outlives the application, not even when the application is
// killed outright, and not even while it is paused (suspended).

#include "EngineHarness.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using namespace TestSupport;

class TestEngineChildDeath : public QObject {
    Q_OBJECT
private slots:
    void encoderDiesWithTheApplication_data();
    void encoderDiesWithTheApplication();
};

void TestEngineChildDeath::encoderDiesWithTheApplication_data()
{
    QTest::addColumn<bool>("suspended");
    QTest::newRow("running") << false;
    QTest::newRow("paused") << true;
}

void TestEngineChildDeath::encoderDiesWithTheApplication()
{
    QFETCH(bool, suspended);
    FakeFiles files;
    qputenv("FAKE_FFMPEG_SCRIPT", files.script("keep", "keep 00:00:01.00\n").toLocal8Bit());
    QProcess parent;
    parent.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args{fakeEncoderPath()};
    if (suspended)
        args << QStringLiteral("stopped");
    parent.start(QCoreApplication::applicationDirPath() + "/encoder_parent", args);
    QVERIFY(parent.waitForStarted(5000));
    QVERIFY(QTest::qWaitFor([&] { return parent.canReadLine(); }, 5000));
    const qint64 child = parent.readLine().trimmed().toLongLong();
    QVERIFY(child > 0);
    // Whatever the outcome, no stopped orphan is left behind by the test itself.
    const auto reap = qScopeGuard([child] {
        if (processState(child) != 0)
            ::kill(pid_t(child), SIGKILL);
    });
    QTRY_COMPARE_WITH_TIMEOUT(processState(child) == 'T', suspended, 2000);
    const char state = processState(child);
    QVERIFY2(state != 0 && state != 'Z', "the encoder must still be there before the application dies");

    ::kill(pid_t(parent.processId()), SIGKILL);
    QVERIFY(parent.waitForFinished(5000));
    QVERIFY2(waitGone(child, 5000), "the encoder outlived the application");
}

QTEST_GUILESS_MAIN(TestEngineChildDeath)
#include "test_engine_childdeath.moc"

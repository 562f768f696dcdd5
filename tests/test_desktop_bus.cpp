// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop services of a run, seen from the other end of the bus: a
// recording stand-in for the notification daemon, logind and the portal
// (tests/helpers/desktop_bus_recorder) on a private session bus, which also
// serves as the "system bus" for logind (DBUS_SYSTEM_BUS_ADDRESS is pointed at it).
// And the same window without any bus at all.
//
// CTest runs the bus cases under dbus-run-session and noBusStillConverts with
// both bus addresses pointing nowhere; each case checks that it got its setting.

#include "LocalizedStrings.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "platform/DesktopServices.h"
#include "WindowRun.h"
#include "run/ConversionsSetting.h"

#include <QSettings>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace TestSupport;

namespace {
QString recorderPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/desktop_bus_recorder");
}

// The recorder's log, one event per line, fields split at tabs.
QList<QStringList> events(const QString &log)
{
    QFile f(log);
    QList<QStringList> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            out.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    return out;
}
QList<QStringList> eventsNamed(const QString &log, const QString &name)
{
    QList<QStringList> out;
    for (const QStringList &e : events(log))
        if (e.value(0) == name)
            out.append(e);
    return out;
}
// Whether the launcher's last update showed the progress ("true"/"false"), empty before any update.
QString lastLauncherVisible(const QString &log)
{
    const QList<QStringList> updates = eventsNamed(log, QStringLiteral("Update"));
    return updates.isEmpty() ? QString() : updates.last().value(3);
}
}

class TestDesktopBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void runIsReportedToTheDesktop();
    void activeWindowGetsNoNotification();
    void pauseAndStopReleaseTheSleepLock();
    void portalHoldsTheLockWithoutLogind();
    void noBusStillConverts();
    void twoAtOnceLockAndStoppedNotification();

private:
    bool startRecorder(const QStringList &options = {});
    void stopRecorder();
    // Another window takes the focus, as when the user works elsewhere.
    void lookElsewhere(WindowHarness &w);

    QTemporaryDir m_home;
    QTemporaryDir m_scratch;
    FakeFiles m_files;
    QString m_log;
    QProcess *m_recorder = nullptr;
    std::unique_ptr<QWidget> m_elsewhere;
};

void TestDesktopBus::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
    m_log = m_scratch.filePath(QStringLiteral("bus.log"));
    // logind lives on the system bus, which a test cannot reach: the recorder on
    // the private bus answers for it. Set before the first use of the system bus.
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!session.isEmpty() && !session.contains("/nonexistent"))
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", session);
}

void TestDesktopBus::cleanup()
{
    stopRecorder();
    m_elsewhere.reset();
    useRealEncoder();
}

bool TestDesktopBus::startRecorder(const QStringList &options)
{
    QFile::remove(m_log);
    m_recorder = new QProcess(this);
    m_recorder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_recorder->start(recorderPath(), QStringList{m_log} + options);
    if (!m_recorder->waitForStarted(5000))
        return false;
    return QTest::qWaitFor([this] { return m_recorder->readAllStandardOutput().contains("ready")
                                        || m_recorder->state() == QProcess::NotRunning; }, 10000)
        && m_recorder->state() == QProcess::Running;
}

void TestDesktopBus::stopRecorder()
{
    if (!m_recorder)
        return;
    m_recorder->terminate();
    m_recorder->waitForFinished(5000);
    delete m_recorder;
    m_recorder = nullptr;
}

void TestDesktopBus::lookElsewhere(WindowHarness &w)
{
    m_elsewhere = std::make_unique<QWidget>();
    m_elsewhere->show();
    m_elsewhere->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_elsewhere.get()));
    QVERIFY(!w.app.window()->isActiveWindow());
}

#define REQUIRE_PRIVATE_BUS()                                                                                       \
    do {                                                                                                            \
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");                         \
        QVERIFY(QDBusConnection::systemBus().isConnected());                                                        \
    } while (0)

void TestDesktopBus::runIsReportedToTheDesktop()
{
    REQUIRE_PRIVATE_BUS();
    QVERIFY(startRecorder());
    WindowHarness w(m_home.path());
    w.addClip(fixture("hevc_640x480.MP4"));
    w.addClip(fixture("hevc_1280x720.MP4"));
    lookElsewhere(w);
    w.prompter.push(1000); // summary

    w.convert();
    // The lock is taken while the encoders work.
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "Inhibit").size(), 1, 10000);
    QVERIFY(w.waitForRunEnd(60000));
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "InhibitReleased").size(), 1, 10000);
    // The launcher is cleared last; the bus keeps the order of what one sender sends.
    QTRY_COMPARE_WITH_TIMEOUT(lastLauncherVisible(m_log), QStringLiteral("false"), 10000);
    QCOMPARE(eventsNamed(m_log, "Notify").size(), 1);

    // The outputs are real H.264 files of the whole length.
    const ClipInfo outA = probe(w.out + "/hevc_640x480_HQ_640x480.mp4");
    QCOMPARE(outA.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QSize(outA.width, outA.height), QSize(640, 480));
    QVERIFY2(outA.duration.startsWith("00:00:02."), qPrintable(outA.duration));
    const ClipInfo outB = probe(w.out + "/hevc_1280x720_HQ_1280x720.mp4");
    QCOMPARE(outB.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QSize(outB.width, outB.height), QSize(1280, 720));

    const QStringList inhibit = eventsNamed(m_log, "Inhibit").first();
    QCOMPARE(inhibit, (QStringList{"Inhibit", "sleep:idle", "Reelvane", getLocalString("IDS_TXT_INHIBIT_REASON"), "block"}));
    const QStringList notify = eventsNamed(m_log, "Notify").first();
    QCOMPARE(notify, (QStringList{"Notify", "Reelvane", getLocalString("IDS_TXT_NOTIFY_RUN_OVER"),
                                  getLocalString("IDS_TXT_POPUP_RUN_COUNTS").arg(2).arg(0).arg(0)}));
    // The summary box says the same.
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).at(0), summaryMessage(2, 0, 0));

    // Launcher progress: shown from the start with the files left, never going back, hidden at the end.
    const QList<QStringList> updates = eventsNamed(m_log, "Update");
    QVERIFY2(updates.size() >= 3, qPrintable(QString::number(updates.size())));
    QCOMPARE(updates.first(), (QStringList{"Update", "application://reelvane.desktop", "0.000", "true", "2", "true"}));
    double last = 0.0;
    bool sawOneLeft = false;
    for (int i = 0; i + 1 < updates.size(); ++i) {
        QCOMPARE(updates.at(i).value(3), QStringLiteral("true"));
        const double progress = updates.at(i).value(2).toDouble();
        QVERIFY2(progress >= last, qPrintable(updates.at(i).join(' ')));
        last = progress;
        sawOneLeft = sawOneLeft || updates.at(i).value(4) == QLatin1String("1");
    }
    QVERIFY(sawOneLeft);
    QVERIFY(last > 0.0);
    QCOMPARE(updates.last(), (QStringList{"Update", "application://reelvane.desktop", "0.000", "false", "0", "false"}));
    // One lock for the whole run, from logind; the portal was not needed.
    QCOMPARE(eventsNamed(m_log, "Inhibit").size(), 1);
    QVERIFY(eventsNamed(m_log, "PortalInhibit").isEmpty());
}

void TestDesktopBus::activeWindowGetsNoNotification()
{
    REQUIRE_PRIVATE_BUS();
    QVERIFY(startRecorder());
    WindowHarness w(m_home.path());
    w.addClip(fixture("hevc_640x480.MP4"));
    w.app.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.app.window()));
    w.prompter.push(1000);
    w.convert();
    QVERIFY(w.waitForRunEnd(60000));
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "InhibitReleased").size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(lastLauncherVisible(m_log), QStringLiteral("false"), 10000);
    // The user sees the summary box; the desktop is not told as well.
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).at(0), summaryMessage(1, 0, 0));
    QVERIFY(eventsNamed(m_log, "Notify").isEmpty());
}

void TestDesktopBus::pauseAndStopReleaseTheSleepLock()
{
    REQUIRE_PRIVATE_BUS();
    QVERIFY(startRecorder());
    // The fake encoder keeps reporting until it is told to end, so the pause always meets it working.
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    WindowHarness w(m_home.path());
    const qint32 id = w.addRow(m_files.source("a.MP4"), "00:00:20.00");
    w.convert();
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "Inhibit").size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w.app.fileInfoArr().at(0).progress.showsBar(), 10000);

    // Every converting row paused: the lock goes; resumed: it is taken again.
    w.app.windowRun()->rowButtonClicked(0);
    QTRY_COMPARE_WITH_TIMEOUT(w.app.fileInfoArr().at(0).record.status, STATPS, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "InhibitReleased").size(), 1, 10000);
    w.app.windowRun()->rowButtonClicked(0);
    QTRY_COMPARE_WITH_TIMEOUT(w.app.fileInfoArr().at(0).record.status, STATPR, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "Inhibit").size(), 2, 10000);

    // Stop: released, launcher cleared, no notification (the user pressed Stop).
    w.prompter.push(1001);
    w.app.windowRun()->stop();
    QVERIFY(w.waitForRunEnd(20000));
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "InhibitReleased").size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(lastLauncherVisible(m_log), QStringLiteral("false"), 10000);
    QVERIFY(eventsNamed(m_log, "Notify").isEmpty());
    QCOMPARE(w.app.fileInfoArr().at(w.app.fileInfoArr().indexOfId(id)).record.status, STATWT);
}

void TestDesktopBus::portalHoldsTheLockWithoutLogind()
{
    REQUIRE_PRIVATE_BUS();
    QVERIFY(startRecorder({QStringLiteral("--no-logind")}));
    DesktopServices services(QStringLiteral("reelvane"));
    QSignalSpy lock(&services, &DesktopServices::sleepLockChanged);
    services.setSleepInhibited(true, QStringLiteral("Converting movies"));
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "PortalInhibit").size(), 1, 10000);
    QCOMPARE(eventsNamed(m_log, "PortalInhibit").first(), (QStringList{"PortalInhibit", "12", "Converting movies"}));
    QTRY_VERIFY_WITH_TIMEOUT(services.holdsSleepLock(), 5000);
    services.setSleepInhibited(false, QString());
    QVERIFY(!services.holdsSleepLock());
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "PortalClose").size(), 1, 10000);
    QCOMPARE(lock.size(), 2);
    QVERIFY(eventsNamed(m_log, "Inhibit").isEmpty());
}

void TestDesktopBus::noBusStillConverts()
{
    QVERIFY2(qgetenv("DBUS_SESSION_BUS_ADDRESS").startsWith("unix:path=/nonexistent"),
             "run with DBUS_SESSION_BUS_ADDRESS pointing nowhere");
    QVERIFY(!QDBusConnection::sessionBus().isConnected());
    QVERIFY(!QDBusConnection::systemBus().isConnected());
    WindowHarness w(m_home.path());
    w.addClip(fixture("hevc_640x480.MP4"));
    lookElsewhere(w); // the notification would be sent, and goes nowhere
    w.prompter.push(1000);
    w.convert();
    QTRY_VERIFY_WITH_TIMEOUT(w.runProgress()->isVisible(), 5000);
    QVERIFY(w.waitForRunEnd(60000));
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).at(0), summaryMessage(1, 0, 0));
    QVERIFY(!w.runProgress()->isVisible());
    const ClipInfo out = probe(w.out + "/hevc_640x480_HQ_640x480.mp4");
    QCOMPARE(out.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QSize(out.width, out.height), QSize(640, 480));
    QVERIFY2(out.duration.startsWith("00:00:02."), qPrintable(out.duration));
}

// Two at once: the sleep lock stays while one row is paused and the other
// converts, goes when both are paused; Stop's summary reaches the desktop as
// the stopped run's counts.
void TestDesktopBus::twoAtOnceLockAndStoppedNotification()
{
    REQUIRE_PRIVATE_BUS();
    QVERIFY(startRecorder());
    QSettings().setValue(QLatin1String(ConversionsSetting::kKey), 2);
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    WindowHarness w(m_home.path());
    const qint32 a = w.addRow(m_files.source("a.MP4"), "00:00:20.00");
    const qint32 b = w.addRow(m_files.source("b.MP4"), "00:00:20.00");
    const auto status = [&](qint32 id) { return w.app.fileInfoArr().at(w.app.fileInfoArr().indexOfId(id)).record.status; };
    w.convert();
    QTRY_VERIFY_WITH_TIMEOUT(status(a) == STATPR && status(b) == STATPR, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "Inhibit").size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w.app.fileInfoArr().at(0).progress.showsBar(), 10000);

    w.app.windowRun()->rowButtonClicked(w.app.fileInfoArr().indexOfId(a));
    QTRY_COMPARE_WITH_TIMEOUT(status(a), STATPS, 10000);
    QTest::qWait(500);
    QVERIFY(eventsNamed(m_log, "InhibitReleased").isEmpty()); // b still converts
    QTRY_VERIFY_WITH_TIMEOUT(w.app.fileInfoArr().at(w.app.fileInfoArr().indexOfId(b)).progress.showsBar(), 10000);
    w.app.windowRun()->rowButtonClicked(w.app.fileInfoArr().indexOfId(b));
    QTRY_COMPARE_WITH_TIMEOUT(status(b), STATPS, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "InhibitReleased").size(), 1, 10000);

    lookElsewhere(w);
    w.prompter.push(1001); // stop: OK
    w.prompter.push(1000); // summary
    QSignalSpy ended(w.app.windowRun(), &WindowRun::runEnded);
    w.app.windowRun()->stop();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    const QString stopped = getLocalString("IDS_TXT_POPUP_RUN_STOPPED").arg(0).arg(0).arg(2);
    QCOMPARE(w.prompter.asked.last().at(0), stopped);
    QTRY_COMPARE_WITH_TIMEOUT(eventsNamed(m_log, "Notify").size(), 1, 10000);
    QCOMPARE(eventsNamed(m_log, "Notify").first(),
             (QStringList{"Notify", "Reelvane", getLocalString("IDS_TXT_NOTIFY_RUN_OVER"), stopped}));
    QTRY_COMPARE_WITH_TIMEOUT(lastLauncherVisible(m_log), QStringLiteral("false"), 10000);
    QSettings().remove(QLatin1String(ConversionsSetting::kKey));
}

QTEST_MAIN(TestDesktopBus)
#include "test_desktop_bus.moc"

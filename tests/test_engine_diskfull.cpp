// A full output disk for real: a 2 MB tmpfs as the output folder (root only).

#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <unistd.h>

using namespace TestSupport;

class TestEngineDiskFull : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullDiskEndsTheRun();

private:
    QTemporaryDir m_home, m_mount;
    bool m_mounted = false;
};

void TestEngineDiskFull::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
    if (::geteuid() != 0)
        QSKIP("Needs root to mount a 2 MB tmpfs as the output folder; disk full is covered by the fake encoder");
    const int rc = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=2m", "tmpfs", m_mount.path()});
    if (rc != 0)
        QSKIP("Could not mount a tmpfs here (no permission in this container?)");
    m_mounted = true;
}

void TestEngineDiskFull::cleanupTestCase()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_mount.path()});
}

void TestEngineDiskFull::fullDiskEndsTheRun()
{
    useRealEncoder();
    EngineHarness h;
    h.outDir = m_mount.path();
    h.addClip(fixture("hevc_long.MP4"), 0); // far more than 2 MB at the best quality
    h.addClip(fixture("hevc_640x480.MP4"));
    h.prompter.push(1000); // disk full: OK
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(60000));
    QTest::qWait(300);
    QCOMPARE(h.prompter.asked.at(0), (QStringList{getLocalString("IDS_TXT_POPUP_MEMORYFULL") + "\n"
                                                      + getLocalString("IDS_TXT_DATA_NOTCONVERTED"),
                                                  getLocalString("IDS_BTN_POPUP_OK")}));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_MEMORYFULL")), 1);
    QCOMPARE(h.prompter.asked.size(), 2);
    QCOMPARE(QDir(m_mount.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList()); // partial deleted
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.status(1), STATWT); // the run ended: the next file never started
    QVERIFY(h.engine->encoderPids().isEmpty());
    QVERIFY(!h.state.isConversionRunning);
}

QTEST_GUILESS_MAIN(TestEngineDiskFull)
#include "test_engine_diskfull.moc"

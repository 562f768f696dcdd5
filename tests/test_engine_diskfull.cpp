// SPDX-License-Identifier: GPL-3.0-or-later
// A full output disk for real: tmpfs mounts as the output folder (root only),
// with the real encoder. Once the index of the file cannot be written, once
// the drive is full before the file starts, once two encoders fill it together.

#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <sys/statvfs.h>
#include <unistd.h>

using namespace TestSupport;

namespace {
qint64 freeBytes(const QString &folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// Writes a file of zeros until only `keep` bytes are free (0: until the drive is full).
void fillUntilFree(const QString &folder, qint64 keep)
{
    QFile fill(folder + QStringLiteral("/fill"));
    if (!fill.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, '\0');
    while (freeBytes(folder) > keep) {
        const qint64 step = qMin<qint64>(block.size(), freeBytes(folder) - keep);
        if (fill.write(block.constData(), step) <= 0 || !fill.flush())
            break;
    }
}

QString diskFullMessage()
{
    return getLocalString("IDS_TXT_POPUP_MEMORYFULL") + "\n" + getLocalString("IDS_TXT_DATA_NOTCONVERTED");
}
}

class TestEngineDiskFull : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void indexCannotBeWritten();
    void driveFullBeforeTheFileStarts();
    void twoEncodersFillTheDrive();

private:
    bool mount(const QString &size);
    QTemporaryDir m_home, m_mount;
    bool m_mounted = false;
};

void TestEngineDiskFull::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
    useRealEncoder();
    if (::geteuid() != 0)
        QSKIP("Needs root to mount a tmpfs as the output folder; disk full is covered by the fake encoder");
}

bool TestEngineDiskFull::mount(const QString &size)
{
    m_mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_mount.path()}) == 0;
    return m_mounted;
}

void TestEngineDiskFull::cleanup()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_mount.path()});
    m_mounted = false;
}

// The encoder writes the movie, cannot write its index at the end, yet prints
// its final line and exits with status 0: nothing may pass for converted, and
// the earlier output that Replace was to replace stays as it was.
void TestEngineDiskFull::indexCannotBeWritten()
{
    const QString finalName = QStringLiteral("hevc_640x480_HQ_640x480.mp4");
    qint64 outputSize = 0;
    {
        EngineHarness sizing; // how large this output is when there is room
        sizing.addClip(fixture("hevc_640x480.MP4"));
        sizing.prompter.push(1000);
        sizing.engine->convert();
        QVERIFY(sizing.waitForRunEnd());
        outputSize = QFileInfo(sizing.outDir + "/" + finalName).size();
        QVERIFY(outputSize > 100 * 1024);
    }
    if (!mount(QStringLiteral("5m")))
        QSKIP("Could not mount a tmpfs here (no permission in this container?)");
    const QByteArray earlier("an earlier, good output of this clip");
    {
        QFile f(m_mount.path() + "/" + finalName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // Room for the frames, not for the index that comes last.
    fillUntilFree(m_mount.path(), (outputSize - 8 * 1024) / 4096 * 4096);

    EngineHarness h;
    h.outDir = m_mount.path();
    h.addClip(fixture("hevc_640x480.MP4"));
    h.prompter.push(1003); // the name is taken: Replace
    h.prompter.push(1000); // disk full: OK
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(60000));

    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_MEMORYFULL")), 1);
    QVERIFY(h.prompter.asked.contains(QStringList{diskFullMessage(), getLocalString("IDS_BTN_POPUP_OK")}));
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.state.noOfConvertedFile, 0);
    QFile kept(m_mount.path() + "/" + finalName);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
    QCOMPARE(QDir(m_mount.path()).entryList(QDir::Files), (QStringList{"fill", finalName})); // partial deleted
    const ProgressObject &po = h.jobs.at(0).progress;
    QCOMPARE(po.statusString, STATFL);
    QCOMPARE(po.failureText, getLocalString("IDS_TXT_STATUS_FAILED_REASON").arg(getLocalString("IDS_TXT_REASON_DRIVE_FULL")));
    QVERIFY2(po.failureTooltip.contains("No space left on device"), qPrintable(po.failureTooltip));
}

// No room at all: the disk-full message comes before any encoding, in the
// window as on the command line, and the drive is left as it was.
void TestEngineDiskFull::driveFullBeforeTheFileStarts()
{
    if (!mount(QStringLiteral("1m")))
        QSKIP("Could not mount a tmpfs here (no permission in this container?)");
    fillUntilFree(m_mount.path(), 0);
    QCOMPARE(freeBytes(m_mount.path()), qint64(0));

    EngineHarness h;
    h.outDir = m_mount.path();
    h.addClip(fixture("hevc_640x480.MP4"));
    h.addClip(fixture("hevc_silent.MP4"));
    h.prompter.push(1000); // disk full: OK
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(h.prompter.asked.at(0), (QStringList{diskFullMessage(), getLocalString("IDS_BTN_POPUP_OK")}));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 0);
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.status(1), STATWT); // the run ended: the next file never started
    QCOMPARE(h.jobs.at(0).progress.failureText,
             getLocalString("IDS_TXT_STATUS_FAILED_REASON").arg(getLocalString("IDS_TXT_REASON_DRIVE_FULL")));
    QCOMPARE(QDir(m_mount.path()).entryList(QDir::Files), QStringList{"fill"});
    QVERIFY(!h.state.isConversionRunning);

    // The command line says the same, with its reason, and exits 1.
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(cliPath(), {"convert", "-o", m_mount.path(), fixture("hevc_640x480.MP4")});
    QVERIFY(cli.waitForFinished(30000));
    const QString out = QString::fromUtf8(cli.readAll());
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY2(out.contains("hevc_640x480.MP4  " + getLocalString("IDS_CLI_FAILED_DISKFULL") + " ("), qPrintable(out));
    QCOMPARE(QDir(m_mount.path()).entryList(QDir::Files), QStringList{"fill"});
}

// reelvane-cli --jobs 2: both encoders meet the full drive at about the same
// time; the answer of the first stops the run. Each file keeps its own failure,
// the file not started says why, and no partial is left.
void TestEngineDiskFull::twoEncodersFillTheDrive()
{
    // Less than one output of this clip (about 320 KiB): neither encoder can finish.
    if (!mount(QStringLiteral("192k")))
        QSKIP("Could not mount a tmpfs here (no permission in this container?)");
    QTemporaryDir clips;
    QStringList files;
    for (const char *name : {"one.MP4", "two.MP4", "three.MP4"}) {
        files << clips.filePath(name);
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), files.last()));
    }
    const QString logs = m_home.filePath(".local/state/reelvane/logs");
    QDir(logs).removeRecursively();
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_STATE_HOME"); // the logs go under the scratch home
    cli.setProcessEnvironment(env);
    cli.start(cliPath(), QStringList{"convert", "--jobs", "2", "--json", "-o", m_mount.path()} + files);
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 1);
    QStringList results;
    for (const QByteArray &line : cli.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("event").toString() != "result")
            continue;
        QString reason = o.value("reason").toString();
        const QString diskFull = getLocalString("IDS_CLI_FAILED_DISKFULL") + " (";
        // What was found is the encoder's line about the drive, not its closing words.
        if (reason.startsWith(diskFull) && reason.endsWith(')') && reason.contains("No space left on device"))
            reason = diskFull + "...)";
        results << QStringList{o.value("name").toString(), o.value("outcome").toString(), o.value("code").toString(),
                               reason}.join(" | ");
    }
    const QString failed = " | failed | drive-full | " + getLocalString("IDS_CLI_FAILED_DISKFULL") + " (...)";
    QCOMPARE(results, (QStringList{"one.MP4" + failed, "two.MP4" + failed,
                                   "three.MP4 | not-converted | stopped | " + getLocalString("IDS_CLI_NOT_CONVERTED_STOP")}));
    QCOMPARE(QDir(m_mount.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // Both encoders did meet the full drive: their logs say so.
    const QStringList written = QDir(logs).entryList(QDir::Files);
    QCOMPARE(written.size(), 2);
    for (const QString &log : written) {
        QFile f(QDir(logs).filePath(log));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readAll().contains("No space left on device"), qPrintable(log));
    }
}

QTEST_GUILESS_MAIN(TestEngineDiskFull)
#include "test_engine_diskfull.moc"

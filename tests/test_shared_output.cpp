// SPDX-License-Identifier: GPL-3.0-or-later
// Several runs writing into one output folder: partials owned by their run,
// final names taken without replacing, stale partials cleared at a run's start,
// and names shortened to fit the file system's limit.
#include "AppDelegate.h"
#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "MediaCheck.h"
#include "TestSupport.h"
#include "engine/OutputClaim.h"
#include "engine/OutputNaming.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                               QDir::Name);
}

qint64 inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

// The converted file's video and length in whole seconds, as `ffmpeg -i` reports them.
QString videoAndLength(const QString &path)
{
    const ClipInfo info = probe(path);
    return QStringLiteral("%1 %2x%3 %4").arg(info.videoCodec).arg(info.width).arg(info.height).arg(info.duration.left(8));
}



} // namespace

class TestSharedOutput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void claimSurvivesTheEncodersOwnOpen();
    void publishNeverOverwritesATakenName_data();
    void publishNeverOverwritesATakenName();
    void onlyStalePartialsAreRemoved();
    void longNamesFit_data();
    void longNamesFit();

    void twoCliRunsSameClipNameKeepBothClips();
    void twoWindowsInOneProcessAreTwoRuns();
    void restartRightAfterStopKeepsTheName();
    void cliRunStartRemovesStalePartialsOnly();
    void cliConvertsAnOverlongName();

private:
    QProcessEnvironment cliEnvironment() const;
    void useCardEncoder(QProcessEnvironment *env = nullptr) const;

    QTemporaryDir m_work;
    QString m_cardA, m_cardB; // two cards with a clip of the same name
    QString m_script;
};

void TestSharedOutput::initTestCase()
{
    installTexts();
    useScratchHome(m_work.filePath("home"));
    QVERIFY(QDir().mkpath(m_work.filePath("cardA")) && QDir().mkpath(m_work.filePath("cardB")));
    // Card A: 2 s, card B: 1 s, both 640x480 HEVC, both named C0001.MP4.
    m_cardA = m_work.filePath("cardA/C0001.MP4");
    m_cardB = m_work.filePath("cardB/C0001.MP4");
    QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), m_cardA));
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=10", "-t", "1", "-c:v", "libx265", "-preset",
                       "ultrafast", "-x265-params", "log-level=error", "-tag:v", "hvc1", m_cardB}));
    // What a finished conversion of each card holds, for the steered encoder to write.
    for (const QString &card : {m_cardA, m_cardB})
        QVERIFY(runFfmpeg({"-i", card, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "copy",
                           card + ".h264.mp4"}));
    // The steered encoder writes its card's clip into the partial, then holds
    // until "<source>.go" exists.
    m_script = writeFile(m_work.filePath("card.script"), "banner\nstatus 00:00:00.50\ncopy {in}.h264.mp4\n"
                                                         "waitfile {in}.go\nfinal\nexit 0\n");
}

void TestSharedOutput::init()
{
    useRealEncoder();
    qunsetenv("FAKE_FFMPEG_REAL");
}

QProcessEnvironment TestSharedOutput::cliEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_work.filePath("home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_work.filePath("home/config"));
    env.remove(QStringLiteral("REELVANE_FFMPEG"));
    return env;
}

void TestSharedOutput::useCardEncoder(QProcessEnvironment *env) const
{
    if (!env) {
        useFakeEncoder(m_script);
        qputenv("FAKE_FFMPEG_REAL", "/usr/bin/ffmpeg");
        return;
    }
    env->insert(QStringLiteral("REELVANE_FFMPEG"), fakeEncoderPath());
    env->insert(QStringLiteral("FAKE_FFMPEG_SCRIPT"), m_script);
    env->insert(QStringLiteral("FAKE_FFMPEG_REAL"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
}

// ---- claims and names ------------------------------------------------------------

// The encoder opens its output with O_TRUNC: same file, so the run still owns it.
void TestSharedOutput::claimSurvivesTheEncodersOwnOpen()
{
    QTemporaryDir dir;
    const QString partial = dir.filePath("clip_HQ_320x240.partial.mp4");
    PartialClaim claim = PartialClaim::take(partial);
    QVERIFY(claim.isHeld());
    const qint64 before = inode(partial);
    // Another open file description (as another run, or a second engine, has) cannot take it.
    const PartialClaim second = PartialClaim::take(partial);
    QVERIFY(!second.isHeld() && second.isBusy());
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10", "-t", "0.5", "-c:v", "libx264", "-preset",
                       "ultrafast", partial}));
    QVERIFY(QFileInfo(partial).size() > 1000);
    QCOMPARE(inode(partial), before);
    QVERIFY(claim.namesClaimedFile());
    QVERIFY(OutputClaim::isOwned(partial));
    QVERIFY(!OutputClaim::removeIfStale(partial));
    QVERIFY(QFileInfo::exists(partial));
    claim.release();
    QVERIFY(!OutputClaim::isOwned(partial));
    QVERIFY(PartialClaim::take(partial).isHeld());
}

void TestSharedOutput::publishNeverOverwritesATakenName_data()
{
    QTest::addColumn<QStringList>("taken");     // final names that exist before the rename
    QTest::addColumn<QStringList>("livePartials"); // final names whose partial another run writes
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("partialSwapped");   // the partial's name now holds another file
    QTest::addColumn<QString>("expected");      // the name the file gets; empty: not moved

    const QString first = "c_HQ_640x480.mp4", one = "c_HQ(1)_640x480.mp4", two = "c_HQ(2)_640x480.mp4";
    QTest::newRow("free") << QStringList{} << QStringList{} << false << false << first;
    QTest::newRow("taken meanwhile") << QStringList{first} << QStringList{} << false << false << one;
    QTest::newRow("taken, gap filled first") << QStringList{first, two} << QStringList{} << false << false << one;
    QTest::newRow("next one is being written") << QStringList{first} << QStringList{one} << false << false << two;
    QTest::newRow("replace") << QStringList{first} << QStringList{} << true << false << first;
    QTest::newRow("partial swapped") << QStringList{} << QStringList{} << false << true << QString();
}

void TestSharedOutput::publishNeverOverwritesATakenName()
{
    QFETCH(QStringList, taken);
    QFETCH(QStringList, livePartials);
    QFETCH(bool, replace);
    QFETCH(bool, partialSwapped);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString base = dir.filePath("c");
    const QString finalPath = OutputNaming::firstChoice(base, "HQ", "640x480");
    for (const QString &name : taken)
        writeFile(dir.filePath(name), "someone else's " + name);
    std::vector<PartialClaim> others;
    for (const QString &name : livePartials)
        others.push_back(PartialClaim::take(OutputNaming::partialPathFor(dir.filePath(name))));

    PartialClaim claim = PartialClaim::take(OutputNaming::partialPathFor(finalPath));
    QVERIFY(claim.isHeld());
    writeFile(claim.path(), "ours");
    if (partialSwapped) {
        QFile::remove(claim.path());
        writeFile(claim.path(), "another run's");
    }
    const QString got = claim.publish(finalPath, replace, [&](qint32 n) {
        return OutputNaming::numberedChoice(base, "HQ", n, "640x480");
    });
    QCOMPARE(got, expected.isEmpty() ? QString() : dir.filePath(expected));
    if (!expected.isEmpty())
        QCOMPARE(contentOf(got), QByteArray("ours"));
    for (const QString &name : taken)
        if (!(replace && name == expected))
            QCOMPARE(contentOf(dir.filePath(name)), ("someone else's " + name).toUtf8());
    if (partialSwapped) // the other file is neither renamed nor deleted
        QCOMPARE(contentOf(claim.path()), QByteArray("another run's"));
    QCOMPARE(claim.isHeld(), expected.isEmpty());
}

// What a run that was killed leaves: its partial, unlocked, with what the encoder wrote.
void leaveAsAKilledRunWould(const QString &path)
{
    PartialClaim claim = PartialClaim::take(path);
    QVERIFY(claim.isHeld());
    writeFile(path, "left by a crash");
    claim.release();
}

void TestSharedOutput::onlyStalePartialsAreRemoved()
{
    QTemporaryDir dir;
    const QString stale = dir.filePath("C0001_Pro_1920x1080.partial.mp4");
    const QString staleNumbered = dir.filePath("C0001_HQ(3)_640x480.partial.mp4");
    const QString live = dir.filePath("C0002_Normal_1280x720.partial.mp4");
    const QString users = dir.filePath("holiday.partial.mp4"); // not a name this program makes
    // The user's own files named as this program names its partials.
    const QStringList usersLikeOurs{dir.filePath("Holiday_HQ_edit.partial.mp4"),
                                    dir.filePath("Trip_HQ_1920x1080.partial.mp4")};
    const QString folder = dir.filePath("C0003_HQ_640x480.partial.mp4");
    const QString fifo = dir.filePath("C0004_HQ_640x480.partial.mp4");
    leaveAsAKilledRunWould(stale);
    leaveAsAKilledRunWould(staleNumbered);
    writeFile(users, "the user's own");
    for (const QString &path : usersLikeOurs)
        writeFile(path, "the user's own");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    PartialClaim liveClaim = PartialClaim::take(live);
    QVERIFY(liveClaim.isHeld());
    writeFile(live, "being written");

    QCOMPARE(OutputClaim::removeStaleIn(dir.path()), 2);
    QCOMPARE(filesIn(dir.path()), (QStringList{"C0002_Normal_1280x720.partial.mp4", "C0003_HQ_640x480.partial.mp4",
                                               "C0004_HQ_640x480.partial.mp4", "Holiday_HQ_edit.partial.mp4",
                                               "Trip_HQ_1920x1080.partial.mp4", "holiday.partial.mp4"}));
    QCOMPARE(contentOf(live), QByteArray("being written"));
    for (const QString &path : usersLikeOurs) {
        // Neither taken over as a partial of the same name (emptied) nor deleted.
        const PartialClaim taken = PartialClaim::take(path);
        QVERIFY(taken.isBusy() && !taken.isHeld());
        QVERIFY(!OutputClaim::removeIfStale(path));
        QCOMPARE(contentOf(path), QByteArray("the user's own"));
    }
    // A partial of ours that a user put back under its name after it went
    // (a copy: another file) is the user's.
    const QString copied = dir.filePath("C0005_HQ_640x480.partial.mp4");
    leaveAsAKilledRunWould(copied);
    QVERIFY(QFile::rename(copied, copied + ".bak") && QFile::copy(copied + ".bak", copied));
    QVERIFY(!OutputClaim::removeIfStale(copied));
    QVERIFY(QFile::remove(copied) && QFile::remove(copied + ".bak"));
    // Once its run is gone, it is stale like any other.
    liveClaim.release();
    QCOMPARE(OutputClaim::removeStaleIn(dir.path()), 1);
    QVERIFY(!QFileInfo::exists(live));
}

void TestSharedOutput::longNamesFit_data()
{
    QTest::addColumn<QString>("name");   // the source's name without its extension
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short stays whole") << "clip01" << false;
    QTest::newRow("ascii 246 bytes") << QString(246, 'a') << true;
    QTest::newRow("3-byte characters after two letters") << "ab" + QString(82, QChar(0x65E5)) << true;
    QTest::newRow("4-byte characters") << QString::fromUtf8(QByteArray("\xF0\x9F\x8E\xA5").repeated(61)) << true;
    QTest::newRow("letters with combining accents") << QString::fromUtf8(QByteArray("e\xCC\x81").repeated(82)) << true;
}

void TestSharedOutput::longNamesFit()
{
    QFETCH(QString, name);
    QFETCH(bool, shortened);
    const QString base = "/out/" + name;
    for (const qint32 n : {0, 1, 2147483647}) {
        const QString path = n == 0 ? OutputNaming::firstChoice(base, "Normal", "1920x1080")
                                    : OutputNaming::numberedChoice(base, "Normal", n, "1920x1080");
        const QString fileName = QFileInfo(OutputNaming::partialPathFor(path)).fileName();
        QVERIFY2(fileName.toUtf8().size() <= 255, qPrintable(QString::number(fileName.toUtf8().size())));
        const QString kept = QFileInfo(path).fileName().section(QStringLiteral("_Normal"), 0, 0);
        QVERIFY(name.startsWith(kept));
        QCOMPARE(kept.size() < name.size(), shortened);
        // Whole characters only: no half of a surrogate pair, no accent torn from its letter.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString roundTrip = utf8.decode(fileName.toUtf8());
        QVERIFY(!utf8.hasError() && roundTrip == fileName);
        if (kept.size() < name.size()) {
            QVERIFY(!name.at(kept.size()).isLowSurrogate());
            QVERIFY(!name.at(kept.size()).isMark());
            // And no more than needed: one more character would not fit.
            QVERIFY(fileName.toUtf8().size() > 255 - 4); // no character here takes more than 4 bytes
        }
    }
    QCOMPARE(OutputNaming::firstChoice("/Users/Shared/Out/clip01", "Pro", "1920x1080"),
             QStringLiteral("/Users/Shared/Out/clip01_Pro_1920x1080.mp4"));
}

// ---- whole runs ------------------------------------------------------------------

// Two reelvane-cli runs, one per card, into one folder: the first holds its
// partial until told, the second converts with the real encoder meanwhile.
void TestSharedOutput::twoCliRunsSameClipNameKeepBothClips()
{
    QTemporaryDir outDir;
    const QString out = outDir.path();
    QFile::remove(m_cardA + ".go");
    QProcess first;
    QProcessEnvironment firstEnv = cliEnvironment();
    useCardEncoder(&firstEnv);
    first.setProcessEnvironment(firstEnv);
    first.start(cliPath(), {"convert", "-o", out, m_cardA});
    first.closeWriteChannel();
    const QString firstPartial = out + "/C0001_HQ_640x480.partial.mp4";
    const qint64 clipA = QFileInfo(m_cardA + ".h264.mp4").size();
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(firstPartial).size() == clipA; }, 60000),
             qPrintable(QString::fromUtf8(first.readAllStandardOutput() + first.readAllStandardError())));

    QProcess second;
    second.setProcessEnvironment(cliEnvironment());
    second.start(cliPath(), {"convert", "-o", out, m_cardB});
    second.closeWriteChannel();
    QVERIFY(second.waitForFinished(120000));
    const QString secondOut = QString::fromUtf8(second.readAllStandardOutput());
    QVERIFY2(second.exitCode() == 0, qPrintable(secondOut + second.readAllStandardError()));
    QCOMPARE(QFileInfo(firstPartial).size(), clipA); // untouched by the second run

    writeFile(m_cardA + ".go", "go");
    QVERIFY(first.waitForFinished(60000));
    const QString firstOut = QString::fromUtf8(first.readAllStandardOutput());
    QVERIFY2(first.exitCode() == 0, qPrintable(firstOut + first.readAllStandardError()));

    const QString a = out + "/C0001_HQ_640x480.mp4", b = out + "/C0001_HQ(1)_640x480.mp4";
    QCOMPARE(filesIn(out), (QStringList{"C0001_HQ(1)_640x480.mp4", "C0001_HQ_640x480.mp4"}));
    // Each run reports the file that holds its own card's clip.
    QVERIFY2(firstOut.contains(getLocalString("IDS_CLI_CONVERTED").arg(a)), qPrintable(firstOut));
    QVERIFY2(secondOut.contains(getLocalString("IDS_CLI_CONVERTED").arg(b)), qPrintable(secondOut));
    QCOMPARE(videoAndLength(a), QStringLiteral("h264 640x480 00:00:02"));
    QCOMPARE(videoAndLength(b), QStringLiteral("h264 640x480 00:00:01"));
}

// Two windows in one process are two runs as well (the lock belongs to an open
// file, not to a process). Convert also clears a crashed run's partial there.
void TestSharedOutput::twoWindowsInOneProcessAreTwoRuns()
{
    useCardEncoder();
    QFile::remove(m_cardA + ".go");
    writeFile(m_cardB + ".go", "go"); // the second one does not wait
    QTemporaryDir outDir;
    const QString out = outDir.path();
    const QString stale = out + "/C0007_HQ_640x480.partial.mp4";
    leaveAsAKilledRunWould(stale);

    struct Window {
        explicit Window(const QString &home, const QString &out) : app(prompter, home)
        {
            app.awakeFromNib();
            app.window()->show();
            app.window()->findChild<QLineEdit *>("outputFolderPath")->setText(out);
            app._outputFolderPath = out;
            QObject::connect(&app.fileInfoArr(), &JobList::rowChanged, [this](int row) {
                if (app.fileInfoArr().at(row).record.status == STATCO) // the summary takes the row out
                    converted = app.fileInfoArr().at(row).record.path;
            });
        }
        void convert(const QString &source, const QString &duration, const QString &audio)
        {
            app.fileInfoArr().append(makeJobRow(app.choices(), qint32(++app.state().itemId), source,
                                                app._outputFolderPath, duration, audio, "640x480", 1));
            prompter.push(1000); // summary
            QTest::mouseClick(app.window()->findChild<QPushButton *>("btnConvertFile"), Qt::LeftButton);
        }
        ScriptedPrompter prompter;
        AppDelegate app;
        QString converted;
    };
    Window first(m_work.filePath("home"), out), second(m_work.filePath("home"), out);
    first.convert(m_cardA, "00:00:02.00", "AAC");
    QVERIFY(!QFileInfo::exists(stale));
    const QString firstPartial = out + "/C0001_HQ_640x480.partial.mp4";
    const qint64 clipA = QFileInfo(m_cardA + ".h264.mp4").size();
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(firstPartial).size() == clipA; }, 30000));
    second.convert(m_cardB, "00:00:01.00", "None"); // its start leaves the first window's live partial alone
    QVERIFY(QTest::qWaitFor([&] { return second.app.fileInfoArr().isEmpty(); }, 30000));
    QVERIFY(!second.converted.isEmpty() && first.converted.isEmpty());
    QCOMPARE(QFileInfo(firstPartial).size(), clipA);
    writeFile(m_cardA + ".go", "go");
    QVERIFY(QTest::qWaitFor([&] { return first.app.fileInfoArr().isEmpty(); }, 30000));
    // Only the summary was asked: no name question, no failure.
    QCOMPARE(first.prompter.asked.size(), 1);
    QCOMPARE(second.prompter.asked.size(), 1);

    QCOMPARE(first.converted, out + "/C0001_HQ_640x480.mp4");
    QCOMPARE(second.converted, out + "/C0001_HQ(1)_640x480.mp4");
    QCOMPARE(filesIn(out), (QStringList{"C0001_HQ(1)_640x480.mp4", "C0001_HQ_640x480.mp4"}));
    QCOMPARE(videoAndLength(first.converted), QStringLiteral("h264 640x480 00:00:02"));
    QCOMPARE(videoAndLength(second.converted), QStringLiteral("h264 640x480 00:00:01"));
}

// Our own encoder, just ended, still finishing the partial: the new run waits
// for it rather than taking a numbered name.
void TestSharedOutput::restartRightAfterStopKeepsTheName()
{
    const QString script = writeFile(m_work.filePath("linger.script"), "linger {in}.exit\nbanner\ncopy {in}.h264.mp4\n"
                                                                       "waitfile {in}.go\nfinal 00:00:02.00\nexit 0\n");
    useCardEncoder();
    useFakeEncoder(script);
    for (const char *flag : {".go", ".exit"})
        QFile::remove(m_cardA + flag);
    EngineHarness h;
    h.addRow(m_cardA, "00:00:02.00", "AAC", "640x480", 1);
    h.prompter.push(1000); // summary
    h.engine->convert();
    const QString partial = h.outDir + "/C0001_HQ_640x480.partial.mp4";
    const qint64 clipA = QFileInfo(m_cardA + ".h264.mp4").size();
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(partial).size() == clipA; }, 30000));
    h.engine->stopConversion();
    h.engine->convert(); // at once, while the stopped encoder is still on its way out
    QVERIFY(h.engine->isRunning());
    QTest::qWait(200); // the new job's turn comes (it would start at once), the old encoder still finishing
    QCOMPARE(h.engine->encoderPids().size(), 1);
    QCOMPARE(h.outputFiles(), QStringList{});
    writeFile(m_cardA + ".exit", "exit");
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(partial).size() == clipA; }, 30000));
    writeFile(m_cardA + ".go", "go");
    QVERIFY(QTest::qWaitFor([&] { return !h.engine->isRunning(); }, 30000));
    QCOMPARE(h.outputFiles(), QStringList{"C0001_HQ_640x480.mp4"});
    QCOMPARE(videoAndLength(h.outDir + "/C0001_HQ_640x480.mp4"), QStringLiteral("h264 640x480 00:00:02"));
}

// A crashed run's partial goes when the next run starts there; a live run's stays.
void TestSharedOutput::cliRunStartRemovesStalePartialsOnly()
{
    QTemporaryDir outDir;
    const QString out = outDir.path();
    const QString stale = out + "/C0009_HQ_640x480.partial.mp4";
    const QString live = out + "/C0008_HQ_640x480.partial.mp4";
    const QString users = out + "/hevc_silent_HQ_640x480.partial.mp4"; // the user's, named as ours would be
    leaveAsAKilledRunWould(stale);
    writeFile(users, "the user's own");
    PartialClaim liveClaim = PartialClaim::take(live); // this test process is the live run
    QVERIFY(liveClaim.isHeld());
    writeFile(live, "being written");

    QProcess cli;
    cli.setProcessEnvironment(cliEnvironment());
    cli.start(cliPath(), {"convert", "-o", out, fixture("hevc_silent.MP4")});
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, qPrintable(cli.readAllStandardOutput() + cli.readAllStandardError()));
    // The output could not be written under the user's file's name: it takes the next one.
    QCOMPARE(filesIn(out), (QStringList{"C0008_HQ_640x480.partial.mp4", "hevc_silent_HQ(1)_640x480.mp4",
                                        "hevc_silent_HQ_640x480.partial.mp4"}));
    QCOMPARE(contentOf(live), QByteArray("being written"));
    QCOMPARE(contentOf(users), QByteArray("the user's own"));
}

// A 250-byte source name: the output name is shortened at whole characters and converts.
void TestSharedOutput::cliConvertsAnOverlongName()
{
    QTemporaryDir dir, outDir;
    const QString name = "ab" + QString(81, QChar(0x65E5)) + "c.MP4"; // 2 + 243 + 1 + 4 = 250 bytes
    QCOMPARE(name.toUtf8().size(), 250);
    const QString source = dir.filePath(name);
    QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), source));

    QProcess cli;
    cli.setProcessEnvironment(cliEnvironment());
    cli.start(cliPath(), {"convert", "-o", outDir.path(), source});
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(120000));
    const QString output = QString::fromUtf8(cli.readAllStandardOutput());
    QVERIFY2(cli.exitCode() == 0, qPrintable(output + cli.readAllStandardError()));
    const QStringList files = filesIn(outDir.path());
    QCOMPARE(files.size(), 1);
    const QByteArray bytes = QFile::encodeName(files.at(0));
    QVERIFY(bytes.size() <= 255);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    QVERIFY(!utf8.hasError());
    QVERIFY2(decoded.endsWith("_HQ_640x480.mp4") && name.startsWith(decoded.section("_HQ_", 0, 0)), qPrintable(decoded));
    QVERIFY(output.contains(getLocalString("IDS_CLI_CONVERTED").arg(outDir.path() + "/" + decoded)));
    QCOMPARE(videoAndLength(outDir.path() + "/" + decoded), QStringLiteral("h264 640x480 00:00:02"));
}

QTEST_MAIN(TestSharedOutput)
#include "test_shared_output.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// reelvane-cli taking files in: what is refused before the encoder sees it,
// a probe that never answers, and names and paths that the encoder or the
// text formatting could misread. The built program, the real encoder.

#include "LocalizedStrings.h"
#include "CliRunner.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {
// Runs ffprobe and returns one line per stream, so a single comparison covers the number of
// streams, their order, codecs and picture size. ffprobe prints the fields in its own order, so
// the expected strings have codec_name before codec_type although the request names them the other
// way round. If ffprobe cannot start or finds no streams, the result is empty and the comparison
// fails.
QString describe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height",
                                        "-of", "compact", path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Processes whose command line holds needle.
int processesNaming(const QByteArray &needle)
{
    int found = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries such as "self" or "meminfo" give 0 here, which leaves only the numbered process
        // folders.
        if (pid.toInt() <= 0)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // The arguments in cmdline are separated by NUL bytes. Turned into spaces, "sleep" and
        // "61.75" match as "sleep 61.75". A process that ends between the listing and the open is
        // simply not counted.
        if (f.open(QIODevice::ReadOnly) && f.readAll().replace('\0', ' ').contains(needle))
            ++found;
    }
    return found;
}
}

// The tests share one work folder that is not emptied between them, so each uses file names of its
// own there, and what a data row leaves behind is still present for the next row. Outputs go to a
// fresh folder in each test.
class TestCliIntake : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedBeforeTheEncoder_data();
    void refusedBeforeTheEncoder();
    void silentProbeGivesUp();
    void percentNamesKeepTheirFields();
    void relativeFileColonPath();
    void encoderMissingNamesThePath();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    CliRunner m_cli; // in m_work
};

void TestCliIntake::initTestCase()
{
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
    useScratchHome(m_home.path());
    installTexts();
    // A silence limit inherited from the caller's environment is dropped, so only the test that
    // needs a short one sets it. Running in m_work lets later tests pass relative names such as
    // "pct%03d.MP4".
    m_cli = CliRunner(cliEnvironment(m_home.path())).without("REELVANE_PROBE_SILENCE_MS").in(m_work.path());
}

// ---- refused up front ----------------------------------------------------------

void TestCliIntake::refusedBeforeTheEncoder_data()
{
    QTest::addColumn<QString>("command");
    // Empty when the program can be started directly. Otherwise the shell builds the last argument
    // itself, because a QString argument would be encoded as UTF-8 and could not carry a lone E9
    // byte; printf makes it from octal 351.
    QTest::addColumn<QString>("shellLine");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("reason");
    const QString pipe = "fifo.MP4";
    for (const QString command : {"probe", "convert"}) {
        QTest::newRow(qPrintable(command + " a pipe")) << command << QString() << pipe << text("IDS_TXT_SOURCE_IS_PIPE");
        QTest::newRow(qPrintable(command + " a device")) << command << QString() << "zero" << text("IDS_TXT_SOURCE_IS_DEVICE");
        // A Latin-1 name from an old card: the byte E9 is not UTF-8.
        QTest::newRow(qPrintable(command + " a non-UTF-8 name"))
            << command << QStringLiteral("exec \"$0\" \"$@\" \"$(printf 'caf\\351.MP4')\"") << "caf\uFFFD.MP4"
            << text("IDS_TXT_SOURCE_NAME_NOT_UTF8");
    }
}

void TestCliIntake::refusedBeforeTheEncoder()
{
    QFETCH(QString, command);
    QFETCH(QString, shellLine);
    QFETCH(QString, shownName);
    QFETCH(QString, reason);
    const QString fifo = m_work.filePath("fifo.MP4");
    // The rows share m_work, and mkfifo fails on an existing name, so only the first row creates
    // the pipe.
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Kept as bytes for the same reason as the shell line: a path put together as a QString could
    // not hold E9 on its own.
    const QByteArray latin1 = QFile::encodeName(m_work.path()) + "/caf\xe9.MP4";
    // From the second row on the copy already exists and this call fails without harm. The hard
    // link made from it is removed again after each run, so every row can create it anew.
    QFile::copy(fixture("hevc_640x480.MP4"), m_work.filePath("placeholder.MP4"));
    ::link(QFile::encodeName(m_work.filePath("placeholder.MP4")).constData(), latin1.constData()); // a real movie

    QStringList args{command};
    QTemporaryDir out;
    if (command == "convert")
        args << "-o" << out.path();
    // With a shell line no source is added here, as that line appends its own after "$@".
    if (shellLine.isEmpty())
        args << (shownName == "zero" ? QStringLiteral("/dev/zero") : fifo);
    const CliResult r = shellLine.isEmpty() ? m_cli.run(args) : m_cli.runShell(shellLine, args);
    ::unlink(latin1.constData());
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.startsWith(shownName + "  " + text("IDS_CLI_REFUSED").arg(reason) + "\n"), qPrintable(r.out + r.err));
    // Matters for the convert rows: a refused source leaves no output and no partial file. A probe
    // row is never given this folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
}

// ---- a probe that never answers --------------------------------------------------

void TestCliIntake::silentProbeGivesUp()
{
    // The real encoder, except for files named "stuck": those hang without a word.
    QTemporaryDir bin;
    // The probe is called as "-i FILE", so the name is in "$2". Through exec the sleep takes over
    // the process the program started, so ending the encoder ends the sleep too. The unusual 61.75
    // makes it recognisable in the process list.
    const QString encoder =
        writeShellScript(bin.filePath("ffmpeg"), "case \"$2\" in *stuck*) exec sleep 61.75;; esac\nexec ffmpeg \"$@\"\n");
    QVERIFY(!encoder.isEmpty());
    const QString stuck = m_work.filePath("stuck.MP4");
    QFile::copy(fixture("hevc_640x480.MP4"), stuck);
    const CliRunner hanging = m_cli.with("REELVANE_FFMPEG", encoder)
                                  .with("REELVANE_PROBE_SILENCE_MS", QString::fromLatin1(probeSilenceLimitMs()));

    // The stuck file goes first, so the good file's line proves that the run carries on after
    // giving up on one source. The exit code is still 1.
    const CliResult probe = hanging.run({"probe", stuck, fixture("hevc_1280x720.MP4")});
    const QString late = "stuck.MP4  " + text("IDS_CLI_REFUSED").arg(text("IDS_TXT_SOURCE_TIMEOUT")) + "\n";
    QCOMPARE(probe.code, 1);
    QVERIFY2(probe.out.startsWith(late), qPrintable(probe.out));
    QVERIFY2(probe.out.contains("\nhevc_1280x720.MP4  duration=00:00:01.00"), qPrintable(probe.out));

    QTemporaryDir out;
    const CliResult convert = hanging.run({"convert", "-o", out.path(), stuck, fixture("hevc_1280x720.MP4")});
    QCOMPARE(convert.code, 1);
    QVERIFY2(convert.out.startsWith(late), qPrintable(convert.out));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"hevc_1280x720_HQ_1280x720.mp4"});
    QCOMPARE(describe(out.filePath("hevc_1280x720_HQ_1280x720.mp4")),
             QStringLiteral("stream|codec_name=h264|codec_type=video|width=1280|height=720\n"
                            "stream|codec_name=aac|codec_type=audio\n"));
    // The hung encoders were ended (the signal may reach them just after the program's own end).
    QTRY_COMPARE_WITH_TIMEOUT(processesNaming("sleep 61.75"), 0, 10000);
}

// ---- names and paths -------------------------------------------------------------

void TestCliIntake::percentNamesKeepTheirFields()
{
    // To ffmpeg "%03d" can mean a numbered image sequence, and QString::arg could take "%03" for a
    // place marker. The name must pass through both as plain text.
    QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), m_work.filePath("pct%03d.MP4")));
    const CliResult plain = m_cli.run({"probe", fixture("hevc_640x480.MP4")});
    const CliResult percent = m_cli.run({"probe", "pct%03d.MP4"});
    QCOMPARE(percent.code, 0);
    // The same movie under a plain name sets the expected text, so a field lost or shifted by the
    // percent sign shows as a difference. The next check guards against both runs being wrong in
    // the same way.
    QCOMPARE(percent.out, QString(plain.out).replace("hevc_640x480.MP4", "pct%03d.MP4"));
    QVERIFY(percent.out.contains("resolution-id=5  default=640x480  choices="));

    QTemporaryDir out;
    const CliResult convert = m_cli.run({"convert", "-o", out.path(), "pct%03d.MP4"});
    QCOMPARE(convert.code, 0);
    QVERIFY2(convert.out.contains("[1/1] pct%03d.MP4  " + text("IDS_CLI_CONVERTED").arg(out.path() + "/pct%03d_HQ_640x480.mp4")),
             qPrintable(convert.out));
    QCOMPARE(describe(out.filePath("pct%03d_HQ_640x480.mp4")),
             QStringLiteral("stream|codec_name=h264|codec_type=video|width=640|height=480\n"
                            "stream|codec_name=aac|codec_type=audio\n"));
}

void TestCliIntake::relativeFileColonPath()
{
    // ffmpeg reads a leading "file:" as a protocol and would look for "a/b.MP4", which does not
    // exist here. The path has to stay relative to test this, since an absolute one starts with a
    // slash.
    QVERIFY(QDir(m_work.path()).mkpath("file:a"));
    QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), m_work.filePath("file:a/b.MP4")));
    const CliResult probe = m_cli.run({"probe", "file:a/b.MP4"});
    QCOMPARE(probe.code, 0);
    QVERIFY2(probe.out.startsWith("b.MP4  duration=00:00:02.00  audio=AAC  video=HEVC  size=640x480"), qPrintable(probe.out));

    QTemporaryDir out;
    const CliResult convert = m_cli.run({"convert", "-o", out.path(), "file:a/b.MP4"});
    QCOMPARE(convert.code, 0);
    QCOMPARE(describe(out.filePath("b_HQ_640x480.mp4")),
             QStringLiteral("stream|codec_name=h264|codec_type=video|width=640|height=480\n"
                            "stream|codec_name=aac|codec_type=audio\n"));
}

void TestCliIntake::encoderMissingNamesThePath()
{
    const CliResult r = m_cli.with("REELVANE_FFMPEG", "/nonexistent/ffmpeg").run({"probe", fixture("hevc_640x480.MP4")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("reelvane-cli: The encoder could not be started: /nonexistent/ffmpeg\n"));
    QCOMPARE(r.out, QString());

    // The encoder goes away between the probe and the conversion: the engine's
    // message at Convert names it too, and the file is reported as failed.
    QTemporaryDir bin;
    // The real encoder runs as a child instead of through exec, so the script lives on to take
    // away its own execute permission. The first run, the probe, succeeds and passes on its
    // status; the next start, for the conversion, fails.
    const QString encoder =
        writeShellScript(bin.filePath("ffmpeg"), "ffmpeg \"$@\"; status=$?\nchmod -x \"$0\"\nexit $status\n");
    QVERIFY(!encoder.isEmpty());
    QTemporaryDir out;
    const CliResult convert = m_cli.with("REELVANE_FFMPEG", encoder).run({"convert", "-o", out.path(), fixture("hevc_640x480.MP4")});
    QCOMPARE(convert.code, 1);
    QVERIFY2(convert.err.contains("reelvane-cli: The encoder could not be started: " + encoder + "\n"), qPrintable(convert.err));
    // A "%1" left in the message would mean the path was never filled in.
    QVERIFY(!convert.err.contains("%1"));
    // The general message goes to stderr, while the file's own result stays on stdout with the
    // other results.
    QVERIFY2(convert.out.contains("hevc_640x480.MP4  " + text("IDS_CLI_FAILED_ENCODER_MISSING") + "\n"), qPrintable(convert.out));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestCliIntake)
#include "test_cli_intake.moc"

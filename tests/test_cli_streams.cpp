// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs as a shell starts them: a reader that goes away, a closed
// standard output, the C locale under a German LANGUAGE, errors before the
// run under --json, and the window started where there is no display. The
// built programs and the real encoder.

#include "OutputCheck.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace TestSupport;

namespace {
// Starts the two built programs as child processes and judges them by exit status or signal,
// standard output and standard error. Tests take a copy of one prepared environment or use it as
// it is, hand it to a common launcher with a program and its arguments, and check the plain result
// record that comes back. The launcher can also swap the child's standard output for a pipe
// without a reader, or close it. Setup has to come first, because it fills the environment the
// tests start from. Table-driven tests get their rows from the function of the same name ending in
// _data.
struct Run {
    bool finished = false;
    bool bySignal = false;
    int code = -1; // the exit status, or the signal's number when bySignal
    QByteArray out;
    QString err;
};

// A function rather than a constant, because applicationDirPath() needs the application object,
// which does not exist yet during static initialisation.
QString windowPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/reelvane"); }

// What standard output is for the child.
enum class Stdout { Captured, ReaderGone, Closed };

// Blocks until the child ends. A default Run (finished false, code -1) comes back if the pipe
// cannot be made, the program does not start or the time runs out, so callers can tell these from
// a real exit.
Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
        Stdout stdoutKind = Stdout::Captured)
{
    // Both ends stay -1 unless a pipe is made, and the close after start() relies on that to know
    // whether there is anything to close.
    int pipeEnds[2] = {-1, -1};
    if (stdoutKind == Stdout::ReaderGone) {
        // A pipe whose reader has already gone: every write to it fails with EPIPE.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return {};
        ::close(pipeEnds[0]);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    // A plain copy for the lambda to capture by value; the child inherits the descriptor under the
    // same number.
    const int writeEnd = pipeEnds[1];
    if (stdoutKind != Stdout::Captured) {
        // Runs in the child after QProcess has set up its channels.
        p.setChildProcessModifier([stdoutKind, writeEnd] {
            // dup2 leaves descriptor 1 without the close-on-exec flag, so it survives into the
            // program, while the original write end, opened with O_CLOEXEC, vanishes at exec.
            if (stdoutKind == Stdout::ReaderGone)
                ::dup2(writeEnd, STDOUT_FILENO);
            else
                ::close(STDOUT_FILENO);
        });
    }
    p.start(program, args);
    // Only after start(), since the child must have inherited the descriptor by then. The parent
    // has no further use for its own copy.
    if (writeEnd >= 0)
        ::close(writeEnd);
    // The child sees end of file on standard input, so a program that reads it cannot hang waiting
    // for the test.
    p.closeWriteChannel();
    Run r;
    // Three minutes, which leaves room for a real conversion. On timeout the child is killed and
    // then waited for, so it is not still running when the QProcess is destroyed.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.finished = true;
    // Kept apart from the code because the numbers overlap: death by SIGHUP also gives 1 and death
    // by SIGINT gives 2, both of which are ordinary exit statuses here.
    r.bySignal = p.exitStatus() == QProcess::CrashExit;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString describe(const Run &r)
{
    // The two texts go into one arg() call on purpose. In separate calls, a "%4" inside the
    // program's own error text would be taken for a placeholder and replaced.
    return QStringLiteral("%1 %2, stderr: %3, stdout: %4")
        .arg(r.bySignal ? "signal" : "status")
        .arg(r.code)
        .arg(r.err, QString::fromUtf8(r.out));
}
}

class TestCliStreams : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void readerGoneEndsQuietly_data();
    void readerGoneEndsQuietly();
    void readerGoneEndsAProbeEarly();
    void closedOutputIsNamed_data();
    void closedOutputIsNamed();
    void cLocaleIsEnglish_data();
    void cLocaleIsEnglish();
    void preRunErrorsGiveTheSummary_data();
    void preRunErrorsGiveTheSummary();
    void checkSummaryHasTheSchema();
    void windowWithoutDisplay_data();
    void windowWithoutDisplay();

private:
    QString newFolder();

    QTemporaryDir m_home;
    QList<QTemporaryDir *> m_dirs;
    // The common starting point. Tests that need other variables change a copy, so no row affects
    // the next.
    QProcessEnvironment m_env;
};

// Qt Test runs this once before the tests, and a failure here skips them all, so a program that
// was not built is reported by its path instead of as many odd failures.
void TestCliStreams::initTestCase()
{
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
    QVERIFY2(QFileInfo(windowPath()).isExecutable(), qPrintable(windowPath()));
    useScratchHome(m_home.path());
    m_env = cliEnvironment(m_home.path());
    // Later tests compare standard error with exact text or count its lines, so logging settings
    // from the calling shell must not reach the children.
    m_env.remove("REELVANE_DEBUG");
    m_env.remove("QT_LOGGING_RULES");
    m_env.insert("REELVANE_UPDATE_CHECK", "false");
}

QString TestCliStreams::newFolder()
{
    // A QTemporaryDir deletes its folder when it is destroyed. A local object would take the
    // folder away before the caller could use the returned path.
    auto *dir = new QTemporaryDir;
    m_dirs.append(dir);
    return dir->path();
}

// ---- | head -1 -----------------------------------------------------------------------------

void TestCliStreams::readerGoneEndsQuietly_data()
{
    QTest::addColumn<QStringList>("args"); // %OUT an output folder, %CLIP a clip
    QTest::addColumn<bool>("bySignal");
    QTest::addColumn<int>("code");
    // A command that did its work: the end by SIGPIPE, as the shell reports 141.
    QTest::newRow("probe --json") << QStringList{"probe", "--json", "%CLIP", "%CLIP"} << true << int(SIGPIPE);
    QTest::newRow("probe") << QStringList{"probe", "%CLIP"} << true << int(SIGPIPE);
    QTest::newRow("--help") << QStringList{"--help"} << true << int(SIGPIPE);
    QTest::newRow("convert --json") << QStringList{"convert", "--json", "-o", "%OUT", "%CLIP"} << true << int(SIGPIPE);
    // One that failed keeps its own status.
    QTest::newRow("probe of a missing file") << QStringList{"probe", "/nonexistent.MP4"} << false << 1;
}

void TestCliStreams::readerGoneEndsQuietly()
{
    QFETCH(QStringList, args);
    QFETCH(bool, bySignal);
    QFETCH(int, code);
    const QString out = newFolder();
    // Replaces the placeholder inside each argument and returns the list itself, hence the
    // chaining. A row with "%CLIP" twice passes the same file twice.
    args.replaceInStrings("%OUT", out).replaceInStrings("%CLIP", fixture("hevc_640x480.MP4"));

    const Run r = run(cliPath(), args, m_env, Stdout::ReaderGone);
    QVERIFY(r.finished);
    QVERIFY2(r.bySignal == bySignal && r.code == code, qPrintable(describe(r)));
    // Quietly: no "write error: Broken pipe" (a refusal still says what it refused).
    QVERIFY2(!r.err.contains("write error") && !r.err.contains("Broken pipe"), qPrintable(r.err));
    if (args.first() == "convert") {
        // The run went to its end all the same.
        const VideoFacts facts = videoFacts(out + "/hevc_640x480_HQ_640x480.mp4");
        QVERIFY(facts.found);
        QCOMPARE(facts.width, 640);
        // Any length between 1.8 and 2.2 seconds passes; a conversion cut short by the lost reader
        // would fall below that.
        QVERIFY2(std::abs(facts.duration - 2.0) < 0.2, qPrintable(QString::number(facts.duration)));
    }
}

void TestCliStreams::readerGoneEndsAProbeEarly()
{
    // Twenty files for a reader that is gone before the first answer: the
    // probe stops after it instead of examining the other nineteen. The
    // encoder is a wrapper that notes each start.
    const QString folder = newFolder();
    const QString log = folder + "/starts.log";
    const QString wrapper = folder + "/ffmpeg";
    {
        // The inner block matters: leaving it destroys the QFile, which flushes and closes the
        // script before the program has to run it.
        QFile f(wrapper);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // exec puts the real encoder in the shell's place, so its exit status and any signals pass
        // straight through, and "$@" keeps arguments with spaces whole. The line is appended
        // before that, so a start counts even if the encoder then fails.
        f.write(QStringLiteral("#!/bin/sh\necho start >> '%1'\nexec ffmpeg \"$@\"\n").arg(log).toUtf8());
    }
    // Without the execute bit the script could not be started as a program.
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = m_env;
    env.insert("REELVANE_FFMPEG", wrapper);
    QStringList args{"probe"};
    for (int i = 0; i < 20; ++i)
        args << fixture("hevc_640x480.MP4");

    const Run r = run(cliPath(), args, env, Stdout::ReaderGone);
    QVERIFY2(r.bySignal && r.code == SIGPIPE, qPrintable(describe(r)));
    QFile starts(log);
    // The log exists only once the wrapper has run, so this also fails if the program did not use
    // the encoder named in the environment.
    QVERIFY(starts.open(QIODevice::ReadOnly));
    const int started = int(starts.readAll().count('\n'));
    // One line per start. At least 1 proves the wrapper was used; fewer than 20 means that some of
    // the twenty files never reached the encoder.
    QVERIFY2(started >= 1 && started < 20, qPrintable(QString::number(started)));
}

// ---- >&- -------------------------------------------------------------------------------------

void TestCliStreams::closedOutputIsNamed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("probe --json") << QStringList{"probe", "--json", "%CLIP"} << 1;
    QTest::newRow("--version") << QStringList{"--version"} << 1;
    // Help ends with 2 here, while the other two rows end with 1, so the status has to be a
    // column.
    QTest::newRow("--help") << QStringList{"--help"} << 2;
}

void TestCliStreams::closedOutputIsNamed()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    args.replaceInStrings("%CLIP", fixture("hevc_640x480.MP4"));
    const Run r = run(cliPath(), args, m_env, Stdout::Closed);
    QVERIFY(r.finished);
    QVERIFY2(!r.bySignal && r.code == code, qPrintable(describe(r)));
    // Compared whole, so a second message or a stray warning on standard error fails the row too.
    QCOMPARE(r.err.trimmed(), QStringLiteral("reelvane-cli: write error: standard output is closed"));
}

// ---- LC_ALL=C ---------------------------------------------------------------------------------

void TestCliStreams::cLocaleIsEnglish_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lang");
    // The expected language. LC_ALL outranks LANG, so the first three rows must be English
    // although LANG is German, and the de_DE row German although LANG is C.
    QTest::addColumn<bool>("german");
    QTest::newRow("LC_ALL=C") << "C" << "de_DE.UTF-8" << false;
    QTest::newRow("LC_ALL=POSIX") << "POSIX" << "de_DE.UTF-8" << false;
    QTest::newRow("LC_ALL=C.UTF-8") << "C.UTF-8" << "de_DE.UTF-8" << false;
    QTest::newRow("LANG=C alone") << "" << "C" << false;
    // LANGUAGE counts once the locale is not C, as in the C library.
    QTest::newRow("LC_ALL=de_DE.UTF-8") << "de_DE.UTF-8" << "C" << true;
    // German is expected in an English locale because LANGUAGE is set to "de" for every row and
    // takes precedence over the locale's own language.
    QTest::newRow("LANG=en_GB.UTF-8") << "" << "en_GB.UTF-8" << true;
}

void TestCliStreams::cLocaleIsEnglish()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lang);
    QFETCH(bool, german);
    QProcessEnvironment env = m_env;
    env.insert("LANGUAGE", "de");
    env.insert("LANG", lang);
    if (!lcAll.isEmpty())
        env.insert("LC_ALL", lcAll);

    const Run cli = run(cliPath(), {"probe", "/nonexistent.MP4"}, env);
    QCOMPARE(cli.code, 1);
    const QString refusedGerman = "abgelehnt: Datei nicht gefunden";
    // Comparing with the flag checks both directions: the German text must be there in German rows
    // and absent in the others.
    QVERIFY2(cli.out.contains(refusedGerman.toUtf8()) == german, cli.out.constData());
    if (!german)
        QVERIFY2(cli.out.contains("refused"), cli.out.constData());

    // The window too (its usage error answers before any display is needed).
    const Run window = run(windowPath(), {"--no-such-option"}, env);
    QCOMPARE(window.code, 2);
    // Here the flag is inverted: the English usage line must appear exactly when German is not
    // expected.
    QVERIFY2(window.err.contains("Usage: reelvane") != german, qPrintable(window.err));
}

// ---- --json before the run ---------------------------------------------------------------------

void TestCliStreams::preRunErrorsGiveTheSummary_data()
{
    QTest::addColumn<QStringList>("args"); // %OUT an output folder, %CLIP a clip
    QTest::addColumn<bool>("noEncoder");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("countKey"); // the summary's count of files that were not begun
    QTest::addColumn<int>("count");

    // The count covers only clips named on the command line: one clip here gives 1, and the
    // unreadable list adds nothing. The probe row names no clip and expects 0.
    QTest::newRow("convert, list missing") << QStringList{"convert", "--json", "-o", "%OUT", "--files-from", "/nonexistent.list", "%CLIP"}
                                           << false << 1 << "list-unreadable" << "notStarted" << 1;
    QTest::newRow("probe, list missing") << QStringList{"probe", "--json", "--files-from", "/nonexistent.list"}
                                         << false << 1 << "list-unreadable" << "files" << 0;
    QTest::newRow("convert, no encoder") << QStringList{"convert", "--json", "-o", "%OUT", "%CLIP", "%CLIP"}
                                         << true << 1 << "encoder-missing" << "notStarted" << 2;
    QTest::newRow("check, no encoder") << QStringList{"check", "--json", "%CLIP"} << true << 1 << "encoder-missing"
                                       << "clips" << 1;
    QTest::newRow("check, folder missing") << QStringList{"check", "--json", "-o", "/nonexistent", "%CLIP"} << false << 1
                                           << "folder-refused" << "clips" << 1;
    QTest::newRow("convert, folder missing") << QStringList{"convert", "--json", "-o", "/nonexistent", "%CLIP"} << false << 1
                                             << "folder-refused" << "notStarted" << 1;
    QTest::newRow("convert, no -o") << QStringList{"convert", "--json", "%CLIP"} << false << 2 << "usage" << "notStarted" << 1;
    QTest::newRow("convert, bad --jobs") << QStringList{"convert", "--json", "-o", "%OUT", "--jobs", "many", "%CLIP"}
                                         << false << 2 << "usage" << "notStarted" << 1;
}

void TestCliStreams::preRunErrorsGiveTheSummary()
{
    QFETCH(QStringList, args);
    QFETCH(bool, noEncoder);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, countKey);
    QFETCH(int, count);
    args.replaceInStrings("%OUT", newFolder()).replaceInStrings("%CLIP", fixture("hevc_640x480.MP4"));
    QProcessEnvironment env = m_env;
    if (noEncoder)
        env.insert("REELVANE_FFMPEG", "/nonexistent/ffmpeg");

    const Run r = run(cliPath(), args, env);
    QVERIFY2(!r.bySignal && r.code == status, qPrintable(describe(r)));
    // The error line on standard error, the summary alone on standard output.
    QVERIFY2(r.err.startsWith("reelvane-cli: "), qPrintable(r.err));
    // Splitting empty output still gives one (empty) element, so the size check alone does not
    // prove there was output; the event check below catches that case.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    const QJsonObject summary = QJsonDocument::fromJson(lines.first()).object();
    QCOMPARE(summary.value("event").toString(), QStringLiteral("summary"));
    // The default of -1 makes a missing key fail. That matters most for the count below, where 0
    // is a legitimate expected value.
    QCOMPARE(summary.value("schema").toInt(-1), 1);
    QCOMPARE(summary.value("code").toString(), code);
    QCOMPARE(summary.value("exitStatus").toInt(-1), status);
    const QString reason = summary.value("reason").toString();
    // The emptiness test is needed because every string contains the empty one, so a missing
    // reason would otherwise pass.
    QVERIFY2(!reason.isEmpty() && r.err.contains(reason), qPrintable(reason + " | " + r.err));
    QCOMPARE(summary.value(countKey).toInt(-1), count);
}

void TestCliStreams::checkSummaryHasTheSchema()
{
    // A clip never converted into this (empty) folder.
    const Run r = run(cliPath(), {"check", "--json", "-o", newFolder(), fixture("hevc_640x480.MP4")}, m_env);
    QCOMPARE(r.code, 1);
    // Only the last line is parsed, so lines printed before the summary do not matter. Trimming
    // first keeps the final newline from leaving an empty last element.
    const QJsonObject summary = QJsonDocument::fromJson(r.out.trimmed().split('\n').last()).object();
    QCOMPARE(summary.value("event").toString(), QStringLiteral("summary"));
    QCOMPARE(summary.value("schema").toInt(-1), 1);
    QCOMPARE(summary.value("clips").toInt(), 1);
    QCOMPARE(summary.value("exitStatus").toInt(), 1);
    QCOMPARE(summary.value("converted").toInt(), 0);
    // Both keys must be present with the value null: a missing key yields an undefined value, for
    // which isNull() is false.
    QVERIFY(summary.value("code").isNull() && summary.value("reason").isNull());
}

// ---- no display ------------------------------------------------------------------------------------

void TestCliStreams::windowWithoutDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::newRow("nothing set") << "" << "";
    QTest::newRow("xcb asked for") << "xcb" << "";
    QTest::newRow("wayland asked for") << "wayland" << "";
    // Named, but nobody answers there: Qt's fatal end becomes the same line.
    QTest::newRow("a display that does not answer") << "xcb" << ":9999";
}

void TestCliStreams::windowWithoutDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QProcessEnvironment env = m_env;
    // Cleared first, so a test started from a desktop session does not hand its display to the
    // window. An empty column then leaves the variable unset.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    // Wayland clients look for their socket in this folder, even under a default name when
    // WAYLAND_DISPLAY is unset. A fresh, empty folder has none to find.
    env.insert("XDG_RUNTIME_DIR", newFolder());

    const Run r = run(windowPath(), {fixture("hevc_640x480.MP4")}, env);
    QVERIFY(r.finished);
    // Qt's fatal end is an abort, which would show as a signal, so a plain status of 1 shows that
    // the program ended in its own way.
    QVERIFY2(!r.bySignal && r.code == 1, qPrintable(describe(r)));
    const QStringList lines = r.err.trimmed().split('\n');
    QVERIFY2(lines.size() == 1, qPrintable(r.err));
    QVERIFY2(lines.first().startsWith("reelvane: cannot open the window: no display"), qPrintable(r.err));
    // A word from Qt's own message about a platform plugin that fails to start, which must not
    // leak into the program's line.
    QVERIFY2(!r.err.contains("Reinstalling"), qPrintable(r.err));
}

// Uses QCoreApplication, so the test program itself runs without a display, as the last test's
// setting requires.
QTEST_GUILESS_MAIN(TestCliStreams)
#include "test_cli_streams.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// What script authors check of both programs: a standard output that cannot
// be written is an error, --quiet leaves only results and errors, no debug
// lines on standard error in any language, and JSON seconds that read as
// written. The built programs and the real encoder.

#include "OutputCheck.h"
#include "CliRunner.h"
#include "TestSupport.h"
#include "table/SavedTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

using namespace TestSupport;

namespace {
// Built on each call, because applicationDirPath() needs the application object that the test main
// creates. The window program is looked for beside the test binary.
QString windowPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/reelvane"); }

// Parses output that holds one JSON object per line. Blank lines, such as the empty piece after
// the last newline, are skipped. One bad line discards the whole result, so stray text among the
// events makes the callers' comparisons fail instead of passing on the lines that did parse.
// Callers must establish that the list is not empty before they use first() or last().
QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject()) {
            qWarning("not a JSON object: %s", line.constData());
            return {};
        }
        objects << doc.object();
    }
    return objects;
}
}

// Runs the two built programs as child processes and judges them by exit status, captured output
// and the files they leave. initTestCase() prepares the shared runner m_cli, and each test derives
// from it a runner with its own program, language or output target. The slots ending in _data
// supply the rows for the test of the same name, which runs once per row.
class TestCliConventions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void unwritableOutputIsAnError_data();
    void unwritableOutputIsAnError();
    void quietLeavesResultsAndErrors_data();
    void quietLeavesResultsAndErrors();
    void noDebugLinesInAnyLanguage_data();
    void noDebugLinesInAnyLanguage();
    void germanWindowStartsSilently();
    void jsonSecondsToTheMillisecond();

private:
    // Gives a distinct folder on each call, so equal output names from separate runs cannot
    // collide.
    QString newFolder();

    QTemporaryDir m_home;
    QList<QTemporaryDir *> m_dirs;
    CliRunner m_cli;
};

void TestCliConventions::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, so a missing program is reported
    // once, with its path.
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
    QVERIFY2(QFileInfo(windowPath()).isExecutable(), qPrintable(windowPath()));
    useScratchHome(m_home.path());
    // Both debug variables are taken out because the shell that starts the tests may have them
    // set, and the tests for an empty standard error would then fail. Tests that want debug lines
    // put one back for a single run.
    m_cli = CliRunner(cliEnvironment(m_home.path()))
                .without("REELVANE_DEBUG")
                .without("QT_LOGGING_RULES")
                .with("REELVANE_UPDATE_CHECK", "false");
}

QString TestCliConventions::newFolder()
{
    auto *dir = new QTemporaryDir;
    m_dirs.append(dir);
    return dir->path();
}

// ---- standard output on a full disk ---------------------------------------------

void TestCliConventions::unwritableOutputIsAnError_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<QStringList>("args"); // %OUT is an output folder, %CLIP a clip
    QTest::addColumn<int>("code");

    // The expected status differs by option: 2 when the help text cannot be written, 1 for the
    // other rows.
    QTest::newRow("cli --help") << false << QStringList{"--help"} << 2;
    QTest::newRow("cli --version") << false << QStringList{"--version"} << 1;
    QTest::newRow("cli probe --json") << false << QStringList{"probe", "--json", "%CLIP"} << 1;
    QTest::newRow("cli probe") << false << QStringList{"probe", "%CLIP"} << 1;
    QTest::newRow("cli convert --json") << false << QStringList{"convert", "--json", "-o", "%OUT", "%CLIP"} << 1;
    QTest::newRow("window --help") << true << QStringList{"--help"} << 2;
    QTest::newRow("window --version") << true << QStringList{"--version"} << 1;
}

void TestCliConventions::unwritableOutputIsAnError()
{
    QFETCH(bool, window);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const QString out = newFolder();
    // The placeholders are filled in here because the output folder is made anew for each row.
    // Rows without %OUT or %CLIP pass through unchanged.
    args.replaceInStrings("%OUT", out).replaceInStrings("%CLIP", fixture("hevc_640x480.MP4"));

    const CliRunner runner = window ? m_cli.program(windowPath()) : m_cli;
    // /dev/full accepts being opened but fails writes with ENOSPC, which gives the "No space left
    // on device" text expected below without filling a real disk.
    const CliResult r = runner.stdoutTo("/dev/full").run(args);
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("status %1: %2").arg(r.code).arg(r.err)));
    const QString program = window ? "reelvane" : "reelvane-cli";
    QVERIFY2(r.err.contains(program + ": write error: No space left on device"), qPrintable(r.err));
    // The lines are lost, the work is not: the conversion went to its end.
    if (args.first() == "convert") {
        const QString converted = out + "/hevc_640x480_HQ_640x480.mp4";
        const VideoFacts facts = videoFacts(converted);
        QVERIFY2(facts.found, qPrintable(converted));
        QCOMPARE(facts.width, 640);
        // The clip runs about 2 seconds. The margin accepts lengths between 1.8 and 2.2, which is
        // enough to tell a finished conversion from one cut short when its output failed.
        QVERIFY2(std::abs(facts.duration - 2.0) < 0.2, qPrintable(QString::number(facts.duration)));
    }
    // The same run into a writable file: status 0 and no error.
    const CliResult fine = runner.stdoutTo(newFolder() + "/out.txt").run(QStringList(args).replaceInStrings(out, newFolder()));
    // This is the control run: it shows that the failure above came from the output target and not
    // from the arguments. The placeholders are already gone from args, so the first folder's path
    // is swapped for a new one.
    QVERIFY2(fine.code == 0 && !fine.err.contains("error"), qPrintable(fine.err));
}

// ---- --quiet ---------------------------------------------------------------------------

void TestCliConventions::quietLeavesResultsAndErrors_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text lines") << false;
    QTest::newRow("json events") << true;
}

void TestCliConventions::quietLeavesResultsAndErrors()
{
    QFETCH(bool, json);
    // Two clips and --jobs auto, which says the number it chose: progress and a notice.
    const QString out = newFolder();
    QStringList args{"convert", "-o", out, "--jobs", "auto", fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")};
    if (json)
        args << "--json";

    const CliResult loud = m_cli.run(args);
    QVERIFY2(loud.err.contains("reelvane-cli: "), qPrintable(loud.err)); // the run shows what quiet leaves out
    // remove() succeeds only if the file exists, so this also proves that the loud run converted
    // the clip. With both results gone, the files examined further down can only come from the
    // quiet run.
    QVERIFY(QFile::remove(out + "/hevc_640x480_HQ_640x480.mp4"));
    QVERIFY(QFile::remove(out + "/hevc_1280x720_HQ_1280x720.mp4"));

    const CliResult quiet = m_cli.run(QStringList(args) << "--quiet");
    QVERIFY2(quiet.err.isEmpty(), qPrintable(quiet.err));
    QCOMPARE(quiet.code, 0);
    if (json) {
        const QList<QJsonObject> events = jsonLines(quiet.outBytes);
        QStringList kinds;
        // Progress events are left out of the comparison because their number depends on how the
        // run goes. Events without an "outcome" give an empty second half, hence "accepted:" and
        // "summary:".
        for (const QJsonObject &o : events)
            if (o.value("event").toString() != "progress")
                kinds << o.value("event").toString() + ":" + o.value("outcome").toString();
        // This comparison also guards the last() below: an empty list, which jsonLines() returns
        // for a malformed line, ends the test here.
        QCOMPARE(kinds, (QStringList{"accepted:", "accepted:", "result:converted", "result:converted", "summary:"}));
        QCOMPARE(events.last().value("converted").toInt(), 2);
    } else {
        const QStringList lines = QString::fromUtf8(quiet.outBytes).split('\n', Qt::SkipEmptyParts);
        // One line per clip and a closing count: 2 + 1 = 3. A notice that slipped onto standard
        // output would raise the number.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains("converted: " + out + "/hevc_640x480_HQ_640x480.mp4"), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("converted: " + out + "/hevc_1280x720_HQ_1280x720.mp4"), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith("2 of 2 files converted"), qPrintable(lines[2]));
    }
    // The first element fixes the type as a pair of const char * and int, which lets the second be
    // written in plain braces.
    for (const auto &[name, height] : {std::pair{"hevc_640x480_HQ_640x480.mp4", 480}, {"hevc_1280x720_HQ_1280x720.mp4", 720}}) {
        const VideoFacts facts = videoFacts(out + "/" + name);
        QVERIFY2(facts.found, name);
        QCOMPARE(facts.height, height);
    }

    // Errors are still told.
    const CliResult refused = m_cli.run({"convert", "--quiet", "-o", out + "/missing", fixture("hevc_640x480.MP4")});
    // Nothing creates the "missing" folder, so the conversion is refused. The message must be the
    // first thing on standard error, with no notice ahead of it.
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.startsWith("reelvane-cli: "), qPrintable(refused.err));
}

// ---- debug lines --------------------------------------------------------------------------

void TestCliConventions::noDebugLinesInAnyLanguage_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("lang");
    // Two languages by four commands give eight rows. The German ones matter most, since loading
    // text tables is what can produce debug lines.
    for (const char *lang : {"de_DE.UTF-8", "C.UTF-8"}) {
        QTest::addRow("window --version %s", lang) << true << QStringList{"--version"} << lang;
        QTest::addRow("window --help %s", lang) << true << QStringList{"--help"} << lang;
        QTest::addRow("cli --version %s", lang) << false << QStringList{"--version"} << lang;
        QTest::addRow("cli probe %s", lang) << false << QStringList{"probe", fixture("hevc_640x480.MP4")} << lang;
    }
}

void TestCliConventions::noDebugLinesInAnyLanguage()
{
    QFETCH(bool, window);
    QFETCH(QStringList, args);
    QFETCH(QString, lang);
    const CliRunner program = (window ? m_cli.program(windowPath()) : m_cli).with("LANG", lang);
    const CliResult r = program.run(args);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // Guards against an empty pass: a program that printed nothing at all would also have a clean
    // standard error.
    QVERIFY(!r.outBytes.isEmpty());

    // Asked for, they are there: the German tables are loaded and say so.
    if (lang.startsWith("de")) {
        // Two separate switches are tried, the program's own variable and Qt's logging rules. They
        // also prove that the tables really were loaded in the silent run's language, so the
        // silence above means something.
        const CliResult debug = program.with("REELVANE_DEBUG", "1").run(args);
        QVERIFY2(debug.err.contains("reelvane.texts: text table"), qPrintable(debug.err));
        const CliResult picked = program.with("QT_LOGGING_RULES", "reelvane.texts.debug=true").run(args);
        QVERIFY2(picked.err.contains("reelvane.texts: text table"), qPrintable(picked.err));
    }
}

void TestCliConventions::germanWindowStartsSilently()
{
    // The window in German on the offscreen platform, ended by SIGTERM the
    // orderly way: nothing of ours on standard error.
    QTemporaryDir data; // its own kept table, which shows when the file has been examined
    // Starts from the shared runner's environment, so the debug variables stay unset here too.
    QProcessEnvironment env = m_cli.environment();
    env.insert("LANG", "de_DE.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", data.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(windowPath(), {fixture("hevc_640x480.MP4")});
    QVERIFY(p.waitForStarted());
    // The window is up (it handles SIGTERM itself) and the file examined (its row is kept).
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(p.processId(), SIGTERM), 60000);
    // The data folder is new and empty, so a row in this table can only have been written by this
    // run.
    const QString table = data.filePath("reelvane/waiting-files.json");
    QTRY_VERIFY_WITH_TIMEOUT(!SavedTable::read(table).isEmpty(), 60000);
    QCOMPARE(SavedTable::read(table).value(0).path, fixture("hevc_640x480.MP4"));
    // Makes sure that the signal below ends the window, and that it had not already quit by itself
    // after keeping the row.
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Only the "reelvane." category prefix is searched for, so messages from Qt or the platform do
    // not fail the test.
    QVERIFY2(!err.contains("reelvane."), qPrintable(err));
}

// ---- JSON numbers -----------------------------------------------------------------------------

void TestCliConventions::jsonSecondsToTheMillisecond()
{
    // 2.37 s: a length whose digits, added up one by one, come to 2.3699999999999997.
    const QString src = newFolder() + "/odd_length.MP4";
    QProcess ff;
    // At 100 frames a second, 2.37 seconds is exactly 237 frames, so the length is not rounded to
    // a frame boundary.
    ff.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=100", "-t", "2.37", "-c:v",
                        "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-tag:v", "hvc1", src});
    QVERIFY(ff.waitForFinished(120000));
    QCOMPARE(ff.exitCode(), 0);

    const CliResult probe = m_cli.run({"probe", "--json", src});
    QCOMPARE(probe.code, 0);
    // The comma belongs to the check: it pins the end of the number, so 2.3700001 would not match.
    QVERIFY2(probe.outBytes.contains("\"durationSeconds\":2.37,"), probe.outBytes.constData());

    const CliResult convert = m_cli.run({"convert", "--json", "-o", newFolder(), src});
    QCOMPARE(convert.code, 0);
    // Finds four or more decimals in any key ending in "Seconds": 2.37 passes, 2.3699999999999997
    // is caught.
    static const QRegularExpression longFraction(QStringLiteral("Seconds\":\\d+\\.\\d{4,}"));
    QVERIFY2(!longFraction.match(QString::fromUtf8(convert.outBytes)).hasMatch(), convert.outBytes.constData());
    const QList<QJsonObject> events = jsonLines(convert.outBytes);
    QVERIFY(!events.isEmpty());
    // QCOMPARE compares doubles with a tolerance and would accept 2.3699999999999997. This line
    // checks the value; the text searches above check how it is written.
    QCOMPARE(events.first().value("durationSeconds").toDouble(), 2.37);
    QCOMPARE(events.last().value("event").toString(), QStringLiteral("summary"));
    // The default of -1 keeps a missing or non-numeric "schema" from being read as a version
    // number.
    QCOMPARE(events.last().value("schema").toInt(-1), 1);
}

// The guiless main creates a QCoreApplication, so the test process itself needs no display; the
// window it starts gets the offscreen platform from its environment.
QTEST_GUILESS_MAIN(TestCliConventions)
#include "test_cli_conventions.moc"

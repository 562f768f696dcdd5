// SPDX-License-Identifier: GPL-3.0-or-later
// reelvane-cli driven by scripts and schedulers: the JSON events and their
// codes, lists of files with any names, what goes to which stream, and GNU
// parallel running several conversions at once. The built program, the real
// encoder (the fake one only for failures the real one cannot be made to show).

#include "run/FailureWording.h"
#include "run/OutcomeCodeList.h"
#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "OutputCheck.h"
#include "CliRunner.h"
#include "TestSupport.h"

#include <QMap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace TestSupport;

namespace {
// Every line of standard output as a JSON object; a line that is not one fails.
QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> objects;
    const QList<QByteArray> lines = out.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() && i == lines.size() - 1)
            break;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i], &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            qWarning("not a JSON object: %s", lines[i].constData());
            return {};
        }
        objects << doc.object();
    }
    return objects;
}

QList<QJsonObject> eventsOf(const QList<QJsonObject> &all, const QString &event)
{
    QList<QJsonObject> found;
    for (const QJsonObject &o : all)
        if (o.value("event").toString() == event)
            found << o;
    return found;
}

QSet<QString> keysOf(const QJsonObject &o)
{
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// A converted clip as the encoder left it: H.264 at the expected size and length.
void verifyConverted(const QString &path, int width, int height, double seconds)
{
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    const VideoFacts facts = videoFacts(path);
    QVERIFY2(facts.found, qPrintable(path));
    QCOMPARE(QStringLiteral("%1x%2").arg(facts.width).arg(facts.height), QStringLiteral("%1x%2").arg(width).arg(height));
    QVERIFY2(qAbs(facts.duration - seconds) < 0.2, qPrintable(QString::number(facts.duration)));
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name", "-of",
                            "default=nw=1:nk=1", path});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("h264"));
}
}

class TestCliScripts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void probeJsonSharesOneKeySet();
    void convertJsonEvents();
    void convertJsonFailureCodes_data();
    void convertJsonFailureCodes();
    void manualListsEveryCode();

    void filesFromOddNames_data();
    void filesFromOddNames();
    void filesFromErrors_data();
    void filesFromErrors();

    void streamsAndProgressLines_data();
    void streamsAndProgressLines();
    void signalWhileExamining_data();
    void signalWhileExamining();

    void gnuParallelRecipe();
    void gnuParallelTimeoutStopsAJobInOrder();

private:
    QString newFolder();

    QTemporaryDir m_home;
    QList<QTemporaryDir *> m_dirs;
    CliRunner m_cli;
};

void TestCliScripts::initTestCase()
{
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
    useScratchHome(m_home.path());
    installTexts();
    m_cli = CliRunner(cliEnvironment(m_home.path())).with("TERM", "xterm");
}

QString TestCliScripts::newFolder()
{
    auto *dir = new QTemporaryDir;
    m_dirs.append(dir);
    return dir->path();
}

// ---- JSON -----------------------------------------------------------------------

void TestCliScripts::probeJsonSharesOneKeySet()
{
    const CliResult r = m_cli.run({"probe", "--json", fixture("hevc_640x480.MP4"), fixture("h264.MP4"), fixture("notes.MP4"),
                       fixture("empty"), fixture("gone.MP4"), fixture("damaged_empty.MP4"),
                       fixture("damaged_noindex.MP4")});
    QCOMPARE(r.code, 1);
    const QList<QJsonObject> lines = jsonLines(r.outBytes);
    QCOMPARE(lines.size(), 7);
    const QStringList codes{QString(), "not-hevc", "no-video", "not-regular", "no-such-file", "empty-file", "no-index"};
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(keysOf(lines[i]), keysOf(lines[0]));
        QCOMPARE(lines[i].value("code").toString(), codes[i]);
        QCOMPARE(lines[i].value("accepted").toBool(), i == 0);
        // What does not apply is null, never left out or made up.
        QCOMPARE(lines[i].value(i == 0 ? "reason" : "durationSeconds").type(), QJsonValue::Null);
        QCOMPARE(lines[i].value(i == 0 ? "code" : "width").type(), QJsonValue::Null);
    }
    QCOMPARE(lines[0].value("duration").toString(), QStringLiteral("00:00:02.00"));
    QCOMPARE(lines[0].value("durationSeconds").toDouble(), 2.0);
    QCOMPARE(lines[1].value("reason").toString(), text("IDS_CLI_NOT_HEVC").arg("H264"));
    QCOMPARE(lines[3].value("reason").toString(), text("IDS_TXT_SOURCE_IS_FOLDER"));
}

void TestCliScripts::convertJsonEvents()
{
    const QString out = newFolder();
    const CliResult r = m_cli.run({"convert", "--json", "-o", out, fixture("hevc_long.MP4"), fixture("h264.MP4"),
                       fixture("missing.MP4"), fixture("hevc_640x480.MP4")});
    QCOMPARE(r.code, 1);
    // Nothing but the events on standard output: every line is one JSON object.
    const QList<QJsonObject> events = jsonLines(r.outBytes);
    QVERIFY2(events.size() >= 7, r.outBytes.constData());

    // Taken in: one event per file in the order given, accepted and refused alike keyed.
    const QStringList intake{"accepted", "refused", "refused", "accepted"};
    for (int i = 0; i < intake.size(); ++i) {
        QCOMPARE(events[i].value("event").toString(), intake[i]);
        QCOMPARE(keysOf(events[i]), keysOf(events[0]));
    }
    QCOMPARE(events[0].value("path").toString(), fixture("hevc_long.MP4"));
    QCOMPARE(events[0].value("number").toInt(), 1);
    QCOMPARE(events[0].value("of").toInt(), 2);
    QCOMPARE(events[0].value("durationSeconds").toDouble(), 20.0);
    QCOMPARE(events[0].value("code").type(), QJsonValue::Null);
    QCOMPARE(events[1].value("code").toString(), QStringLiteral("not-hevc"));
    QCOMPARE(events[1].value("reason").toString(), text("IDS_CLI_NOT_HEVC").arg("H264"));
    QCOMPARE(events[2].value("code").toString(), QStringLiteral("no-such-file"));
    QCOMPARE(events[2].value("number").type(), QJsonValue::Null);
    QCOMPARE(events[3].value("number").toInt(), 2);

    // Progress of the long clip, then one result per accepted file, then the summary.
    const QList<QJsonObject> progress = eventsOf(events, "progress");
    QVERIFY(!progress.isEmpty());
    QMap<QString, double> lastPosition; // of each file
    for (const QJsonObject &p : progress) {
        QVERIFY(p.value("percent").toInt() >= 0 && p.value("percent").toInt() <= 100);
        const QString path = p.value("path").toString();
        QVERIFY(p.value("positionSeconds").toDouble() >= lastPosition.value(path, -1));
        lastPosition[path] = p.value("positionSeconds").toDouble();
    }
    const QList<QJsonObject> results = eventsOf(events, "result");
    QCOMPARE(results.size(), 2);
    const int sizes[][2] = {{640, 480}, {640, 480}};
    const double lengths[] = {20.0, 2.0};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(results[i].value("outcome").toString(), QStringLiteral("converted"));
        QCOMPARE(results[i].value("code").type(), QJsonValue::Null);
        QCOMPARE(results[i].value("number").toInt(), i + 1);
        verifyConverted(results[i].value("output").toString(), sizes[i][0], sizes[i][1], lengths[i]);
    }
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
    const QJsonObject summary = events.last();
    QCOMPARE(summary.value("event").toString(), QStringLiteral("summary"));
    QCOMPARE(summary.value("files").toInt(), 4);
    QCOMPARE(summary.value("converted").toInt(), 2);
    QCOMPARE(summary.value("refused").toInt(), 2);
    QCOMPARE(summary.value("failed").toInt(), 0);
    QCOMPARE(summary.value("signal").type(), QJsonValue::Null);
    QCOMPARE(summary.value("exitStatus").toInt(), 1);
}

// The manual's list of codes (its items up to the "other" sentence) is the
// program's: a code it emits that the manual does not explain, or one the
// manual names that no longer exists, fails here. The JSON writers pass every
// code through OutcomeCodeList::listed, so nothing else can reach a script.
void TestCliScripts::manualListsEveryCode()
{
    QFile manual(QStringLiteral(TEST_SOURCE_DIR "/../docs/reelvane-cli.1.md"));
    QVERIFY(manual.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(manual.readAll());
    const qsizetype begin = text.indexOf("`code` is a stable English word");
    const qsizetype end = text.indexOf("gets the code `other`.", begin);
    QVERIFY(begin >= 0 && end > begin);
    QSet<QString> listed{QStringLiteral("other")};
    const QRegularExpression word("`([a-z]+(?:-[a-z]+)*)`");
    for (QRegularExpressionMatchIterator it = word.globalMatch(text.mid(begin, end - begin)); it.hasNext();)
        listed << it.next().captured(1);
    listed.remove(QStringLiteral("code")); // the key itself, named in the opening sentence
    const QStringList all = OutcomeCodeList::all();
    QCOMPARE(listed, QSet<QString>(all.begin(), all.end()));

    // Each failure the engine records has its code among them.
    for (FailureKind kind : {FailureKind::Encoder, FailureKind::DiskFull, FailureKind::FolderGone,
                             FailureKind::SourceGone, FailureKind::Unverified, FailureKind::NotPlaced,
                             FailureKind::NoLength, FailureKind::EncoderMissing, FailureKind::FolderReplaced,
                             FailureKind::DamagedSource}) {
        JobFailure failure;
        failure.kind = kind;
        const QString code = FailureWording::code(failure, QString());
        QVERIFY2(all.contains(code), qPrintable(code));
    }
    QCOMPARE(OutcomeCodeList::listed(QStringLiteral("folder-refused")), QStringLiteral("folder-refused"));
    QCOMPARE(OutcomeCodeList::listed(QStringLiteral("a-code-nobody-wrote-down")), QStringLiteral("other"));
    QCOMPARE(OutcomeCodeList::listed(QString()), QString());
}

void TestCliScripts::convertJsonFailureCodes_data()
{
    // The fake encoder's script for the first clip; the second one comes after it.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reasonKey");
    QTest::addColumn<QString>("nextOutcome");
    QTest::addColumn<QString>("nextCode");

    // The encoder's complaint comes with a position, in one piece of its output, as the real one writes it.
    const QString status = "say frame=   11 fps=0.0 q=28.0 size=     300kB time=00:00:00.60 bitrate= 100.0kbits/s "
                           "speed=1.00x    \\r";
    QTest::newRow("drive full") << "banner\nstatus 00:00:00.50\nwrite 4000\n" + status
                                       + "av_interleaved_write_frame(): No space left on device\\n\nhold\n"
                                << QStringList{} << "drive-full" << "IDS_CLI_FAILED_DISKFULL" << "not-converted"
                                << "stopped";
    QTest::newRow("encoder error, stop") << "banner\nstatus 00:00:00.50\n" + status + "[libx264 @ 0x1] error while encoding\\n\nhold\n"
                                         << QStringList{"--on-error", "stop"} << "encoder-error"
                                         << "IDS_CLI_FAILED_ENCODER" << "not-converted" << "stopped";
    QTest::newRow("encoder error, skip") << "banner\nstatus 00:00:00.50\n" + status + "[libx264 @ 0x1] error while encoding\\n\nhold\n"
                                         << QStringList{"--on-error", "skip"} << "encoder-error"
                                         << "IDS_CLI_FAILED_ENCODER" << "failed" << "encoder-error";
    // The encoder ends normally, but what it wrote is no movie: the output check refuses it.
    QTest::newRow("output check fails") << "banner\nstatus 00:00:00.50\nwrite 4000\nfinal\nexit 0\n"
                                        << QStringList{"--on-error", "skip"} << "verify-failed"
                                        << "IDS_CLI_FAILED_UNVERIFIED" << "failed" << "verify-failed";
}

void TestCliScripts::convertJsonFailureCodes()
{
    QFETCH(QString, script);
    QFETCH(QStringList, options);
    QFETCH(QString, code);
    QFETCH(QString, reasonKey);
    QFETCH(QString, nextOutcome);
    QFETCH(QString, nextCode);
    // The real encoder examines the clips and checks the outputs (FAKE_FFMPEG_REAL); the fake one converts them.
    const QString bin = newFolder();
    const QString scriptPath = bin + "/convert.script";
    {
        QFile f(scriptPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    const CliRunner fake = m_cli.with("REELVANE_FFMPEG", fakeEncoderPath())
                               .with("FAKE_FFMPEG_REAL", QStandardPaths::findExecutable("ffmpeg"))
                               .with("FAKE_FFMPEG_SCRIPT", scriptPath);
    const QString out = newFolder();
    const CliResult r = fake.run(QStringList{"convert", "--json", "-o", out} + options
                                 + QStringList{fixture("hevc_640x480.MP4"), fixture("hevc_silent.MP4")});
    QCOMPARE(r.code, 1);
    const QList<QJsonObject> results = eventsOf(jsonLines(r.outBytes), "result");
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].value("outcome").toString(), QStringLiteral("failed"));
    QCOMPARE(results[0].value("code").toString(), code);
    // The cause, then what was found in parentheses (the encoder's own error line).
    const QString reason = results[0].value("reason").toString();
    QVERIFY2(reason.startsWith(text(qPrintable(reasonKey)) + QStringLiteral(" (")) && reason.endsWith(QLatin1Char(')')),
             qPrintable(reason));
    QCOMPARE(results[0].value("output").type(), QJsonValue::Null);
    QCOMPARE(results[1].value("outcome").toString(), nextOutcome);
    QCOMPARE(results[1].value("code").toString(), nextCode);
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{}); // partial outputs deleted
}

// ---- --files-from -----------------------------------------------------------------

void TestCliScripts::filesFromOddNames_data()
{
    QTest::addColumn<QString>("from");     // "file" or "-" (standard input)
    QTest::addColumn<bool>("nul");
    QTest::addColumn<QStringList>("names"); // copies of a clip, listed in this order
    QTest::addColumn<QString>("onTheLine"); // one more clip named on the command line
    QTest::addColumn<bool>("crlf");         // the lines end in CR LF, as written on Windows

    QTest::newRow("lines in a file") << "file" << false << QStringList{"two  spaces .MP4", "-dash.MP4", "%1 it's.MP4"}
                                     << QString() << false;
    QTest::newRow("lines on standard input") << "-" << false << QStringList{"-o.MP4", "tab\there.MP4"}
                                             << "on the line.MP4" << false;
    QTest::newRow("NUL on standard input") << "-" << true << QStringList{"new\nline.MP4", " lead.MP4"} << QString()
                                           << false;
    QTest::newRow("CR LF lines in a file") << "file" << false << QStringList{"windows.MP4", "trailing blank .MP4"}
                                           << QString() << true;
}

void TestCliScripts::filesFromOddNames()
{
    QFETCH(QString, from);
    QFETCH(bool, nul);
    QFETCH(QStringList, names);
    QFETCH(QString, onTheLine);
    QFETCH(bool, crlf);
    const QString src = newFolder();
    // Names relative to the working folder, so a leading dash or blank leads the entry.
    QByteArray list;
    for (const QString &name : names) {
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), src + "/" + name));
        list += QFile::encodeName(name) + (nul ? QByteArray(1, '\0') : crlf ? QByteArray("\r\n") : QByteArray("\n"));
    }
    list += nul ? QByteArray(1, '\0') : QByteArray("\n"); // an empty entry is left out
    // Copies of one clip: converted again each, as their names are what is tested.
    QStringList args{"convert", "--json", "--again", "-o", newFolder(), "--files-from"};
    QByteArray input;
    if (from == "file") {
        const QString listPath = src + "/list.txt";
        QFile f(listPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(list);
        args << listPath;
    } else {
        args << "-";
        input = list;
    }
    if (nul)
        args << "--null";
    QStringList expected = names;
    if (!onTheLine.isEmpty()) {
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), src + "/" + onTheLine));
        args << src + "/" + onTheLine;
        expected.prepend(onTheLine); // the command line's files come first
    }
    const CliResult r = m_cli.input(input).in(src).run(args);
    QVERIFY2(r.code == 0, qPrintable(QString::fromUtf8(r.outBytes) + r.err));
    const QList<QJsonObject> accepted = eventsOf(jsonLines(r.outBytes), "accepted");
    QCOMPARE(accepted.size(), expected.size());
    const QList<QJsonObject> results = eventsOf(jsonLines(r.outBytes), "result");
    QCOMPARE(results.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(accepted[i].value("path").toString(), src + "/" + expected[i]);
        const QString output = results[i].value("output").toString();
        QCOMPARE(QFileInfo(output).fileName(),
                 expected[i].left(expected[i].lastIndexOf('.')) + QStringLiteral("_HQ_640x480.mp4"));
        verifyConverted(output, 640, 480, 2.0);
    }
}

void TestCliScripts::filesFromErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("list missing") << QStringList{"probe", "--files-from", "{dir}/none.txt"} << 1
                                  << text("IDS_CLI_ERR_LIST_UNREADABLE").arg("{dir}/none.txt", "No such file or directory");
    QTest::newRow("--null without a list") << QStringList{"probe", "--null", "{clip}"} << 2
                                           << text("IDS_CLI_ERR_NULL_WITHOUT_LIST");
    QTest::newRow("list value missing") << QStringList{"probe", "{clip}", "--files-from"} << 2
                                        << text("IDS_CLI_ERR_MISSING_VALUE").arg("--files-from");
    QTest::newRow("--null takes no value") << QStringList{"probe", "--files-from", "-", "--null=yes"} << 2
                                           << text("IDS_CLI_ERR_NO_VALUE").arg("--null");
}

void TestCliScripts::filesFromErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString dir = newFolder();
    for (QString &a : args)
        a.replace("{dir}", dir).replace("{clip}", fixture("hevc_640x480.MP4"));
    message.replace("{dir}", dir);
    const CliResult r = m_cli.run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.startsWith("reelvane-cli: " + message + "\n"), qPrintable(r.err));
    QCOMPARE(r.outBytes, QByteArray());

    // An empty list is nothing to do, not a fault: a scheduler's empty card.
    const CliResult empty = m_cli.run({"convert", "--json", "-o", dir, "--files-from", "-"});
    QCOMPARE(empty.code, 0);
    const QList<QJsonObject> events = jsonLines(empty.outBytes);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].value("event").toString(), QStringLiteral("summary"));
    QCOMPARE(events[0].value("files").toInt(), 0);
}

// ---- standard output, standard error and the progress line ------------------------

void TestCliScripts::streamsAndProgressLines_data()
{
    QTest::addColumn<QString>("term");     // the TERM of the run; empty: no terminal at all
    QTest::addColumn<int>("columns");      // the terminal's width
    QTest::addColumn<bool>("redrawn");

    QTest::newRow("no terminal") << QString() << 0 << false;
    QTest::newRow("TERM=dumb") << "dumb" << 80 << false;
    QTest::newRow("narrow terminal") << "xterm" << 40 << true;
}

void TestCliScripts::streamsAndProgressLines()
{
    QFETCH(QString, term);
    QFETCH(int, columns);
    QFETCH(bool, redrawn);
    const QString src = newFolder();
    const QString name = "a clip whose name is far too long for a narrow terminal.MP4";
    QVERIFY(QFile::copy(fixture("hevc_long.MP4"), src + "/" + name));
    const QString out = newFolder();
    const QStringList args{"convert", "-o", out, src + "/" + name};
    const QString resultLine = "[1/1] " + name + "  " + text("IDS_CLI_CONVERTED").arg(out + "/" + name.chopped(4)
                                                                                     + "_HQ_640x480.mp4") + "\n";
    if (term.isEmpty()) {
        // Results on standard output, progress on standard error, as plain lines.
        const CliResult r = m_cli.run(args);
        QCOMPARE(r.code, 0);
        QCOMPARE(QString::fromUtf8(r.outBytes), resultLine + text("IDS_CLI_SUMMARY").arg(1).arg(1).arg(0).arg(0).arg(0).arg(0) + "\n");
        QVERIFY2(r.err.startsWith("[1/1] " + name + "  0 %\n"), qPrintable(r.err));
        QVERIFY(!r.err.contains('\r'));
        return;
    }
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        QSKIP("script(1) is not installed");
    QStringList command{cliPath()};
    command += args;
    for (QString &word : command)
        word = "'" + word + "'";
    QProcess p;
    QProcessEnvironment env = m_cli.environment();
    env.insert("TERM", term);
    p.setProcessEnvironment(env);
    p.start(script, {"-qec", QStringLiteral("stty cols %1; exec ").arg(columns) + command.join(' '), "/dev/null"});
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    const QString screen = QString::fromUtf8(p.readAll()).remove("\r\n").remove('\n');
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(screen.contains(resultLine.chopped(1)), qPrintable(screen));
    if (!redrawn) {
        QVERIFY2(!screen.contains("\x1b[K"), qPrintable(screen));
        QVERIFY(screen.contains("[1/1] " + name + "  0 %"));
        return;
    }
    // Each drawing erases the line and writes one that fits, the name shortened in its middle.
    const QStringList drawings = screen.split("\r\x1b[K", Qt::SkipEmptyParts);
    QVERIFY2(drawings.size() >= 2, qPrintable(screen));
    QString previous;
    int progressDrawings = 0;
    for (const QString &d : drawings) {
        if (!d.contains(" %"))
            continue; // the result line after the last erase
        ++progressDrawings;
        QVERIFY2(d.size() < columns, qPrintable(d));
        QVERIFY2(d.startsWith("[1/1] a") && d.contains(QChar(0x2026)) && d.contains(".MP4  "), qPrintable(d));
        QVERIFY2(d != previous, qPrintable(d)); // drawn once per change
        previous = d;
    }
    QVERIFY(progressDrawings >= 1);
}

void TestCliScripts::signalWhileExamining_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("probe, SIGTERM") << "probe" << int(SIGTERM) << 143;
    QTest::newRow("convert, SIGINT") << "convert" << int(SIGINT) << 130;
}

void TestCliScripts::signalWhileExamining()
{
    QFETCH(QString, command);
    QFETCH(int, signalNumber);
    QFETCH(int, exitStatus);
    // An encoder that never answers the probe keeps the program examining the file.
    const QString bin = newFolder();
    const QString marker = QStringLiteral("%1.%2").arg(61).arg(signalNumber + 10);
    const QString encoder = writeShellScript(bin + "/ffmpeg", "exec sleep " + marker.toUtf8() + "\n");
    QVERIFY(!encoder.isEmpty());
    QProcess p;
    QProcessEnvironment env = m_cli.environment();
    env.insert("REELVANE_FFMPEG", encoder);
    p.setProcessEnvironment(env);
    QStringList args{command, "--json", fixture("hevc_640x480.MP4")};
    if (command == "convert")
        args << "-o" << newFolder();
    p.start(cliPath(), args);
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    auto sleeping = [&] {
        for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile f("/proc/" + pid + "/cmdline");
            if (pid.toInt() > 0 && f.open(QIODevice::ReadOnly) && f.readAll().contains(marker.toUtf8()))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sleeping(), 20000);
    QCOMPARE(::kill(pid_t(p.processId()), signalNumber), 0);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitStatus);
    QTRY_VERIFY_WITH_TIMEOUT(!sleeping(), 10000); // the probe was ended, not left behind
    if (command == "convert") {
        const QList<QJsonObject> events = jsonLines(p.readAllStandardOutput());
        QVERIFY(!events.isEmpty());
        QCOMPARE(events.first().value("code").toString(), QStringLiteral("interrupted"));
        QCOMPARE(events.last().value("signal").toString(), QStringLiteral("SIGINT"));
        QCOMPARE(events.last().value("exitStatus").toInt(), 130);
    }
}

// ---- GNU parallel -------------------------------------------------------------------

void TestCliScripts::gnuParallelRecipe()
{
    const QString parallel = QStandardPaths::findExecutable("parallel");
    QVERIFY2(!parallel.isEmpty(), "GNU parallel is not installed (scripts/install-deps.sh installs it)");
    // The recipe: one job per clip, two job slots, a shared output folder, the
    // exit statuses in the job log and the JSON events on standard output.
    const QString out = newFolder();
    const QString work = newFolder();
    const QStringList clips{fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_silent.MP4"),
                            fixture("hevc_turned_270.MP4"), fixture("h264.MP4")};
    QProcess p;
    p.setProcessEnvironment(m_cli.environment());
    p.setWorkingDirectory(work);
    p.start(parallel, QStringList{"--will-cite", "-j2", "--joblog", work + "/jobs.log", cliPath(), "convert", "--json",
                                  "-o", out, "{}", ":::"} + clips);
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(300000));
    const QByteArray events = p.readAllStandardOutput();
    // parallel's own status: the number of jobs that failed (the H.264 clip).
    QCOMPARE(p.exitCode(), 1);

    QFile log(work + "/jobs.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = log.readAll().trimmed().split('\n');
    QCOMPARE(rows.size(), clips.size() + 1); // a header, then one row per job
    for (const QByteArray &row : rows.mid(1)) {
        const QList<QByteArray> fields = row.split('\t');
        QVERIFY2(fields.size() >= 9, row.constData());
        const bool refused = fields.last().contains("h264.MP4");
        QCOMPARE(fields[6].toInt(), refused ? 1 : 0); // Exitval
    }

    const QList<QJsonObject> all = jsonLines(events);
    QCOMPARE(eventsOf(all, "summary").size(), clips.size());
    const QList<QJsonObject> refused = eventsOf(all, "refused");
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0].value("code").toString(), QStringLiteral("not-hevc"));
    QMap<QString, QString> outputs;
    for (const QJsonObject &r : eventsOf(all, "result")) {
        QCOMPARE(r.value("outcome").toString(), QStringLiteral("converted"));
        outputs.insert(QFileInfo(r.value("path").toString()).fileName(), r.value("output").toString());
    }
    QCOMPARE(outputs.size(), 4);
    verifyConverted(outputs.value("hevc_640x480.MP4"), 640, 480, 2.0);
    verifyConverted(outputs.value("hevc_1280x720.MP4"), 1280, 720, 1.0);
    verifyConverted(outputs.value("hevc_silent.MP4"), 640, 480, 2.0);
    verifyConverted(outputs.value("hevc_turned_270.MP4"), 1080, 1920, 0.5);
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 4);
}

void TestCliScripts::gnuParallelTimeoutStopsAJobInOrder()
{
    const QString parallel = QStandardPaths::findExecutable("parallel");
    QVERIFY2(!parallel.isEmpty(), "GNU parallel is not installed (scripts/install-deps.sh installs it)");
    // A conversion that never ends (the fake encoder reports the same position
    // until a signal), ended by parallel's --timeout with SIGTERM and time to clean up.
    const QString bin = newFolder();
    const QString scriptPath = bin + "/keep.script";
    {
        QFile f(scriptPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("banner\nwrite 4000\nkeep 00:00:00.50\n");
    }
    QProcessEnvironment env = m_cli.environment();
    env.insert("REELVANE_FFMPEG", fakeEncoderPath());
    env.insert("FAKE_FFMPEG_REAL", QStandardPaths::findExecutable("ffmpeg"));
    env.insert("FAKE_FFMPEG_SCRIPT", scriptPath);
    const QString out = newFolder();
    const QString work = newFolder();
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work);
    p.start(parallel, {"--will-cite", "-j2", "--timeout", "3", "--term-seq", "TERM,30000,KILL,25", "--joblog",
                       work + "/jobs.log", cliPath(), "convert", "--json", "-o", out, "{}", ":::",
                       fixture("hevc_640x480.MP4")});
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QFile log(work + "/jobs.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = log.readAll().trimmed().split('\n');
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].split('\t').value(6), QByteArray("143")); // Exitval: stopped by SIGTERM
    const QList<QJsonObject> events = jsonLines(p.readAllStandardOutput());
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.last().value("event").toString(), QStringLiteral("summary"));
    QCOMPARE(events.last().value("signal").toString(), QStringLiteral("SIGTERM"));
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{}); // the partial output was deleted
}

QTEST_GUILESS_MAIN(TestCliScripts)
#include "test_cli_scripts.moc"

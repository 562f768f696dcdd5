// SPDX-License-Identifier: GPL-3.0-or-later
// reelvane-cli where the world moves under a run: the program suspended while
// it waits for the encoder, the output folder deleted (or made again) during
// an encode, and damaged recordings from a card. The real encoder throughout;
// outputs are judged with ffprobe.

#include "LocalizedStrings.h"
#include "EngineHarness.h"
#include "MediaCheck.h"
#include "CliRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace TestSupport;

namespace {
QList<QJsonObject> jsonEvents(const QByteArray &out, const QString &event)
{
    QList<QJsonObject> events;
    for (const QByteArray &line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("event").toString() == event)
            events.append(o);
    }
    return events;
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

double durationOf(const QJsonObject &probe)
{
    return probe.value("format").toObject().value("duration").toString().toDouble();
}

// The newest conversion log of that source, as text.
QString newestLog(const QString &home, const QString &sourceName)
{
    const QString folder = home + "/.local/state/reelvane/logs";
    const QStringList logs = QDir(folder).entryList({"*" + QFileInfo(sourceName).completeBaseName() + ".log"},
                                                    QDir::Files, QDir::Time);
    QFile f(folder + "/" + logs.value(0));
    return !logs.isEmpty() && f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                                          : "no log in " + folder + ": " + QDir(folder).entryList().join(' ');
}
}

class TestCliHazards : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void suspendUsesUpNoWait_data();
    void suspendUsesUpNoWait();
    void outputFolderLostMidEncode_data();
    void outputFolderLostMidEncode();
    void damagedRecordings_data();
    void damagedRecordings();

private:
    QProcessEnvironment environment() const;
    QString newFolder();

    QTemporaryDir m_home;
    QList<QTemporaryDir *> m_dirs;
};

void TestCliHazards::initTestCase()
{
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
    useScratchHome(m_home.path());
    installTexts();
}

QProcessEnvironment TestCliHazards::environment() const
{
    return cliEnvironment(m_home.path());
}

QString TestCliHazards::newFolder()
{
    auto *dir = new QTemporaryDir;
    m_dirs.append(dir);
    return dir->path();
}

// Ctrl+Z, SIGSTOP of the process group or a laptop lid: the program and its
// encoder are frozen together for longer than the wait allows. On waking the
// wait starts over, and the good file is neither refused nor deleted.
void TestCliHazards::suspendUsesUpNoWait_data()
{
    QTest::addColumn<QString>("phase"); // which encoder run is frozen: "probe" or "check"
    QTest::addColumn<bool>("wholeGroup"); // the program with it, or the encoder alone
    QTest::newRow("around the probe") << "probe" << true;
    QTest::newRow("around the output check") << "check" << true;
    QTest::newRow("the checking encoder alone") << "check" << false;
}

void TestCliHazards::suspendUsesUpNoWait()
{
    QFETCH(QString, phase);
    QFETCH(bool, wholeGroup);
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY(!ffmpeg.isEmpty());
    // The probe ("-i FILE") and the output check ("-hide_banner -i FILE") start
    // late, as on a slow card: time enough to freeze the group around them.
    const QString bin = newFolder();
    const QString marks = newFolder();
    const QString wrapper = writeShellScript(bin + "/ffmpeg",
                                             "if [ \"$#\" -le 3 ] && { [ \"$1\" = -i ] || [ \"$2\" = -i ]; }; then\n"
                                             "  if [ \"$1\" = -hide_banner ]; then m=check; else m=probe; fi\n"
                                             "  echo $$ > \"$MARKS/$m.tmp\"; mv \"$MARKS/$m.tmp\" \"$MARKS/$m\"\n"
                                             "  sleep 0.5\n"
                                             "fi\n"
                                             "exec " + ffmpeg.toUtf8() + " \"$@\"\n");
    QVERIFY(!wrapper.isEmpty());
    QProcessEnvironment env = environment();
    env.insert("REELVANE_FFMPEG", wrapper);
    env.insert("MARKS", marks);
    env.insert("REELVANE_PROBE_SILENCE_MS", "2000");
    env.insert("REELVANE_VERIFY_TIMEOUT_MS", "2000");
    const QString out = newFolder();
    const QString source = fixture("hevc_640x480.MP4");

    QProcess p;
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setpgid(0, 0); }); // a group of its own, as a shell's job
    p.start(cliPath(), phase == "probe" ? QStringList{"probe", source} : QStringList{"convert", "-o", out, source});
    p.closeWriteChannel();
    QVERIFY(p.waitForStarted());
    const QString mark = marks + "/" + phase;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 120000);
    // The marker holds the encoder's pid (exec keeps it).
    QFile markFile(mark);
    QVERIFY(markFile.open(QIODevice::ReadOnly));
    const pid_t target = wholeGroup ? -pid_t(p.processId()) : pid_t(markFile.readAll().trimmed().toInt());
    QVERIFY(target != 0);
    QCOMPARE(::kill(target, SIGSTOP), 0);
    QTest::qWait(3500); // longer than the 2 s the encoder may take
    QCOMPARE(::kill(target, SIGCONT), 0);
    QVERIFY(p.waitForFinished(120000));
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 0);
    if (phase == "probe") {
        QVERIFY2(stdoutText.startsWith("hevc_640x480.MP4  duration=00:00:02.00"), qPrintable(stdoutText));
        return;
    }
    QCOMPARE(filesIn(out), QStringList{"hevc_640x480_HQ_640x480.mp4"});
    const QJsonObject probe = probeJson(out + "/hevc_640x480_HQ_640x480.mp4");
    QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
    QVERIFY2(std::abs(durationOf(probe) - 2.0) < 0.5, qPrintable(QString::number(durationOf(probe))));
}

// The output folder deleted while the encoder writes into it is noticed at
// once, the encoder ended and the folder named; one deleted and made again is
// named as such, and the files after it go into the new folder.
void TestCliHazards::outputFolderLostMidEncode_data()
{
    QTest::addColumn<bool>("madeAgain");
    QTest::newRow("deleted") << false;
    QTest::newRow("deleted and made again") << true;
}

void TestCliHazards::outputFolderLostMidEncode()
{
    QFETCH(bool, madeAgain);
    const QString parent = newFolder();
    const QString out = parent + "/out";
    QVERIFY(QDir().mkpath(out));
    QProcess p;
    p.setProcessEnvironment(environment());
    // Made large, the 20 s clip takes the encoder some seconds.
    p.start(cliPath(), {"convert", "--json", "-r", "1920x1080", "-o", out, fixture("hevc_long.MP4"),
                        fixture("hevc_640x480.MP4")});
    p.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(!filesIn(out).isEmpty(), 120000); // its partial file: the encode is under way
    QVERIFY(QDir(out).removeRecursively());
    if (madeAgain)
        QVERIFY(QDir().mkpath(out));
    QVERIFY(p.waitForFinished(180000));
    const QByteArray stdoutBytes = p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 1);

    const QList<QJsonObject> results = jsonEvents(stdoutBytes, "result");
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].value("outcome").toString(), QStringLiteral("failed"));
    QCOMPARE(results[0].value("code").toString(), QStringLiteral("folder-gone"));
    const QString reason = results[0].value("reason").toString();
    QVERIFY2(reason.contains(out), qPrintable(reason));
    QVERIFY2(reason.startsWith(text(madeAgain ? "IDS_CLI_FAILED_FOLDER_REPLACED" : "IDS_CLI_FAILED_FOLDER_GONE")),
             qPrintable(reason));
    // Settled while the encoder was still at work: before its final line.
    const QString log = newestLog(m_home.path(), "hevc_long.MP4");
    const qsizetype verdict = log.indexOf("verdict: not converted");
    QVERIFY2(verdict >= 0, qPrintable(log));
    QVERIFY2(log.indexOf("LPSNR=") < 0 || verdict < log.indexOf("LPSNR="), qPrintable(log));
    if (!madeAgain) {
        QCOMPARE(results[1].value("outcome").toString(), QStringLiteral("not-converted"));
        QVERIFY(!QFileInfo::exists(out));
        return;
    }
    QCOMPARE(results[1].value("outcome").toString(), QStringLiteral("converted"));
    QCOMPARE(filesIn(out), QStringList{"hevc_640x480_HQ_1920x1080.mp4"});
    const QJsonObject probe = probeJson(out + "/hevc_640x480_HQ_1920x1080.mp4");
    QCOMPARE(streamField(probe, "video", "width"), QStringLiteral("1920"));
    QVERIFY2(std::abs(durationOf(probe) - 2.0) < 0.5, qPrintable(QString::number(durationOf(probe))));
}

// The four damaged recordings of the fixture script, each with its reason;
// the two that decode in part are skipped without a terminal, converted as
// far as they decode with --damaged salvage, and stop the run with stop.
void TestCliHazards::damagedRecordings_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("answer"); // skip, salvage or stop
    QTest::newRow("no terminal: skipped") << QStringList{} << "skip";
    QTest::newRow("salvage") << QStringList{"--damaged", "salvage"} << "salvage";
    QTest::newRow("stop") << QStringList{"--damaged", "stop"} << "stop";
}

void TestCliHazards::damagedRecordings()
{
    QFETCH(QStringList, options);
    QFETCH(QString, answer);
    const QString out = newFolder();
    const CliResult cli = CliRunner(environment()).bound(180000).run(
        QStringList{"convert", "--json", "-o", out} + options
        + QStringList{fixture("damaged_empty.MP4"), fixture("damaged_noindex.MP4"), fixture("damaged_cut.MP4"),
                      fixture("damaged_sector.MP4")});
    QVERIFY(cli.finished);
    const QByteArray stdoutBytes = cli.outBytes;
    QCOMPARE(cli.code, 1);

    const QList<QJsonObject> refused = jsonEvents(stdoutBytes, "refused");
    QCOMPARE(refused.size(), 2);
    QCOMPARE(refused[0].value("code").toString(), QStringLiteral("empty-file"));
    QCOMPARE(refused[0].value("reason").toString(), text("IDS_TXT_SOURCE_EMPTY"));
    QCOMPARE(refused[1].value("code").toString(), QStringLiteral("no-index"));
    QCOMPARE(refused[1].value("reason").toString(), text("IDS_TXT_SOURCE_NO_INDEX"));

    const QList<QJsonObject> results = jsonEvents(stdoutBytes, "result");
    QCOMPARE(results.size(), 2);
    const QJsonObject summary = jsonEvents(stdoutBytes, "summary").value(0);
    if (answer == "salvage") {
        QCOMPARE(summary.value("salvaged").toInt(), 2);
        QCOMPARE(summary.value("converted").toInt(), 0);
        // Cut at 60 %: about 6 s of its 10 decode. The bad sector costs a few frames only.
        const struct { double low, high; } lengths[] = {{4.0, 8.0}, {9.5, 10.5}};
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(results[i].value("outcome").toString(), QStringLiteral("salvaged"));
            QCOMPARE(results[i].value("code").toString(), QStringLiteral("damaged-source"));
            const QString output = results[i].value("output").toString();
            const QJsonObject probe = probeJson(output);
            QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
            QCOMPARE(streamField(probe, "video", "width"), QStringLiteral("640"));
            const double seconds = durationOf(probe);
            QVERIFY2(seconds >= lengths[i].low && seconds <= lengths[i].high, qPrintable(QString::number(seconds)));
            // The result says how much of it there is.
            const QRegularExpressionMatch said = QRegularExpression(
                "^" + QRegularExpression::escape(text("IDS_CLI_SALVAGED").arg("XSECONDSX", "10", "XPATHX")).replace("XSECONDSX", "([\\d.]+)").replace("XPATHX", ".+") + "$")
                .match(results[i].value("reason").toString());
            QVERIFY2(said.hasMatch(), qPrintable(results[i].value("reason").toString()));
            QVERIFY(std::abs(said.captured(1).toDouble() - seconds) < 0.3);
        }
        QCOMPARE(filesIn(out).size(), 2);
        return;
    }
    // Not converted: the reason says where the decoder met the damage (near
    // 6 s and 5 s of the 10, not the encoder's lagging position).
    QCOMPARE(results[0].value("outcome").toString(), QStringLiteral("failed"));
    QCOMPARE(results[0].value("code").toString(), QStringLiteral("damaged-source"));
    const QRegularExpressionMatch where = QRegularExpression(
        QRegularExpression::escape(text("IDS_CLI_FAILED_DAMAGED") + " (" + text("IDS_TXT_DECODING_ERRORS_AT").arg("0:"))
        + "(\\d\\d)\\)$").match(results[0].value("reason").toString());
    QVERIFY2(where.hasMatch(), qPrintable(results[0].value("reason").toString()));
    QVERIFY2(where.captured(1).toInt() >= 3, qPrintable(where.captured(1)));
    if (answer == "skip") {
        QCOMPARE(results[1].value("outcome").toString(), QStringLiteral("failed"));
        QCOMPARE(results[1].value("code").toString(), QStringLiteral("damaged-source"));
    } else {
        QCOMPARE(results[1].value("outcome").toString(), QStringLiteral("not-converted"));
        QCOMPARE(results[1].value("code").toString(), QStringLiteral("stopped"));
    }
    QCOMPARE(filesIn(out), QStringList{}); // no partial left behind either
}

QTEST_GUILESS_MAIN(TestCliHazards)
#include "test_cli_hazards.moc"

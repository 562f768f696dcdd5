// SPDX-License-Identifier: GPL-3.0-or-later
// "Safe to erase": what `check` and a rerun say of a clip whose output was
// damaged, forged or replaced, made with plain tools (dd, truncate, an ffmpeg
// remux, a forged tag, a look-alike clip, a clip of two lenses, an index row
// pointing elsewhere, an index that cannot be used). Every case is the real
// reelvane-cli with the real encoder, judged by its exit status and its words.
#include "CliRunner.h"
#include "TestSupport.h"
#include "provenance/SourceRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// A run's first JSON event of a kind ("clip", "result", "summary").
QJsonObject first(const CliResult &run, const QString &event)
{
    return run.of(event).value(0);
}

bool sh(const QString &script)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), script});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A clip as a camera writes it: HEVC, mono AAC, 2 s; lenses 2: two video
// streams; flat: a plain picture (a smaller file).
bool makeClip(const QString &path, int hue, int lenses = 1, bool flat = false)
{
    QString inputs = flat ? QStringLiteral("-f lavfi -i color=c=blue:s=320x240:r=10 ")
                          : QStringLiteral("-f lavfi -i testsrc2=size=320x240:rate=10,hue=h=%1 ").arg(hue);
    QString maps = QStringLiteral("-map 0:v ");
    if (lenses == 2) {
        inputs += QStringLiteral("-f lavfi -i testsrc2=size=320x240:rate=10,hue=h=%1 ").arg(hue + 90);
        maps += QStringLiteral("-map 1:v ");
    }
    inputs += QStringLiteral("-f lavfi -i sine=frequency=440:sample_rate=48000 ");
    maps += QStringLiteral("-map %1:a ").arg(lenses);
    return sh(QStringLiteral("ffmpeg -hide_banner -loglevel error -y %1 %2 -t 2 -c:v libx265 -preset ultrafast "
                             "-x265-params log-level=error -tag:v hvc1 -c:a aac '%3'")
                  .arg(inputs, maps, path));
}

} // namespace

class TestCheckVerdicts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void damagedOrForgedOutputsAreNotConverted_data();
    void damagedOrForgedOutputsAreNotConverted();
    void aClipOfTwoLensesNeedsBoth();
    void coverArtIsNamedLeftOut();
    void indexRowsArePathsLikeAnyOther_data();
    void indexRowsArePathsLikeAnyOther();
    void anUnusableIndexStillGivesTheAnswers_data();
    void anUnusableIndexStillGivesTheAnswers();
    void thoroughDecodesEveryOutputAgain();
    void aStalledReadIsGivenUp();

private:
    CliResult cli(const QStringList &args, const QString &dataHome = QString()) const;
    QString card() const { return m_work.path() + QStringLiteral("/card/DCIM/100MSDCF"); }
    QString clip() const { return card() + QStringLiteral("/C0001.MP4"); }
    QString out() const { return m_work.path() + QStringLiteral("/out"); }
    QString output() const { return out() + QStringLiteral("/C0001_HQ_320x240.mp4"); }
    QString index() const { return m_home.path() + QStringLiteral("/data/reelvane/index.sqlite"); }
    // The clip's state in `check --json -o OUT CLIP`.
    QString stateOf(const CliResult &check) const { return first(check, QStringLiteral("clip")).value(QStringLiteral("state")).toString(); }
    // What a rerun does with the clip: "already-converted" or "converted" (again, into the same name).
    QString rerun() const;

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QString m_pristine;    // the clip as made once; each test takes a copy
    QString m_otherClip;   // another clip, of another picture
};

void TestCheckVerdicts::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTexts();
    m_pristine = m_home.path() + QStringLiteral("/pristine.MP4");
    m_otherClip = m_home.path() + QStringLiteral("/other.MP4");
    QVERIFY(makeClip(m_pristine, 0));
    QVERIFY(makeClip(m_otherClip, 200, 1, true));
    QVERIFY(QFileInfo(m_otherClip).size() < QFileInfo(m_pristine).size());
}

void TestCheckVerdicts::init()
{
    // A fresh card, output folder and index for every case; the clip converted once.
    m_work.~QTemporaryDir();
    new (&m_work) QTemporaryDir();
    QVERIFY(m_work.isValid());
    QDir(m_home.path() + QStringLiteral("/data")).removeRecursively();
    QVERIFY(QDir().mkpath(card()));
    QVERIFY(QDir().mkpath(out()));
    QVERIFY(QFile::copy(m_pristine, clip()));
    const CliResult converted = cli({"convert", "--json", "-o", out(), clip()});
    QCOMPARE(converted.code, 0);
    QVERIFY(QFileInfo(output()).isFile());
}

CliResult TestCheckVerdicts::cli(const QStringList &args, const QString &dataHome) const
{
    CliRunner runner = CliRunner(cliEnvironment(m_home.path())).with(QStringLiteral("REELVANE_PROBE_SILENCE_MS"),
                                                                      QStringLiteral("3000"));
    if (!dataHome.isEmpty())
        runner = runner.with(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return runner.run(args);
}

QString TestCheckVerdicts::rerun() const
{
    const CliResult r = cli({"convert", "--json", "--on-conflict", "replace", "-o", out(), clip()});
    const QString code = first(r, QStringLiteral("result")).value(QStringLiteral("code")).toString();
    // A clip converted again goes into the name every machine computes.
    if (code == QLatin1String("converted") && !QFileInfo(output()).isFile())
        return QStringLiteral("converted elsewhere");
    return code.isEmpty() ? QStringLiteral("converted") : code;
}

void TestCheckVerdicts::damagedOrForgedOutputsAreNotConverted_data()
{
    QTest::addColumn<QString>("damage");     // a bash script; $O the output, $C the clip, $X another clip
    QTest::addColumn<QString>("state");      // check's verdict on this machine and on one with an empty index
    QTest::addColumn<QString>("detail");     // what the words say
    QTest::addColumn<QString>("rerun");
    QTest::newRow("unchanged") << "true" << "converted" << "" << "already-converted";
    QTest::newRow("noise in the middle, its time restored")
        << "cp -p \"$O\" ref; dd if=/dev/urandom of=\"$O\" bs=4096 seek=$(( $(stat -c %s \"$O\") / 8192 )) count=1 "
           "conv=notrunc status=none; touch -r ref \"$O\""
        << "output-changed" << "does not decode" << "converted";
    QTest::newRow("zeroed middle")
        << "dd if=/dev/zero of=\"$O\" bs=4096 seek=$(( $(stat -c %s \"$O\") / 8192 )) count=4 conv=notrunc status=none"
        << "output-changed" << "" << "converted";
    QTest::newRow("a faststart output cut short")
        << "ffmpeg -v error -i \"$O\" -map 0 -c copy -map_metadata 0 -movflags +faststart+use_metadata_tags fs.mp4; "
           "truncate -s $(( $(stat -c %s fs.mp4) * 7 / 10 )) fs.mp4; mv fs.mp4 \"$O\""
        << "output-changed" << "" << "converted";
    QTest::newRow("remuxed without its audio")
        << "ffmpeg -v error -i \"$O\" -map 0:v -c copy -map_metadata 0 -movflags use_metadata_tags na.mp4 && mv na.mp4 \"$O\""
        << "output-changed" << "audio" << "converted";
    // A second of black with the clip's tags copied onto it: no conversion at all.
    QTest::newRow("forged tags on a 1-s black file")
        << "ffmpeg -v error -f lavfi -i color=black:s=320x240:r=10 -f lavfi -i sine=sample_rate=48000 -i \"$O\" "
           "-t 1 -map 0:v -map 1:a -map_metadata 2 -c:v libx264 -c:a aac "
           "-movflags use_metadata_tags -metadata org.reelvane.source.seconds=1.000 forged.mp4 && mv forged.mp4 \"$O\""
        << "output-changed" << "lasts" << "converted";
    // Another clip at the same path, of the same size and time (another card, numbering restarted).
    QTest::newRow("a look-alike clip at the same path")
        << "cp -p \"$C\" ref; cp \"$X\" look; truncate -s $(stat -c %s \"$C\") look; "
           "cat look > \"$C\"; touch -r ref \"$C\""
        << "not-converted" << "" << "converted";
}

void TestCheckVerdicts::damagedOrForgedOutputsAreNotConverted()
{
    QFETCH(QString, damage);
    QFETCH(QString, state);
    QFETCH(QString, detail);
    QFETCH(QString, rerun);
    QVERIFY(sh(QStringLiteral("cd '%1' && O='%2' C='%3' X='%4'; %5").arg(m_work.path(), output(), clip(), m_otherClip, damage)));

    // This machine (which made the output) and one with an empty index say the same.
    for (const QString &dataHome : {QString(), m_work.path() + QStringLiteral("/other-machine")}) {
        const CliResult check = cli({"check", "--json", "-o", out(), clip()}, dataHome);
        QCOMPARE(stateOf(check), state);
        QCOMPARE(check.code, state == QLatin1String("converted") ? 0 : 1);
        QVERIFY2(first(check, QStringLiteral("clip")).value(QStringLiteral("detail")).toString().contains(detail),
                 qPrintable(check.out));
        QVERIFY2(check.err.isEmpty(), qPrintable(check.err));
    }
    const CliResult text = cli({"check", "-o", out(), clip()});
    if (state == QLatin1String("output-changed"))
        QVERIFY2(text.out.contains(QStringLiteral("C0001.MP4  output changed: ") + output()), qPrintable(text.out));
    QCOMPARE(text.out.contains(QLatin1String("Every clip has a checked output.")), state == QLatin1String("converted"));

    QCOMPARE(this->rerun(), rerun);
    // After the rerun the clip is converted, in the same name.
    QCOMPARE(stateOf(cli({"check", "--json", "-o", out(), clip()})), QStringLiteral("converted"));
}

void TestCheckVerdicts::aClipOfTwoLensesNeedsBoth()
{
    // A 360 camera's clip holds one video stream per lens: the conversion keeps
    // both, and an output with one of them is not the clip.
    QVERIFY(QFile::remove(clip()));
    QVERIFY(makeClip(clip(), 30, 2));
    const CliResult convert = cli({"convert", "--json", "--on-conflict", "replace", "-o", out(), clip()});
    QCOMPARE(convert.code, 0);
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_name,width",
                                           "-of", "csv=p=0", output()});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("h264,320\nh264,320"));
    QCOMPARE(stateOf(cli({"check", "--json", "-o", out(), clip()})), QStringLiteral("converted"));
    // One lens taken out: not converted, on this machine and on any other.
    QVERIFY(sh(QStringLiteral("cd '%1' && ffmpeg -v error -i '%2' -map 0:v:0 -map 0:a -c copy -map_metadata 0 "
                              "-movflags use_metadata_tags one.mp4 && mv one.mp4 '%2'").arg(m_work.path(), output())));
    for (const QString &dataHome : {QString(), m_work.path() + QStringLiteral("/other-machine")}) {
        const CliResult check = cli({"check", "--json", "-o", out(), clip()}, dataHome);
        QCOMPARE(stateOf(check), QStringLiteral("output-changed"));
        QVERIFY2(first(check, QStringLiteral("clip")).value(QStringLiteral("detail")).toString()
                     .contains(QLatin1String("only 1 of the clip's 2 video streams")), qPrintable(check.out));
    }
    QCOMPARE(rerun(), QStringLiteral("converted"));
}

void TestCheckVerdicts::coverArtIsNamedLeftOut()
{
    // An attached picture is no movie: the output does not hold it, and says so.
    QVERIFY(sh(QStringLiteral("cd '%1' && ffmpeg -v error -f lavfi -i color=red:s=64x64 -frames:v 1 cover.png && "
                              "ffmpeg -v error -i '%2' -i cover.png -map 0 -map 1 -c copy -disposition:v:1 attached_pic "
                              "covered.MP4 && mv covered.MP4 '%2'").arg(m_work.path(), clip())));
    const CliResult convert = cli({"convert", "--json", "--on-conflict", "replace", "-o", out(), clip()});
    QCOMPARE(convert.code, 0);
    QVERIFY2(first(convert, QStringLiteral("result")).value(QStringLiteral("leftOut")).toString().contains(QLatin1String("cover art")),
             qPrintable(convert.out));
    QCOMPARE(stateOf(cli({"check", "--json", "-o", out(), clip()})), QStringLiteral("converted"));
}

void TestCheckVerdicts::indexRowsArePathsLikeAnyOther_data()
{
    QTest::addColumn<QString>("row");   // the path the forged row points at
    QTest::addColumn<bool>("withFolder");
    QTest::newRow("/etc/passwd, without -o") << "/etc/passwd" << false;
    QTest::newRow("OUT/../../etc/passwd, with -o") << "OUT/../../../../../../../../etc/passwd" << true;
    QTest::newRow("a link in OUT to another clip's output") << "LINK" << true;
}

void TestCheckVerdicts::indexRowsArePathsLikeAnyOther()
{
    QFETCH(QString, row);
    QFETCH(bool, withFolder);
    // The other clip is not converted; a forged row says it is, with the
    // identity of the file it points at (as anyone who can write the index can).
    const QString other = card() + QStringLiteral("/C0002.MP4");
    QVERIFY(QFile::copy(m_otherClip, other));
    if (row == QLatin1String("LINK")) {
        row = out() + QStringLiteral("/C0002_HQ_320x240.mp4");
        QVERIFY(QFile::link(output(), row));
    }
    row.replace(QLatin1String("OUT"), out());
    QProcess fp;
    const QString fingerprintScript = QStringLiteral(
        "s=$(stat -c %s \"$1\"); m=$(stat -c %Y \"$1\"); "
        "h=$( { head -c 1048576 \"$1\"; tail -c +$(( s > 1048576 ? s - 1048576 + 1 : 1 )) \"$1\"; } | sha256sum | cut -d' ' -f1); "
        "echo \"1:$s:$m:$h\"");
    fp.start(QStringLiteral("bash"), {QStringLiteral("-c"), fingerprintScript, QStringLiteral("fp"), other});
    QVERIFY(fp.waitForFinished(10000));
    const QString fingerprint = QString::fromUtf8(fp.readAllStandardOutput()).trimmed();
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(row).constData(), &st) == 0);
    const QString sql = QStringLiteral(
        "INSERT OR REPLACE INTO verified VALUES ('%1', %2, %3, %4, %5, %6, '%7', '320x240', 2.0, 1, '', 1);")
        .arg(row).arg(st.st_dev).arg(st.st_ino).arg(st.st_size)
        .arg(qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec)
        .arg(qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec)
        .arg(fingerprint);
    QVERIFY(sh(QStringLiteral("sqlite3 '%1' \"%2\"").arg(index(), sql)));

    const CliResult check = withFolder ? cli({"check", "--json", "-o", out(), other}) : cli({"check", "--json", other});
    QCOMPARE(stateOf(check), QStringLiteral("not-converted"));
    QCOMPARE(check.code, 1);
    // And a rerun converts it.
    const CliResult convert = cli({"convert", "--json", "-o", out(), other});
    QVERIFY2(first(convert, QStringLiteral("result")).value(QStringLiteral("code")).toString()
                 != QLatin1String("already-converted"), qPrintable(convert.out));
}

void TestCheckVerdicts::anUnusableIndexStillGivesTheAnswers_data()
{
    QTest::addColumn<QString>("spoil");     // a bash script; $I the index file, $D its folder
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("rebuilt");      // a working index is there afterwards
    QTest::newRow("not a database") << "head -c 4096 /dev/urandom > \"$I\"; rm -f \"$I\"-wal \"$I\"-shm"
                                    << "not a database" << true;
    QTest::newRow("its folder replaced by a file") << "rm -rf \"$D\"; echo x > \"$D\"" << "cannot be made" << false;
    QTest::newRow("read-only") << "chmod 0444 \"$I\"; chmod 0555 \"$D\"" << "" << false;
    QTest::newRow("locked by another program") << "LOCK" << "locked" << false;
}

void TestCheckVerdicts::anUnusableIndexStillGivesTheAnswers()
{
    QFETCH(QString, spoil);
    QFETCH(QString, reason);
    QFETCH(bool, rebuilt);
    if (spoil.startsWith(QLatin1String("chmod")) && ::geteuid() == 0)
        QSKIP("root writes read-only files: a read-only index cannot be shown as root");
    const QString folder = QFileInfo(index()).absolutePath();
    QSqlDatabase holder;
    if (spoil == QLatin1String("LOCK")) {
        // Written since it was verified: the check records it again, and finds the index held.
        QVERIFY(sh(QStringLiteral("touch '%1'").arg(output())));
        // This test holds a write lock on the index for as long as the check runs.
        holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(index());
        QVERIFY(holder.open());
        QSqlQuery q(holder);
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO verified (path, fingerprint, verdict, decoded) VALUES ('x', 'y', 0, 0)")));
    } else {
        QVERIFY(sh(QStringLiteral("I='%1' D='%2'; %3").arg(index(), folder, spoil)));
    }
    // The right answer from the file itself, and one line on stderr naming the index.
    const CliResult check = cli({"check", "--json", "-q", "-o", out(), clip()});
    QCOMPARE(stateOf(check), QStringLiteral("converted"));
    QCOMPARE(check.code, 0);
    QVERIFY2(check.err.count(QLatin1Char('\n')) == 1 && check.err.contains(index()) && check.err.contains(reason),
             qPrintable(check.err));
    QVERIFY2(!check.err.contains(QLatin1String("QSql")), qPrintable(check.err));
    // A conversion goes on without it, and the next one still knows it was done.
    const CliResult again = cli({"convert", "--json", "-q", "-o", out(), clip()});
    QCOMPARE(again.code, 0);
    QCOMPARE(first(again, QStringLiteral("result")).value(QStringLiteral("code")).toString(), QStringLiteral("already-converted"));
    if (holder.isOpen()) {
        QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    if (rebuilt) {
        QVERIFY(cli({"check", "-o", out(), clip()}).err.isEmpty());
        QVERIFY(!QDir(folder).entryList({QStringLiteral("index.sqlite.unusable-*")}).isEmpty());
    }
}

void TestCheckVerdicts::thoroughDecodesEveryOutputAgain()
{
    // Damage that leaves the file's identity as the record has it cannot be
    // made without root's debugfs; a thorough check decodes anyway, so it is
    // seen even when the record was written after the damage.
    QVERIFY(sh(QStringLiteral("dd if=/dev/zero of='%1' bs=4096 seek=$(( $(stat -c %s '%1') / 8192 )) count=4 conv=notrunc status=none")
                   .arg(output())));
    // Record the damaged file as verified, as a faulty earlier version might have.
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(output()).constData(), &st) == 0);
    QVERIFY(sh(QStringLiteral("sqlite3 '%1' \"UPDATE verified SET device=%2, inode=%3, size=%4, mtime_ns=%5, ctime_ns=%6, verdict=1\"")
                   .arg(index()).arg(st.st_dev).arg(st.st_ino).arg(st.st_size)
                   .arg(qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec)
                   .arg(qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec)));
    QCOMPARE(stateOf(cli({"check", "--json", "-o", out(), clip()})), QStringLiteral("converted"));
    const CliResult thorough = cli({"check", "--json", "--thorough", "-o", out(), clip()});
    QCOMPARE(stateOf(thorough), QStringLiteral("output-changed"));
    QCOMPARE(thorough.code, 1);
    QVERIFY(first(thorough, QStringLiteral("summary")).value(QStringLiteral("thorough")).toBool());
    // And what it learnt holds for the next plain check.
    QCOMPARE(stateOf(cli({"check", "--json", "-o", out(), clip()})), QStringLiteral("output-changed"));
}

void TestCheckVerdicts::aStalledReadIsGivenUp()
{
    // A read that never returns (a FIFO nobody writes stands in for a card
    // that stalls) ends in "could not be read in time", and the caller's
    // thread runs on meanwhile.
    const QString fifo = m_work.path() + QStringLiteral("/stalled.MP4");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    qputenv("REELVANE_PROBE_SILENCE_MS", "500");
    SourceRead read;
    QSignalSpy done(&read, &SourceRead::finished);
    read.start(fifo, SourceRead::What::Fingerprint);
    QVERIFY(done.isEmpty());
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().at(0).toString(), QString());
    QCOMPARE(done.first().at(1).toString(), text("IDS_TXT_SOURCE_TIMEOUT"));
    // Let the reader go: it opens, reads nothing and ends.
    QFile writer(fifo);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    writer.close();
    qunsetenv("REELVANE_PROBE_SILENCE_MS");
}

QTEST_GUILESS_MAIN(TestCheckVerdicts)
#include "test_check_verdicts.moc"

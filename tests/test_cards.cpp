// SPDX-License-Identifier: GPL-3.0-or-later
// Whole cards: folders walked for their movies, outputs that carry their
// source's fingerprint, reruns that find them converted, `check`, and the
// per-card output folders. Every run is the real reelvane-cli with the real
// encoder, judged by the files it leaves.
#include "EngineHarness.h"
#include "MediaCheck.h"
#include "CliRunner.h"
#include "TestSupport.h"
#include "intake/MovieFolders.h"
#include "provenance/CardNames.h"
#include "provenance/SourceFingerprint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// A finished run of the command line, read through its JSON events.
struct Run : CliResult {
    explicit Run(const CliResult &result) : CliResult(result) {}

    QJsonObject summary() const { return of(QStringLiteral("summary")).value(0); }
    // path of the source -> the value of key in its result (or clip) event
    QMap<QString, QString> byPath(const QString &event, const QString &key) const
    {
        QMap<QString, QString> m;
        for (const QJsonObject &o : of(event))
            m.insert(o.value(QStringLiteral("path")).toString(), o.value(key).toString());
        return m;
    }
};

QStringList mp4sUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, {QStringLiteral("*.mp4")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    files.sort();
    return files;
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QVERIFY(QFile::copy(path, target));
    }
}

} // namespace

class TestCards : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void folderGivesItsMoviesInNameOrder();
    void cardOfAClip_data();
    void cardOfAClip();

    void cardConvertedThenDoneThenChecked();
    void anotherCardsClipStillMeetsTheTakenName();
    void anotherMachineFindsTheOutputsByTheirTags();
    void twoRunsIntoOneFolderAtOnce();
    void killedRunsPartialInACardFolderGoes();

private:
    Run cli(const QStringList &args, const QString &dataHome = QString()) const;
    QString card(int n) const { return m_work.path() + QStringLiteral("/cards/card%1").arg(n); }
    QString out() const { return m_work.path() + QStringLiteral("/out"); }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
};

void TestCards::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTexts();
}

void TestCards::init()
{
    // A fresh copy of the cards (new file times: new fingerprints), an empty
    // output folder and an empty index for every test.
    m_work.~QTemporaryDir();
    new (&m_work) QTemporaryDir();
    QVERIFY(m_work.isValid());
    copyTree(fixture(QStringLiteral("cards")), m_work.path() + QStringLiteral("/cards"));
    QVERIFY(QDir().mkpath(out()));
    QDir(m_home.path() + QStringLiteral("/data")).removeRecursively();
}

Run TestCards::cli(const QStringList &args, const QString &dataHome) const
{
    const CliRunner runner(cliEnvironment(m_home.path()));
    return Run(dataHome.isEmpty() ? runner.run(args) : runner.with(QStringLiteral("XDG_DATA_HOME"), dataHome).run(args));
}

void TestCards::folderGivesItsMoviesInNameOrder()
{
    // Sidecars (THM, LRV, JPG, XML, BIN), the AppleDouble twin "._C0001.MP4",
    // .Trashes and .Spotlight-V100 are passed over; MP4, mp4 and MOV are taken.
    const QString cards = m_work.path() + QStringLiteral("/cards");
    QStringList relative;
    for (const QString &path : MovieFolders::moviesIn(cards))
        relative.append(QDir(cards).relativeFilePath(path));
    QCOMPARE(relative, QStringList({"card1/DCIM/100MSDCF/C0001.MP4", "card1/DCIM/100MSDCF/C0002.mp4",
                                    "card1/DCIM/101MSDCF/C0003.MOV", "card2/PRIVATE/M4ROOT/CLIP/C0001.MP4"}));
    // Files keep their place among expanded folders; names that do not exist stay for their refusal.
    const QString file = fixture(QStringLiteral("hevc_640x480.MP4"));
    const QStringList expanded = MovieFolders::expand({file, card(2), QStringLiteral("/no/such.MP4")});
    QCOMPARE(expanded, QStringList({file, card(2) + QStringLiteral("/PRIVATE/M4ROOT/CLIP/C0001.MP4"),
                                    QStringLiteral("/no/such.MP4")}));
}

void TestCards::cardOfAClip_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("perCard");
    QTest::addColumn<QString>("mirror");
    QTest::newRow("DCIM") << "/media/u/A7S/DCIM/100MSDCF/C0001.MP4" << "/o/A7S" << "/o/A7S/DCIM/100MSDCF";
    QTest::newRow("PRIVATE/M4ROOT") << "/media/u/FX3/PRIVATE/M4ROOT/CLIP/C0001.MP4" << "/o/FX3"
                                    << "/o/FX3/PRIVATE/M4ROOT/CLIP";
    QTest::newRow("no camera layout") << "/home/u/shoot/day1/clip.MP4" << "/o/day1" << "/o/day1";
    // A "Private" folder far above the card does not make the home folder the card.
    QTest::newRow("nearest camera folder") << "/home/u/Private/cards/c1/DCIM/100/C1.MP4" << "/o/c1" << "/o/c1/DCIM/100";
    QTest::newRow("hidden card name") << "/media/u/.card/DCIM/100/C1.MP4" << "/o/_card" << "/o/_card/DCIM/100";
}

void TestCards::cardOfAClip()
{
    QFETCH(QString, source);
    QFETCH(QString, perCard);
    QFETCH(QString, mirror);
    using CardNames::Layout;
    QCOMPARE(CardNames::outputFolderFor(QStringLiteral("/o"), source, Layout::Flat), QStringLiteral("/o"));
    QCOMPARE(CardNames::outputFolderFor(QStringLiteral("/o"), source, Layout::PerCard), perCard);
    QCOMPARE(CardNames::outputFolderFor(QStringLiteral("/o"), source, Layout::Mirror), mirror);
}

void TestCards::cardConvertedThenDoneThenChecked()
{
    const QString cards = m_work.path() + QStringLiteral("/cards");
    // First run: both cards, a folder per card, so both C0001.MP4 are converted.
    Run first = cli({"convert", "--json", "--layout", "per-card", "-o", out(), cards});
    QCOMPARE(first.code, 0);
    QCOMPARE(mp4sUnder(out()), QStringList({"card1/C0001_HQ_320x240.mp4", "card1/C0002_HQ_320x240.mp4",
                                            "card1/C0003_HQ_320x240.mp4", "card2/C0001_HQ_320x240.mp4"}));
    // Each output names its source in its own tags.
    const QString source1 = card(1) + QStringLiteral("/DCIM/100MSDCF/C0001.MP4");
    const QString source2 = card(2) + QStringLiteral("/PRIVATE/M4ROOT/CLIP/C0001.MP4");
    const QJsonObject tags1 = probeJson(out() + QStringLiteral("/card1/C0001_HQ_320x240.mp4"));
    const QJsonObject tags2 = probeJson(out() + QStringLiteral("/card2/C0001_HQ_320x240.mp4"));
    QCOMPARE(formatTag(tags1, QStringLiteral("org.reelvane.source.fingerprint")), SourceFingerprint::of(source1));
    QCOMPARE(formatTag(tags2, QStringLiteral("org.reelvane.source.fingerprint")), SourceFingerprint::of(source2));
    QVERIFY(SourceFingerprint::of(source1) != SourceFingerprint::of(source2));
    QCOMPARE(formatTag(tags1, QStringLiteral("org.reelvane.source.name")), QStringLiteral("C0001.MP4"));
    QCOMPARE(formatTag(tags2, QStringLiteral("org.reelvane.source.folder")), QFileInfo(source2).absolutePath());
    QCOMPARE(formatTag(tags2, QStringLiteral("org.reelvane.source.seconds")), QStringLiteral("2.000"));
    QCOMPARE(streamField(tags2, QStringLiteral("video"), QStringLiteral("codec_name")), QStringLiteral("h264"));

    // The card again: nothing to do, and that is success.
    Run rerun = cli({"convert", "--json", "--layout", "per-card", "-o", out(), cards});
    QCOMPARE(rerun.code, 0);
    const QMap<QString, QString> codes = rerun.byPath(QStringLiteral("result"), QStringLiteral("code"));
    QCOMPARE(codes.size(), 4);
    for (const QString &code : codes)
        QCOMPARE(code, QStringLiteral("already-converted"));
    QCOMPARE(rerun.byPath(QStringLiteral("result"), QStringLiteral("output")).value(source2),
             out() + QStringLiteral("/card2/C0001_HQ_320x240.mp4"));
    QCOMPARE(rerun.summary().value(QStringLiteral("alreadyConverted")).toInt(), 4);
    QCOMPARE(rerun.summary().value(QStringLiteral("converted")).toInt(), 0);
    QCOMPARE(mp4sUnder(out()).size(), 4);
    // The text form says it too.
    Run text = cli({"convert", "--layout", "per-card", "-o", out(), card(2)});
    QCOMPARE(text.code, 0);
    QVERIFY2(text.out.contains(QStringLiteral("C0001.MP4  already converted: ") + out()), qPrintable(text.out));
    QVERIFY2(text.out.contains(QStringLiteral("; 1 already converted")), qPrintable(text.out));

    // Safe to erase: every clip has a checked output.
    Run check = cli({"check", "--json", "-o", out(), cards});
    QCOMPARE(check.code, 0);
    QCOMPARE(check.summary().value(QStringLiteral("converted")).toInt(), 4);
    // Without the folder, this machine's index knows where they went.
    QCOMPARE(cli({"check", cards}).code, 0);

    // One output deleted, one damaged: check names both and fails.
    QVERIFY(QFile::remove(out() + QStringLiteral("/card1/C0001_HQ_320x240.mp4")));
    {
        QFile damaged(out() + QStringLiteral("/card1/C0003_HQ_320x240.mp4"));
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.resize(damaged.size() / 3));
    }
    check = cli({"check", "--json", "-o", out(), cards});
    QCOMPARE(check.code, 1);
    const QMap<QString, QString> states = check.byPath(QStringLiteral("clip"), QStringLiteral("state"));
    QCOMPARE(states.value(source1), QStringLiteral("output-missing"));
    QCOMPARE(states.value(card(1) + QStringLiteral("/DCIM/100MSDCF/C0002.mp4")), QStringLiteral("converted"));
    QCOMPARE(states.value(card(1) + QStringLiteral("/DCIM/101MSDCF/C0003.MOV")), QStringLiteral("output-changed"));
    QCOMPARE(states.value(source2), QStringLiteral("converted"));
    Run checkText = cli({"check", "-o", out(), card(1)});
    QVERIFY2(checkText.out.contains(QStringLiteral("C0001.MP4  output missing: ")), qPrintable(checkText.out));
    QVERIFY2(checkText.out.contains(QStringLiteral("C0003.MOV  output changed: ")), qPrintable(checkText.out));

    // A rerun converts exactly the two that are no longer safe.
    Run mend = cli({"convert", "--json", "--layout", "per-card", "--on-conflict", "replace", "-o", out(), card(1)});
    QCOMPARE(mend.code, 0);
    QCOMPARE(mend.summary().value(QStringLiteral("converted")).toInt(), 2);
    QCOMPARE(mend.summary().value(QStringLiteral("alreadyConverted")).toInt(), 1);
    // The clip known converted (the middle one) is told in its place among the others.
    QStringList order;
    for (const QJsonObject &o : mend.of(QStringLiteral("result")))
        order << QStringLiteral("%1 %2").arg(o.value(QStringLiteral("number")).toInt()).arg(o.value(QStringLiteral("name")).toString());
    QCOMPARE(order, QStringList({"1 C0001.MP4", "2 C0002.mp4", "3 C0003.MOV"}));
    QCOMPARE(mend.of(QStringLiteral("accepted")).size(), 3);
    QCOMPARE(cli({"check", "-o", out(), cards}).code, 0);
    QCOMPARE(probe(out() + QStringLiteral("/card1/C0003_HQ_320x240.mp4")).duration.left(8), QStringLiteral("00:00:01"));

    // --again converts anyway (here into a numbered name beside the first).
    Run again = cli({"convert", "--json", "--again", "--layout", "per-card", "--on-conflict", "duplicate", "-o", out(),
                     card(2)});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.summary().value(QStringLiteral("converted")).toInt(), 1);
    QVERIFY(QFileInfo::exists(out() + QStringLiteral("/card2/C0001_HQ(1)_320x240.mp4")));
}

void TestCards::anotherCardsClipStillMeetsTheTakenName()
{
    // Flat names: card 2's C0001 meets card 1's output name. That is a name
    // conflict (skipped here), not "already converted", in every run.
    const QString cards = m_work.path() + QStringLiteral("/cards");
    const QString source2 = card(2) + QStringLiteral("/PRIVATE/M4ROOT/CLIP/C0001.MP4");
    for (int round = 0; round < 2; ++round) {
        Run r = cli({"convert", "--json", "--on-conflict", "skip", "-o", out(), cards});
        QCOMPARE(r.code, 1);
        const QMap<QString, QString> codes = r.byPath(QStringLiteral("result"), QStringLiteral("code"));
        QCOMPARE(codes.value(source2), QStringLiteral("name-taken"));
        QCOMPARE(codes.value(card(1) + QStringLiteral("/DCIM/100MSDCF/C0001.MP4")),
                 round == 0 ? QString() : QStringLiteral("already-converted"));
    }
    QCOMPARE(mp4sUnder(out()), QStringList({"C0001_HQ_320x240.mp4", "C0002_HQ_320x240.mp4", "C0003_HQ_320x240.mp4"}));
    // The skipped clip is the one check names.
    Run check = cli({"check", "--json", "-o", out(), cards});
    QCOMPARE(check.code, 1);
    QCOMPARE(check.byPath(QStringLiteral("clip"), QStringLiteral("state")).value(source2),
             QStringLiteral("not-converted"));
    QCOMPARE(check.summary().value(QStringLiteral("converted")).toInt(), 3);
}

void TestCards::anotherMachineFindsTheOutputsByTheirTags()
{
    // Converted with one index; a machine with an index of its own (empty)
    // sees the shared folder: the files' tags tell it what they are.
    Run first = cli({"convert", "--json", "-o", out(), card(1)});
    QCOMPARE(first.code, 0);
    const QString otherIndex = m_work.path() + QStringLiteral("/other-machine");
    Run check = cli({"check", "--json", "-o", out(), card(1)}, otherIndex);
    QCOMPARE(check.code, 0);
    QCOMPARE(check.summary().value(QStringLiteral("converted")).toInt(), 3);
    // Without the folder it knows of no output yet.
    QCOMPARE(cli({"check", card(1)}, otherIndex + QStringLiteral("-2")).code, 1);
    Run rerun = cli({"convert", "--json", "-o", out(), card(1)}, m_work.path() + QStringLiteral("/third-machine"));
    QCOMPARE(rerun.code, 0);
    QCOMPARE(rerun.summary().value(QStringLiteral("alreadyConverted")).toInt(), 3);
    // An MP4 without our tags in the folder is looked at once and passed over.
    QVERIFY(QFile::copy(fixture(QStringLiteral("h264.MP4")), out() + QStringLiteral("/C0009_HQ_320x240.mp4")));
    QCOMPARE(cli({"check", "-o", out(), card(1)}, m_work.path() + QStringLiteral("/fourth")).code, 0);
}

void TestCards::twoRunsIntoOneFolderAtOnce()
{
    // Two runs of the same card into one folder, at the same moment: neither
    // loses or overwrites a file, both end well, and the index they share
    // (WAL) holds what both did.
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        CliRunner(cliEnvironment(m_home.path())).start(*p, {"convert", "--json", "--layout", "mirror", "-o", out(), card(1)});
    const Run ra(CliRunner::finish(a)), rb(CliRunner::finish(b));
    QCOMPARE(ra.code, 0);
    QCOMPARE(rb.code, 0);
    const QStringList outputs = mp4sUnder(out());
    QVERIFY2(outputs.size() >= 3 && outputs.size() <= 6, qPrintable(outputs.join(QLatin1Char(' '))));
    for (const QString &o : outputs) {
        QVERIFY2(o.startsWith(QLatin1String("card1/DCIM/10")), qPrintable(o));
        QCOMPARE(probe(out() + QLatin1Char('/') + o).videoCodec, QStringLiteral("h264"));
    }
    QVERIFY(!ra.err.contains(QLatin1String("index")) && !rb.err.contains(QLatin1String("index")));
    Run check = cli({"check", card(1)});
    QCOMPARE(check.code, 0);
    // And a third run finds all of it done.
    Run rerun = cli({"convert", "--json", "--layout", "mirror", "-o", out(), card(1)});
    QCOMPARE(rerun.code, 0);
    QCOMPARE(rerun.summary().value(QStringLiteral("alreadyConverted")).toInt(), 3);
    QCOMPARE(mp4sUnder(out()), outputs);
}

void TestCards::killedRunsPartialInACardFolderGoes()
{
    // A run killed while it writes into a card's folder leaves its partial
    // there; the next run into the output folder removes it, as it does at the top.
    const QString card3 = m_work.path() + QStringLiteral("/cards/card3/DCIM/100MSDCF");
    QVERIFY(QDir().mkpath(card3));
    QVERIFY(QFile::copy(fixture(QStringLiteral("hevc_long.MP4")), card3 + QStringLiteral("/C0001.MP4")));
    QProcess killed;
    killed.setProcessEnvironment(cliEnvironment(m_home.path()));
    killed.start(cliPath(), {"convert", "--layout", "per-card", "-o", out(), m_work.path() + QStringLiteral("/cards/card3")});
    const QString partialFolder = out() + QStringLiteral("/card3");
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(partialFolder).entryList({QStringLiteral("*.partial.mp4")}, QDir::Files).isEmpty(), 60000);
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    QCOMPARE(QDir(partialFolder).entryList({QStringLiteral("*.partial.mp4")}, QDir::Files).size(), 1);

    Run next = cli({"convert", "--json", "--layout", "per-card", "-o", out(), card(2)});
    QCOMPARE(next.code, 0);
    QTRY_COMPARE_WITH_TIMEOUT(QDir(partialFolder).entryList({QStringLiteral("*.partial.mp4")}, QDir::Files), QStringList(), 10000);
    QCOMPARE(mp4sUnder(out()), QStringList({"card2/C0001_HQ_320x240.mp4"}));
}

QTEST_GUILESS_MAIN(TestCards)
#include "test_cards.moc"

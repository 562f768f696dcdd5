// SPDX-License-Identifier: GPL-3.0-or-later
// Grainy footage at each level boundary, converted with the real encoder at
// the default quality: the output declares the lowest level that holds its
// size and frame rate, and no second of it carries more than that level's
// rate for the High profile.

#include "EngineHarness.h"
#include "MediaCheck.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace TestSupport;

namespace {

struct Packet {
    double seconds = 0;
    qint64 bytes = 0;
};

// The video packets of a file in presentation order, as ffprobe lists them.
QList<Packet> videoPackets(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,size",
                                        "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    QList<Packet> packets;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() >= 2)
            packets.append({fields.at(0).toDouble(), fields.at(1).toLongLong()});
    }
    std::sort(packets.begin(), packets.end(), [](const Packet &a, const Packet &b) { return a.seconds < b.seconds; });
    return packets;
}

// The most bits any one second of the stream holds (a window starting at each packet).
qint64 mostBitsInOneSecond(const QList<Packet> &packets)
{
    qint64 most = 0;
    for (qsizetype i = 0; i < packets.size(); ++i) {
        qint64 bytes = 0;
        for (qsizetype j = i; j < packets.size() && packets.at(j).seconds < packets.at(i).seconds + 1.0 - 1e-6; ++j)
            bytes += packets.at(j).bytes;
        most = std::max(most, bytes * 8);
    }
    return most;
}

}

class TestOutputLevel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        useScratchHome(m_home.path());
        installTexts();
        useRealEncoder();
    }

    void staysWithinTheDeclaredLevel_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("levelIdc");
        QTest::addColumn<qint64>("levelBitsPerSecond"); // the level's MaxBR for High
        QTest::newRow("1080p30: 4.1") << "grain_1920x1080_30.MP4" << "1920x1080" << 41 << 62'500'000LL;
        QTest::newRow("1080p60: 4.2") << "grain_1920x1080_60.MP4" << "1920x1080" << 42 << 62'500'000LL;
        QTest::newRow("2160p30: 5.1") << "grain_3840x2160_30.MP4" << "3840x2160" << 51 << 300'000'000LL;
        QTest::newRow("2160p60: 5.2") << "grain_3840x2160_60.MP4" << "3840x2160" << 52 << 300'000'000LL;
    }
    void staysWithinTheDeclaredLevel()
    {
        QFETCH(QString, fixtureName);
        QFETCH(QString, resolution);
        QFETCH(int, levelIdc);
        QFETCH(qint64, levelBitsPerSecond);
        EngineHarness h;
        h.addClip(fixture(fixtureName), 1, resolution); // High quality, the default
        h.prompter.push(1000);                            // the summary
        h.engine->convert();
        QVERIFY(h.waitForRunEnd(300000));
        const QStringList files = h.outputFiles();
        QCOMPARE(files.size(), 1);
        const QString output = h.outDir + QLatin1Char('/') + files.first();

        const QJsonObject probe = probeJson(output);
        QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
        QCOMPARE(streamField(probe, "video", "profile"), QStringLiteral("High"));
        QCOMPARE(streamField(probe, "video", "level").toInt(), levelIdc);
        QCOMPARE(streamField(probe, "video", "width") + "x" + streamField(probe, "video", "height"), resolution);

        const QList<Packet> packets = videoPackets(output);
        QCOMPARE(packets.size(), 30);
        const qint64 most = mostBitsInOneSecond(packets);
        qInfo("%s: at most %.1f Mb in one second, level allows %.1f Mb/s", qPrintable(fixtureName), most / 1e6,
              levelBitsPerSecond / 1e6);
        QVERIFY2(most <= levelBitsPerSecond, qPrintable(QStringLiteral("%1 bits in one second").arg(most)));
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestOutputLevel)
#include "test_output_level.moc"

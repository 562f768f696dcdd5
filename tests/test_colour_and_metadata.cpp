// SPDX-License-Identifier: GPL-3.0-or-later
// Whole conversions with the real encoder, judged by their output files: HLG
// and PQ sources come out as BT.709 SDR with the levels of the SDR original of
// the same picture; the source's metadata and file time are kept, or dropped
// when the setting says so.

#include "EngineHarness.h"
#include "MediaCheck.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTest>
#include <cmath>

using namespace TestSupport;

namespace {
// Converts one fixture at the given size (profile HQ); returns the output path, empty on failure.
QString convertOne(EngineHarness &h, const QString &fixtureName, const QString &resolution)
{
    h.addClip(fixture(fixtureName), 1, resolution);
    h.prompter.push(1000); // the summary
    h.engine->convert();
    if (!h.waitForRunEnd(120000))
        return {};
    const QStringList files = h.outputFiles();
    return files.size() == 1 ? h.outDir + QLatin1Char('/') + files.first() : QString();
}

double relativeDifference(double value, double reference)
{
    return std::abs(value - reference) / reference;
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}
}

class TestColourAndMetadata : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { useRealEncoder(); }
    void colourOfTheOutput_data();
    void colourOfTheOutput();
    void wideGamutColourBroughtIntoRange();
    void metadataAndFileTimeKept();
    void metadataAndFileTimeDropped();

private:
    QTemporaryDir m_home;
};

void TestColourAndMetadata::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void TestColourAndMetadata::colourOfTheOutput_data()
{
    // Tolerances against the SDR original of the same pattern. The tone curve
    // is linear up to its knee and compresses what lies above diffuse white, so
    // it costs the HDR clips a little luma (measured at most 0.6 %) and
    // saturation (3.4 %, PQ), alike with the AVX-512 and the AVX2 code paths
    // of zimg; they allow twice that and more. A picture that is only
    // converted to 8-bit without tone mapping keeps about the luma but has
    // half the saturation or less (checked below), far outside them. SDR
    // sources get no tone curve: their levels stay within encoding noise.
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("lumaTolerance");
    QTest::addColumn<double>("saturationTolerance");
    QTest::addColumn<bool>("hdr");
    QTest::newRow("HLG 10-bit") << "colour_hlg.MP4" << 0.05 << 0.08 << true;
    QTest::newRow("PQ 10-bit") << "colour_pq.MP4" << 0.05 << 0.08 << true;
    QTest::newRow("HLG, only the transfer tagged") << "colour_hlg_transfer_only.MP4" << 0.05 << 0.08 << true;
    QTest::newRow("SDR 10-bit") << "colour_sdr10.MP4" << 0.02 << 0.02 << false;
}

void TestColourAndMetadata::colourOfTheOutput()
{
    QFETCH(QString, file);
    QFETCH(double, lumaTolerance);
    QFETCH(double, saturationTolerance);
    QFETCH(bool, hdr);
    EngineHarness h;
    const QString output = convertOne(h, file, QStringLiteral("640x360"));
    QVERIFY2(!output.isEmpty(), qPrintable(h.outputFiles().join(QLatin1Char(' '))));

    const QJsonObject probe = probeJson(output);
    QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
    QCOMPARE(streamField(probe, "video", "pix_fmt"), QStringLiteral("yuv420p"));
    QCOMPARE(streamField(probe, "video", "width"), QStringLiteral("640"));
    QCOMPARE(streamField(probe, "video", "height"), QStringLiteral("360"));
    QCOMPARE(streamField(probe, "video", "color_primaries"), QStringLiteral("bt709"));
    QCOMPARE(streamField(probe, "video", "color_transfer"), QStringLiteral("bt709"));
    QCOMPARE(streamField(probe, "video", "color_space"), QStringLiteral("bt709"));
    QCOMPARE(streamField(probe, "audio", "codec_name"), QStringLiteral("aac"));
    QVERIFY(streamField(probe, "video", "duration").toDouble() >= 0.45); // all five frames

    const Levels original = firstFrameLevels(fixture("colour_sdr.MP4"));
    const Levels converted = firstFrameLevels(output);
    QVERIFY(original.yavg > 50 && original.satavg > 50);
    const QString seen = QStringLiteral("luma %1 (original %2), saturation %3 (original %4)")
                             .arg(converted.yavg).arg(original.yavg).arg(converted.satavg).arg(original.satavg);
    QVERIFY2(relativeDifference(converted.yavg, original.yavg) <= lumaTolerance, qPrintable(seen));
    QVERIFY2(relativeDifference(converted.satavg, original.satavg) <= saturationTolerance, qPrintable(seen));
    if (hdr) {
        // The tolerance separates: the same source merely cut to 8-bit fails it.
        const Levels untouched = firstFrameLevels(fixture(file));
        QVERIFY2(relativeDifference(untouched.satavg, original.satavg) > 2 * saturationTolerance,
                 qPrintable(QString::number(untouched.satavg)));
    }
}

void TestColourAndMetadata::wideGamutColourBroughtIntoRange()
{
    // A green beyond BT.709 leaves the primaries conversion with negative red
    // and blue. Clipped, they give the BT.709 green of the same brightness;
    // kept as negative values through the transfer curve they gave a pixel
    // whose red lies far below what Y'CbCr of a screen can hold (-0.41), on a
    // CPU with AVX-512 only.
    EngineHarness h;
    const QString output = convertOne(h, "colour_hlg_wide_green.MP4", QStringLiteral("640x360"));
    QVERIFY2(!output.isEmpty(), qPrintable(h.outputFiles().join(QLatin1Char(' '))));
    const Rgb rgb = centreColour(output);
    const QString seen = QStringLiteral("R'G'B' %1 %2 %3").arg(rgb.r).arg(rgb.g).arg(rgb.b);
    QVERIFY2(rgb.g > 0.8 && rgb.g <= 1.05, qPrintable(seen));
    QVERIFY2(rgb.r > -0.05 && rgb.r < 0.1, qPrintable(seen));
    QVERIFY2(rgb.b > -0.05 && rgb.b < 0.1, qPrintable(seen));
}

void TestColourAndMetadata::metadataAndFileTimeKept()
{
    const QString source = fixture("meta_phone.MOV");
    EngineHarness h;
    const QString output = convertOne(h, "meta_phone.MOV", QStringLiteral("640x360"));
    QVERIFY(!output.isEmpty());

    const QJsonObject probe = probeJson(output);
    QCOMPARE(formatTag(probe, "creation_time"), QStringLiteral("2019-06-01T10:20:30.000000Z"));
    QCOMPARE(streamTag(probe, "video", "creation_time"), QStringLiteral("2019-06-01T10:20:30.000000Z"));
    QCOMPARE(formatTag(probe, "location"), QStringLiteral("+48.8584+002.2945/"));
    QCOMPARE(formatTag(probe, "com.apple.quicktime.location.ISO6709"), QStringLiteral("+48.8584+002.2945+035.000/"));
    QCOMPARE(formatTag(probe, "make"), QStringLiteral("Apple"));
    QCOMPARE(formatTag(probe, "model"), QStringLiteral("iPhone 12"));
    QCOMPARE(formatTag(probe, "title"), QStringLiteral("Tower at noon"));
    // An MP4, not a QuickTime file: the source's brand does not come along.
    QCOMPARE(formatTag(probe, "major_brand"), QStringLiteral("isom"));

    const QDateTime sourceTime = modified(source);
    QCOMPARE(sourceTime, QDateTime::fromString(QStringLiteral("2019-06-01T10:20:30.250Z"), Qt::ISODateWithMs));
    QCOMPARE(modified(output), sourceTime);
}

void TestColourAndMetadata::metadataAndFileTimeDropped()
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    EngineHarness h;
    h.keepMetadata = false;
    const QString output = convertOne(h, "meta_phone.MOV", QStringLiteral("640x360"));
    QVERIFY(!output.isEmpty());

    const QJsonObject probe = probeJson(output);
    QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
    for (const char *key : {"creation_time", "location", "com.apple.quicktime.location.ISO6709", "make", "model", "title"})
        QVERIFY2(formatTag(probe, key).isEmpty(), key);
    QVERIFY(streamTag(probe, "video", "creation_time").isEmpty());
    QVERIFY(modified(output) >= before); // the time of the conversion
}

QTEST_GUILESS_MAIN(TestColourAndMetadata)
#include "test_colour_and_metadata.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// What the probe reads from the encoder's description of an input.
#include "JobRecord.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "TestSupport.h"
#include "intake/ProbeParser.h"
#include "intake/StreamInventory.h"
#include "intake/TrackWording.h"

#include <QProcess>
#include <QTest>

namespace {
// Runs "ffmpeg -i file" with no output file, so ffmpeg prints its description of the input and
// then exits with an error; the exit code is therefore not looked at. The text comes from standard
// error, where ffmpeg writes that description. If ffmpeg cannot be started the result is an empty
// string, which fails later in the comparisons rather than here.
QString probeOutput(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-i"), file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardError());
}
}

// Two kinds of input go through the same parsers: what ffmpeg prints for fixture files, and
// hand-written lines for shapes that need exact control. Qt Test calls a "_data" slot once to fill
// a table, then runs the slot of the same name once per row. Where a slot parses into a FileInfo
// and a RunState, it makes fresh ones, so a value from one row cannot satisfy the next.
class ProbeParserTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, including the "_data" ones.
    void initTestCase() { TestSupport::installTexts(); }

    // Real encoder output for every fixture shape.
    void realOutput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<QString>("video");
        // The 64-bit columns need the LL suffix on their literals: Qt Test checks a value's type
        // against its column at run time, and a plain int would be refused.
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::newRow("4K UHD") << "hevc_3840x2160.MP4" << "00:00:00.50" << "AAC" << "AAC" << "HEVC" << 3840LL << 2160LL;
        QTest::newRow("DCI 4K") << "hevc_4096x2160.MP4" << "00:00:00.50" << "AAC" << "AAC" << "HEVC" << 4096LL << 2160LL;
        QTest::newRow("1440p") << "hevc_2560x1440.MP4" << "00:00:00.50" << "AAC" << "AAC" << "HEVC" << 2560LL << 1440LL;
        QTest::newRow("1080p") << "hevc_1920x1080.MP4" << "00:00:01.00" << "AAC" << "AAC" << "HEVC" << 1920LL << 1080LL;
        QTest::newRow("720p") << "hevc_1280x720.MP4" << "00:00:01.00" << "AAC" << "AAC" << "HEVC" << 1280LL << 720LL;
        QTest::newRow("VGA") << "hevc_640x480.MP4" << "00:00:02.00" << "AAC" << "AAC" << "HEVC" << 640LL << 480LL;
        QTest::newRow("2.7K") << "hevc_2704x1520.MP4" << "00:00:00.50" << "AAC" << "AAC" << "HEVC" << 2704LL << 1520LL;
        // The record's audio text and the stored codec differ here. The codec keeps the stream
        // line's text up to the comma, in capitals, so even the "0x" of the tag becomes "0X". AAC
        // is cut down to the bare name instead.
        QTest::newRow("PCM audio") << "hevc_pcm.MOV" << "00:00:02.00" << "PCM -> AAC" << "PCM_S16LE (SOWT / 0X74776F73)" << "HEVC" << 640LL << 480LL;
        // Missing audio has two forms: the record says "None", while the codec in the run state is
        // an empty string.
        QTest::newRow("no audio") << "hevc_silent.MP4" << "00:00:02.00" << "None" << "" << "HEVC" << 640LL << 480LL;
        // The file does hold a 640x480 video stream, but a codec other than HEVC leaves the video
        // text at "None" and the size at 0x0. The duration is still read.
        QTest::newRow("H.264") << "h264.MP4" << "00:00:01.00" << "None" << "" << "None" << 0LL << 0LL;
        QTest::newRow("not a movie") << "notes.MP4" << "None" << "None" << "" << "None" << 0LL << 0LL;
        // The echoed path holds "Videos": the stream line decides, not the path.
        QTest::newRow("under Videos") << "Videos/clip in Videos.MP4" << "00:00:02.00" << "AAC" << "AAC" << "HEVC" << 640LL << 480LL;
    }
    void realOutput()
    {
        QFETCH(QString, file);
        QFETCH(QString, duration);
        QFETCH(QString, audio);
        QFETCH(QString, audioCodec);
        QFETCH(QString, video);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        FileInfo r;
        RunState state;
        // One call gives results in three places: texts go into the record, the audio codec into
        // the run state, and the HEVC flag and frame size into the returned value.
        const ProbeParser::Result found = ProbeParser::parse(probeOutput(TestSupport::fixture(file)), r, state);
        QCOMPARE(r.duration, duration);
        QCOMPARE(r.audio, audio);
        QCOMPARE(state.audioCodec, audioCodec);
        QCOMPARE(r.video, video);
        // The flag is compared with the expected text, so the returned value and the record have
        // to agree about HEVC.
        QCOMPARE(found.hevc, video == QLatin1String("HEVC"));
        QCOMPARE(found.size.width, width);
        QCOMPARE(found.size.height, height);
    }

    // Text shapes around each tag, including echoed paths and metadata.
    void textCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<QString>("video");
        QTest::addColumn<qint64>("width");
        // The codec tag 0x31637668 stands before the frame size and also looks like "number x
        // number". A search for the first such pair would read width 0 instead of 3840.
        const QString stream = QStringLiteral("  Stream #0:0[0x1](und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, bt709), 3840x2160 [SAR 1:1 DAR 16:9], 50000 kb/s\n");
        QTest::newRow("duration") << "  Duration: 00:03:25.47, start: 0.000000, bitrate: 50000 kb/s\n" << "00:03:25.47" << "None" << "" << "None" << 0LL;
        QTest::newRow("aac") << "  Stream #0:1: Audio: aac (LC) (mp4a), 48000 Hz, stereo\n" << "None" << "AAC" << "AAC" << "None" << 0LL;
        // The codec is stored although the audio text stays "None", so neither can be derived from
        // the other. With the full output of hevc_pcm.MOV the text becomes "PCM -> AAC".
        QTest::newRow("pcm") << "  Stream #0:1: Audio: pcm_s16le, 48000 Hz\n" << "None" << "None" << "PCM_S16LE" << "None" << 0LL;
        QTest::newRow("hex tag before size") << stream << "None" << "None" << "" << "HEVC" << 3840LL;
        QTest::newRow("h264") << "  Stream #0:0: Video: h264 (High) (avc1), yuv420p, 1920x1080\n" << "None" << "None" << "" << "None" << 0LL;
        QTest::newRow("no tags") << "notes.MP4: Invalid data found when processing input\n" << "None" << "None" << "" << "None" << 0LL;
        // The text ends in the middle of the time. The part "00:03" must not be stored as if it
        // were a length.
        QTest::newRow("duration cut short") << "  Duration: 00:03" << "None" << "None" << "" << "None" << 0LL;
        // The comma ends the codec field. Without it the line does not count as HEVC, even though
        // the name itself is complete.
        QTest::newRow("no comma after codec") << "  Stream #0:0: Video: hevc" << "None" << "None" << "" << "None" << 0LL;
        // The quoted path contains "Videos", "Audio" and "Duration" ahead of the real lines. The
        // length must still come from the Duration line, and the audio stays "None" because no
        // audio stream is listed.
        QTest::newRow("Videos in the input path")
            << "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/home/me/Videos/Audio Duration.MP4':\n"
               "  Duration: 00:00:02.00, start: 0.000000, bitrate: 595 kb/s\n" + stream
            << "00:00:02.00" << "None" << "" << "HEVC" << 3840LL;
        // Both metadata values come before the real stream line. Taking the first match would give
        // a length of 99:99:99.99, the codec h264 and a width of 10; the expected result is no
        // length, HEVC and 3840.
        QTest::newRow("tags in metadata")
            << "  Metadata:\n    title           : Video, Audio, Duration: 99:99:99.99 take\n    comment         : Stream #0:0: Video: h264, 10x10\n" + stream
            << "None" << "None" << "" << "HEVC" << 3840LL;
        // A stream can be HEVC and still have width 0, so the HEVC flag does not promise a known
        // size.
        QTest::newRow("no size") << "  Stream #0:0: Video: hevc (Main), yuv420p\n" << "None" << "None" << "" << "HEVC" << 0LL;
    }
    void textCases()
    {
        QFETCH(QString, text);
        QFETCH(QString, duration);
        QFETCH(QString, audio);
        QFETCH(QString, audioCodec);
        QFETCH(QString, video);
        QFETCH(qint64, width);
        FileInfo r;
        RunState state;
        const ProbeParser::Result found = ProbeParser::parse(text, r, state);
        QCOMPARE(r.duration, duration);
        QCOMPARE(r.audio, audio);
        QCOMPARE(state.audioCodec, audioCodec);
        QCOMPARE(r.video, video);
        QCOMPARE(found.size.width, width);
    }

    // The video stream's frame rate, from which the output's level is chosen.
    void frameRate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fps");
        // This ends without a line break so that a row can add its rate fields to the same stream
        // line, or close the line and put a rate on the next one.
        const QString head = QStringLiteral("  Stream #0:0[0x1](und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, bt709), 1920x1080 [SAR 1:1 DAR 16:9], 9000 kb/s");
        QTest::newRow("30") << head + ", 30 fps, 30 tbr, 15360 tbn (default)\n" << 30.0;
        QTest::newRow("NTSC") << head + ", 29.97 fps, 29.97 tbr, 30k tbn (default)\n" << 29.97;
        // ffmpeg shortens round thousands with a "k", so "1k" has to become 1000 and not 1.
        QTest::newRow("thousand") << head + ", 1k fps, 1k tbr, 1k tbn\n" << 1000.0;
        // When the line has no fps field, the tbr value is used. The 90k before "tbn" is a time
        // base and must not be taken as a rate.
        QTest::newRow("tbr only") << head + ", 59.94 tbr, 90k tbn\n" << 59.94;
        // Zero stands for an unknown rate.
        QTest::newRow("none") << head + "\n" << 0.0;
        // Another line's rate (an audio stream, a second video track) is not this stream's.
        QTest::newRow("next line") << head + "\n  Stream #0:1: Data: none, 25 fps\n" << 0.0;
        // The file name offers two rates, 50 and 60, before the stream line is reached; the
        // expected 25 comes from the stream itself.
        QTest::newRow("echoed name") << "Input #0, mov, from '/card/50 fps, 60 fps.MP4':\n" + head + ", 25 fps, 25 tbr\n" << 25.0;
    }
    void frameRate()
    {
        QFETCH(QString, text);
        QFETCH(double, fps);
        FileInfo r;
        RunState state;
        QVERIFY(ProbeParser::parse(text, r, state).hevc);
        // QCOMPARE on doubles allows a tiny relative difference, which suits parsed decimals such
        // as 29.97. Against 0.0 that allowance vanishes, so the rows without a rate need an exact
        // zero.
        QCOMPARE(r.frameRate, fps);
    }

    // takeDuration returns false when the Duration tag is present but its value is still
    // incomplete, and leaves the record at "None". Text without the tag returns true, so true does
    // not mean that a length was stored.
    void streamingDurationTooShortAsksForInterrupt()
    {
        FileInfo r;
        QVERIFY(!ProbeParser::takeDuration(QStringLiteral("  Duration: 00:0"), r));
        QCOMPARE(r.duration, QStringLiteral("None"));
        QVERIFY(ProbeParser::takeDuration(QStringLiteral("nothing here"), r));
    }

    // The colour description after the pixel format, and what counts as HDR.
    void colourTags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<QString>("primaries");
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<bool>("hdr");
        // The codec tag puts one pair of parentheses before the pixel format, so the colour
        // description is not the first bracketed text on the line.
        const QString head = QStringLiteral("  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), ");
        // The slash-separated names come in the order matrix, primaries, transfer.
        QTest::newRow("HLG") << head + "yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, progressive), 3840x2160\n"
                             << "tv" << "bt2020nc" << "bt2020" << "arib-std-b67" << true;
        QTest::newRow("PQ, full range") << head + "yuv420p10le(pc, bt2020nc/bt2020/smpte2084), 3840x2160\n"
                                        << "pc" << "bt2020nc" << "bt2020" << "smpte2084" << true;
        // The range is not necessarily the first item in the parentheses: here "10 bpc" precedes
        // "tv".
        QTest::newRow("bits per component first") << head + "yuv420p10le(10 bpc, tv, bt2020nc/bt2020/arib-std-b67), 1920x1080\n"
                                                  << "tv" << "bt2020nc" << "bt2020" << "arib-std-b67" << true;
        // Wide gamut without an HDR transfer is SDR.
        QTest::newRow("BT.2020 SDR 10-bit") << head + "yuv420p10le(tv, bt2020nc/bt2020/bt2020-10), 3840x2160\n"
                                            << "tv" << "bt2020nc" << "bt2020" << "bt2020-10" << false;
        // ffmpeg prints a single name when matrix, primaries and transfer are the same, so "bt709"
        // has to fill all three fields.
        QTest::newRow("one name for all three") << head + "yuv420p(tv, bt709, progressive), 1920x1080\n"
                                                << "tv" << "bt709" << "bt709" << "bt709" << false;
        // "progressive" sits where a colour name could stand, but it describes the scan and must
        // not end up as matrix, primaries or transfer.
        QTest::newRow("range only") << head + "yuv420p(tv, progressive), 640x360\n" << "tv" << "" << "" << "" << false;
        QTest::newRow("no parentheses") << head + "yuv420p, 1920x1080\n" << "" << "" << "" << "" << false;
        // The codec tag's "(hvc1 / 0x...)" is not a colour description, and a later
        // line (metadata of the same stream) is not part of the stream line.
        QTest::newRow("codec tag and later lines") << head + "yuv420p, 640x360\n    title : (tv, a/b/smpte2084)\n"
                                                   << "" << "" << "" << "" << false;
        // Names that could change a filter argument are not taken.
        QTest::newRow("odd characters") << head + "yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67:x=1), 640x360\n"
                                        << "tv" << "" << "" << "" << false;
    }
    void colourTags()
    {
        QFETCH(QString, line);
        QFETCH(QString, range);
        QFETCH(QString, matrix);
        QFETCH(QString, primaries);
        QFETCH(QString, transfer);
        QFETCH(bool, hdr);
        FileInfo r;
        RunState state;
        QVERIFY(ProbeParser::parse(line, r, state).hevc);
        QCOMPARE(r.colour.range, range);
        // The three names are taken or dropped together. In the "odd characters" row just the
        // transfer part holds ":x=1", yet matrix and primaries are expected empty too, while the
        // range "tv" is kept.
        QCOMPARE(r.colour.matrix, matrix);
        QCOMPARE(r.colour.primaries, primaries);
        QCOMPARE(r.colour.transfer, transfer);
        // In these rows HDR follows the transfer name: arib-std-b67 and smpte2084 count, while
        // bt2020-10, bt709 and an empty name do not, whatever the primaries say.
        QCOMPARE(r.colour.isHdr(), hdr);
    }

    // What ffmpeg itself prints for the HDR and SDR test clips.
    void colourTagsOfClips_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<bool>("hdr");
        QTest::newRow("HLG") << "colour_hlg.MP4" << "arib-std-b67" << true;
        QTest::newRow("PQ") << "colour_pq.MP4" << "smpte2084" << true;
        // The transfer alone is enough for HDR; a clip does not need its matrix and primaries
        // tagged as well.
        QTest::newRow("HLG, only the transfer tagged") << "colour_hlg_transfer_only.MP4" << "arib-std-b67" << true;
        QTest::newRow("SDR 10-bit") << "colour_sdr10.MP4" << "bt709" << false;
        QTest::newRow("untagged") << "hevc_640x480.MP4" << "" << false;
    }
    void colourTagsOfClips()
    {
        QFETCH(QString, file);
        QFETCH(QString, transfer);
        QFETCH(bool, hdr);
        FileInfo r;
        RunState state;
        ProbeParser::parse(probeOutput(TestSupport::fixture(file)), r, state);
        QCOMPARE(r.colour.transfer, transfer);
        QCOMPARE(r.colour.isHdr(), hdr);
    }

    void integerValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "1920" << 1920LL;
        // Leading spaces are skipped and reading stops at the first character that is not a digit,
        // so the rest of a stream line may follow the number.
        QTest::newRow("spaces") << "   640 [SAR" << 640LL;
        QTest::newRow("sign") << "-12x" << -12LL;
        // The number must stand at the start. Searching further would find the 1 in "hvc1"; the
        // result is 0 instead, which a caller cannot tell from a real zero.
        QTest::newRow("no digits") << ": hevc (Main) (hvc1 / 0" << 0LL;
        QTest::newRow("empty") << "" << 0LL;
    }
    void integerValue()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(ProbeParser::integerValue(text), value);
    }

    void frameSizeToResolution_data()
    {
        QTest::addColumn<qint64>("w");
        QTest::addColumn<qint64>("h");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QStringList>("choices");
        // The id selects a list that starts with the source size and goes on with halves of it:
        // 3840x2160, then 1920x1080, then 960x540.
        QTest::newRow("3840x2160") << 3840LL << 2160LL << 0 << "3840x2160" << QStringList{"3840x2160", "1920x1080", "960x540"};
        QTest::newRow("4096x2160") << 4096LL << 2160LL << 1 << "4096x2160" << QStringList{"4096x2160", "2048x1080", "1024x540"};
        QTest::newRow("2560x1440") << 2560LL << 1440LL << 2 << "2560x1440" << QStringList{"2560x1440", "1280x720"};
        QTest::newRow("1920x1080") << 1920LL << 1080LL << 3 << "1920x1080" << QStringList{"1920x1080", "960x540"};
        QTest::newRow("1280x720") << 1280LL << 720LL << 4 << "1280x720" << QStringList{"1280x720", "640x360"};
        QTest::newRow("640x480") << 640LL << 480LL << 5 << "640x480" << QStringList{"640x480"};
        // Sizes in no table keep their shape: the largest fitting list of the same aspect.
        QTest::newRow("2.7K action camera") << 2704LL << 1520LL << 2 << "2560x1440" << QStringList{"2560x1440", "1280x720"};
        // 1280x720 would fit inside this frame, but 1440/1080 is 1.33 and 1280/720 is 1.78. Shape
        // counts before size, so the 640x480 list is chosen.
        QTest::newRow("1440x1080 (4:3)") << 1440LL << 1080LL << 5 << "640x480" << QStringList{"640x480"};
        // 4096x2160 also fits inside this frame and is larger, but its shape is about 1.90 against
        // 1.78, so the 3840x2160 list is taken.
        QTest::newRow("5.3K 16:9") << 5312LL << 2988LL << 0 << "3840x2160" << QStringList{"3840x2160", "1920x1080", "960x540"};
        // With id -1 the default resolution is still 640x480 although the list of choices is
        // empty, so the default need not be among the choices.
        QTest::newRow("square, nothing fits") << 1080LL << 1080LL << -1 << "640x480" << QStringList{};
        QTest::newRow("no size") << 0LL << 0LL << -1 << "640x480" << QStringList{};
    }
    void frameSizeToResolution()
    {
        QFETCH(qint64, w);
        QFETCH(qint64, h);
        QFETCH(int, id);
        QFETCH(QString, resolution);
        QFETCH(QStringList, choices);
        const ProfileChoices lists;
        QCOMPARE(ProfileChoices::resolutionIdForFrameSize(w, h), id);
        QCOMPARE(lists.getDefaultResolution(id), resolution);
        QCOMPARE(lists.resolutionList(id), choices);
    }

    // Every stream of a source, read from the probe's text: real output of
    // the track fixtures, and lines the fixtures cannot make.
    void inventory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("audioColumn");
        QTest::addColumn<QString>("mainVideo");   // "order:WxH"
        QTest::addColumn<QString>("fieldOrder");
        QTest::addColumn<bool>("variableRate");
        QTest::addColumn<QString>("channels");    // per audio track, "layout/count"
        QTest::addColumn<int>("keptTitles");
        QTest::addColumn<QString>("leftOut");
        QTest::addColumn<QString>("timecode");
        // This starts ffmpeg while the table is being built, so the fixtures named below are
        // probed before the first row is tested.
        const auto real = [](const char *name) { return probeOutput(TestSupport::fixture(QLatin1String(name))); };
        QTest::newRow("plain") << real("hevc_640x480.MP4") << "AAC" << "0:640x480" << "progressive" << false
                               << "mono/1" << 0 << "" << "";
        // Several tracks are summed up as a count in the audio text, while the inventory keeps the
        // four mono tracks apart.
        QTest::newRow("four mics") << real("tracks_four_mics.MOV") << "4 tracks -> AAC" << "0:320x240" << "progressive"
                                   << false << "mono/1 mono/1 mono/1 mono/1" << 0 << "" << "01:00:00:0"; // as printed at 10 fps
        // The inventory keeps ffmpeg's layout name "5.1(side)"; the audio text shortens it to
        // "5.1".
        QTest::newRow("ac3 5.1") << real("tracks_ac3_51.MOV") << "AC-3 5.1 -> AAC" << "0:320x240" << "progressive"
                                 << false << "5.1(side)/6" << 0 << "" << "";
        QTest::newRow("pcm") << real("hevc_pcm.MOV") << "PCM -> AAC" << "0:640x480" << "progressive" << false
                             << "mono/1" << 0 << "" << "";
        QTest::newRow("vfr") << real("tracks_vfr.MP4") << "AAC" << "0:160x120" << "progressive" << true << "mono/1"
                             << 0 << "" << "";
        QTest::newRow("titles") << real("tracks_titles.MP4") << "AAC" << "0:320x240" << "progressive" << false
                                << "mono/1" << 1 << "" << "";
        QTest::newRow("data") << real("tracks_data.MOV") << "AAC" << "0:320x240" << "progressive" << false << "mono/1"
                              << 0 << "left out: 1 data track (gpmd)" << "";
        // The main video is the track with order 1 here, so being listed first does not decide it.
        QTest::newRow("proxy first") << real("tracks_proxy_first.MP4") << "AAC" << "1:640x360" << "progressive"
                                     << false << "mono/1" << 0 << "" << "";
        QTest::newRow("interlaced") << real("tracks_interlaced.MP4") << "AAC" << "0:320x240" << "tt" << false
                                    << "mono/1" << 0 << "" << "";
        QTest::newRow("no audio") << real("hevc_silent.MP4") << "None" << "0:640x480" << "progressive" << false << ""
                                  << 0 << "" << "";
        // The field order stands inside the colour parentheses and brings its own pair,
        // "(swapped)", which must not end the list early; it is expected as "bt". The rates
        // differ, 25 fps against 50 tbr, and the row expects a variable rate.
        const QString video = QStringLiteral("  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), "
                                             "yuv420p10le(tv, bt709, bottom coded first (swapped)), 1920x1080 [SAR 1:1 DAR 16:9], "
                                             "25 fps, 50 tbr, 90k tbn (default)\n");
        // The 3000x3000 picture is larger than the 1920x1080 video but is marked as attached, so
        // it counts as cover art and not as the main track. "6 channels" names no layout, which
        // gives "/6" with nothing before the slash. The two gpmd tracks are merged into one entry
        // of the left-out text.
        QTest::newRow("swapped fields, cover art, bitmap titles, bare count")
            << video + "  Stream #0:1[0x2](eng): Audio: pcm_s24be (in24 / 0x34326E69), 48000 Hz, 6 channels, s32, 6912 kb/s\n"
                       "  Stream #0:2[0x3](eng): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s\n"
                       "  Stream #0:3: Subtitle: dvd_subtitle (mp4s / 0x7334706D), 720x480\n"
                       "  Stream #0:4: Video: mjpeg (Baseline), yuvj420p(pc), 3000x3000, 90k tbr, 90k tbn (attached pic)\n"
                       "  Stream #0:5[0x6]: Data: none (gpmd / 0x646D7067), 36 kb/s\n"
                       "  Stream #0:6[0x7]: Data: none (gpmd / 0x646D7067), 36 kb/s\n"
            << "2 tracks -> AAC" << "0:1920x1080" << "bt" << true << "/6 stereo/2" << 0
            << "left out: 1 titles track (dvd_subtitle), 2 data tracks (gpmd), the cover art" << "";
    }
    void inventory()
    {
        QFETCH(QString, text);
        QFETCH(QString, audioColumn);
        QFETCH(QString, mainVideo);
        QFETCH(QString, fieldOrder);
        QFETCH(bool, variableRate);
        QFETCH(QString, channels);
        QFETCH(int, keptTitles);
        QFETCH(QString, leftOut);
        QFETCH(QString, timecode);
        const StreamInventory inv = StreamInventoryParser::parse(text);
        const VideoTrack *main = inv.main();
        // Stops the row when no main track is found, before the pointer is used below.
        QVERIFY(main);
        QCOMPARE(QStringLiteral("%1:%2x%3").arg(main->order).arg(main->width).arg(main->height), mainVideo);
        QCOMPARE(main->fieldOrder, fieldOrder);
        QCOMPARE(main->variableRate(), variableRate);
        QStringList found;
        // Joining the tracks into one string checks their number, order, layout and channel count
        // in a single comparison. No tracks gives an empty string, while a track without a layout
        // name still leaves its slash and count.
        for (const AudioTrack &a : inv.audio)
            found << QStringLiteral("%1/%2").arg(a.layout).arg(a.channels);
        QCOMPARE(found.join(QLatin1Char(' ')), channels);
        QCOMPARE(inv.keptTitles().size(), keptTitles);
        QCOMPARE(TrackWording::leftOutText(inv), leftOut);
        QCOMPARE(inv.timecode, timecode);
        // The record's audio text, as the intake keeps it for the Audio column.
        FileInfo r;
        RunState state;
        // The same text goes through the second parser as well, so the inventory and the record
        // are checked against one source.
        ProbeParser::parse(text, r, state);
        QCOMPARE(r.audio, audioColumn);
        // This can be a fixed value because each row's main track is HEVC.
        QCOMPARE(r.video, QStringLiteral("HEVC"));
    }

    // The size lookup returns -1 when nothing fits, and that value may be passed straight on. Ids
    // outside the table have to give the fallback size.
    void defaultResolutionOutsideTable()
    {
        const ProfileChoices lists;
        QCOMPARE(lists.getDefaultResolution(7), QStringLiteral("640x480"));
        QCOMPARE(lists.getDefaultResolution(-1), QStringLiteral("640x480"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included below,
// after the class definition.
QTEST_MAIN(ProbeParserTest)
#include "test_probe_parser.moc"

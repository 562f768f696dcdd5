// SPDX-License-Identifier: GPL-3.0-or-later
// Footage of every shape: pixels that are not square, clips recorded on
// their side or upside down, frame sizes in no table, and sizes the user
// types. Read by the probe, offered in the window's table, and checked on
// the files the real encoder writes.

#include "AppDelegate.h"
#include "EngineHarness.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "OutputCheck.h"
#include "ResolutionOffer.h"
#include "ResolutionText.h"
#include "IntakeWindow.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "engine/EncoderCommandLine.h"
#include "intake/IntakeBatch.h"
#include "intake/ProbeParser.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace TestSupport;

// Lets a VideoGeometry travel inside a QVariant, which addColumn, newRow and QFETCH need for the
// "geometry" column below. The macro has to stand at global scope, so it comes before the unnamed
// namespace opens.
Q_DECLARE_METATYPE(VideoGeometry)

namespace {

// The size is the stored frame, before pixel shape and turn are applied. The defaults describe an
// upright clip with square pixels, so a row names only what is unusual: shape(1440, 1080, 90, 4,
// 3) is a 1440x1080 frame that is shown 1920 wide and then laid on its side, as 1080x1920.
VideoGeometry shape(qint64 w, qint64 h, int rotation = 0, qint64 sarNum = 1, qint64 sarDen = 1)
{
    VideoGeometry g;
    g.frameWidth = w;
    g.frameHeight = h;
    g.rotation = rotation;
    g.sarNum = sarNum;
    g.sarDen = sarDen;
    return g;
}

const QString kNoCards; // no folder counts as a memory card

// The real window, its intake probing with the real encoder, converting into
// a folder of its own.
struct Window : WindowHarness {
    // The callback pins what would otherwise depend on the machine running the tests: the window's
    // size, and the volume query, which is replaced so that a card that happens to be plugged in
    // plays no part.
    explicit Window(const QString &documents)
        : WindowHarness(documents, OutputFolder::Scratch, [](AppDelegate &app) {
              app.window()->resize(1024, 640);
              app.volumeQuery = cardsBelow(kNoCards);
          })
    {
    }
    JobTableModel *model() { return app.tableModel(); }
    // Builds a new index on each call. Model indexes should not be kept across changes to the
    // rows, and a conversion empties the table.
    QModelIndex res(int row) { return model()->index(row, JobTableModel::ColRes); }
    bool add(const QString &file) { return addThroughDialog(app, {file}, 30000); }
    // Converts every row and waits for the summary to take them away.
    bool convertAll()
    {
        // Pushed ahead of the click, so that the prompter already holds it whenever the run comes
        // to ask.
        prompter.push(1000);
        QTest::mouseClick(app.window()->ui()->btnConvertFile, Qt::LeftButton);
        // The wait keeps the event loop turning while the encoder works. Both conditions are
        // needed: an empty job list alone would let the caller read the output while the run is
        // still marked as going. After 60 seconds it gives false, which fails the caller's
        // QVERIFY.
        return QTest::qWaitFor([this] { return jobs().isEmpty() && !app.state().isConversionRunning; }, 60000);
    }
};

}

// Qt Test runs the private slots in the order declared, and calls a slot ending in _data first to
// fill the rows for the slot of the same name. The tests climb from parsed probe text, through the
// offered sizes and the filter text, to files converted by the window and the editing of its table
// cell.
class TestFootageGeometry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before the first test. The home folder is redirected first, so that whatever
        // the later steps look up there is found below m_home.
        useScratchHome(m_home.path());
        installTexts();
        useRealEncoder();
    }

    void probeReadsPixelShapeAndTurn_data();
    void probeReadsPixelShapeAndTurn();
    void offerFollowsTheShownSize_data();
    void offerFollowsTheShownSize();
    void squareLandscapeTableSourcesKeepThePlainScale();
    void windowOffersAndConvertsEachShape_data();
    void windowOffersAndConvertsEachShape();
    void typedResolutionIsCheckedWhenEntered_data();
    void typedResolutionIsCheckedWhenEntered();
    void typedResolutionRefusedInTheEditorAsksOnce();

private:
    // One folder for the whole run, shared by every Window built here. It is deleted with the test
    // object, after the last test.
    QTemporaryDir m_home;
};

void TestFootageGeometry::probeReadsPixelShapeAndTurn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("sarNum");
    QTest::addColumn<qint64>("sarDen");
    QTest::addColumn<int>("rotation");

    // %1 takes the frame size and aspect, the one part of the stream line that differs between
    // rows. The Duration line has to stay first, because a row below cuts it off by position.
    const QString video = QStringLiteral(
        "  Duration: 00:00:00.50, start: 0.000000, bitrate: 100 kb/s\n"
        "  Stream #0:0[0x1](und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, progressive), %1, 10 fps\n");
    // Side data belongs to the stream line printed before it, so the place where a row appends
    // this text decides which stream is turned.
    const QString sideData = QStringLiteral("    Metadata:\n      handler_name    : VideoHandler\n"
                                            "    Side data:\n      displaymatrix: rotation of %1 degrees\n");
    const QString audio = QStringLiteral("  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, mono\n");
    const QString square = QStringLiteral("1920x1080 [SAR 1:1 DAR 16:9]");

    // The LL suffix matters: Qt Test checks the type of each value against its column, and a plain
    // int is not accepted for a qint64 column.
    QTest::newRow("square, upright") << video.arg(square) + audio << 1LL << 1LL << 0;
    QTest::newRow("HDV 4:3 pixels") << video.arg("1440x1080 [SAR 4:3 DAR 16:9]") << 4LL << 3LL << 0;
    QTest::newRow("no SAR printed") << video.arg("1920x1080") << 1LL << 1LL << 0;
    // An unknown shape has to become 1:1. Taken literally, 0:1 would scale the shown width to
    // nothing.
    QTest::newRow("SAR 0:1 means unknown") << video.arg("1920x1080 [SAR 0:1 DAR 0:1]") << 1LL << 1LL << 0;
    // The angle keeps its sign and is brought into 0 to 359: -90 + 360 = 270. In the same way -270
    // becomes 90 and -180 becomes 180.
    QTest::newRow("phone portrait -90") << video.arg(square) + sideData.arg("-90.00") + audio << 1LL << 1LL << 270;
    QTest::newRow("+90") << video.arg(square) + sideData.arg("90.00") << 1LL << 1LL << 90;
    QTest::newRow("-180") << video.arg(square) + sideData.arg("-180.00") << 1LL << 1LL << 180;
    QTest::newRow("-270 is +90") << video.arg(square) + sideData.arg("-270.00") << 1LL << 1LL << 90;
    // Close to a quarter turn counts as one: 89.60 is taken as 90. The next row shows the limit of
    // this, as 45.00 is not pulled to either neighbour and counts as upright.
    QTest::newRow("nearly a quarter") << video.arg(square) + sideData.arg("89.60") << 1LL << 1LL << 90;
    QTest::newRow("no quarter turn") << video.arg(square) + sideData.arg("45.00") << 1LL << 1LL << 0;
    // A negative zero must end as 0, not wrap round to 360.
    QTest::newRow("-0.00") << video.arg(square) + sideData.arg("-0.00") << 1LL << 1LL << 0;
    // The same matrix text as in the "+90" row, but after the audio line, so it says nothing about
    // the video.
    QTest::newRow("matrix of the next stream") << video.arg(square) + audio + sideData.arg("90.00") << 1LL << 1LL << 0;
    // section('\n', 1) drops the Duration line that this row has already written and keeps the
    // stream line with its line break, so the side data still starts on a line of its own.
    QTest::newRow("video after audio") << QStringLiteral("  Duration: 00:00:00.50, start: 0.0\n") + audio
            + video.arg(square).section('\n', 1) + sideData.arg("-90.00")
                                       << 1LL << 1LL << 270;
    // The wording of a real matrix, but as the value of a tag. A search for the phrase alone would
    // wrongly turn this clip by 90.
    QTest::newRow("text in a tag value")
        << video.arg(square) + QStringLiteral("    Metadata:\n      comment         : displaymatrix: rotation of 90.00 degrees\n")
        << 1LL << 1LL << 0;
}

void TestFootageGeometry::probeReadsPixelShapeAndTurn()
{
    QFETCH(QString, text);
    QFETCH(qint64, sarNum);
    QFETCH(qint64, sarDen);
    QFETCH(int, rotation);
    FileInfo record;
    RunState state;
    const ProbeParser::Result found = ProbeParser::parse(text, record, state);
    QVERIFY(found.hevc);
    // The geometry holds the stored size, the same as found.size. Pixel shape and turn are
    // reported beside it and must not be worked into it, or they would be applied twice later.
    QCOMPARE(found.geometry.frameWidth, found.size.width);
    QCOMPARE(found.geometry.frameHeight, found.size.height);
    QCOMPARE(found.geometry.sarNum, sarNum);
    QCOMPARE(found.geometry.sarDen, sarDen);
    QCOMPARE(found.geometry.rotation, rotation);
}

void TestFootageGeometry::offerFollowsTheShownSize_data()
{
    QTest::addColumn<VideoGeometry>("geometry");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("choices"); // the first is the default

    QTest::newRow("1080p") << shape(1920, 1080) << 3 << QStringList{"1920x1080", "960x540"};
    // A quarter turn keeps the table id of the upright clip, here 3, and swaps width and height in
    // each choice. The half turn below swaps nothing.
    QTest::newRow("1080p on its side (90)") << shape(1920, 1080, 90) << 3 << QStringList{"1080x1920", "540x960"};
    QTest::newRow("1080p on its side (270)") << shape(1920, 1080, 270) << 3 << QStringList{"1080x1920", "540x960"};
    QTest::newRow("1080p upside down") << shape(1920, 1080, 180) << 3 << QStringList{"1920x1080", "960x540"};
    QTest::newRow("4K on its side") << shape(3840, 2160, 270) << 0
                                    << QStringList{"2160x3840", "1080x1920", "540x960"};
    QTest::newRow("DCI 4K on its side") << shape(4096, 2160, 90) << 1
                                        << QStringList{"2160x4096", "1080x2048", "540x1024"};
    QTest::newRow("640x480 on its side") << shape(640, 480, 90) << 5 << QStringList{"480x640"};
    QTest::newRow("HDV 1440x1080 SAR 4:3") << shape(1440, 1080, 0, 4, 3) << 3 << QStringList{"1920x1080", "960x540"};
    // The pixel shape is applied before the turn: 1440 * 4 / 3 = 1920, then 1920x1080 is laid on
    // its side as 1080x1920. Turning first would widen the wrong side and give 1440x1440.
    QTest::newRow("HDV on its side") << shape(1440, 1080, 90, 4, 3) << 3 << QStringList{"1080x1920", "540x960"};
    // 720 * 16 / 15 = 768, so the shown picture is 4:3. Its own size leads the list and the
    // smaller 4:3 size follows.
    QTest::newRow("PAL DV 720x576 SAR 16:15") << shape(720, 576, 0, 16, 15) << 5 << QStringList{"768x576", "640x480"};
    QTest::newRow("1440x1080 square") << shape(1440, 1080) << 5 << QStringList{"1440x1080", "640x480"};
    // A size in no table is offered first as it is, followed by the sizes of a smaller table entry
    // of nearly the same shape. 2704 / 1520 is about 1.779 against 1.778 for 16:9, which is close
    // enough.
    QTest::newRow("2.7K") << shape(2704, 1520) << 2 << QStringList{"2704x1520", "2560x1440", "1280x720"};
    QTest::newRow("2.7K on its side") << shape(2704, 1520, 90) << 2
                                      << QStringList{"1520x2704", "1440x2560", "720x1280"};
    QTest::newRow("5.3K") << shape(5312, 2988) << 0
                          << QStringList{"5312x2988", "3840x2160", "1920x1080", "960x540"};
    // An id of -1 means that no table entry fits, which leaves the clip's own size as the one
    // choice.
    QTest::newRow("square 1080x1080") << shape(1080, 1080) << -1 << QStringList{"1080x1080"};
    // Odd sides go up to the next even number: 1079 to 1080 and 607 to 608.
    QTest::newRow("odd sizes round to even") << shape(1079, 607) << -1 << QStringList{"1080x608"};
    QTest::newRow("no frame size") << shape(0, 0) << -1 << QStringList{};
}

void TestFootageGeometry::offerFollowsTheShownSize()
{
    QFETCH(VideoGeometry, geometry);
    QFETCH(int, id);
    QFETCH(QStringList, choices);
    const ProfileChoices lists;
    const ResolutionOffer offer = ResolutionOffers::offerFor(lists, geometry);
    QCOMPARE(offer.id, id);
    QCOMPARE(offer.choices, choices);
    // With no choices there is still a default, 640x480, so a clip of unknown size does not end up
    // with an empty resolution.
    QCOMPARE(offer.defaultResolution, choices.isEmpty() ? QStringLiteral("640x480") : choices.first());
    // Asking for the choices by geometry and id must agree with the full offer, so the two ways to
    // the list cannot drift apart.
    QCOMPARE(ResolutionOffers::choicesFor(lists, geometry, id), choices);
}

void TestFootageGeometry::squareLandscapeTableSourcesKeepThePlainScale()
{
    // Every table size with every size of its list: exactly the plain scale
    // text, so such a movie's argument list is unchanged. The same for a
    // record the probe gave no shape.
    const ProfileChoices lists;
    for (const QString &size : {"3840x2160", "4096x2160", "2560x1440", "1920x1080", "1280x720", "640x480"}) {
        const QStringList wh = QString(size).split('x');
        const VideoGeometry g = shape(wh.at(0).toLongLong(), wh.at(1).toLongLong());
        const ResolutionOffer offer = ResolutionOffers::offerFor(lists, g);
        // The list must come back exactly as the table holds it, with no extra entry for the
        // clip's own size, since that is already in it.
        QCOMPARE(offer.choices, lists.resolutionList(offer.id));
        for (const QString &choice : offer.choices)
            QCOMPARE(EncoderCommandLine::videoFilter(g, choice), EncoderCommandLine::scaleText(choice));
        QCOMPARE(EncoderCommandLine::videoFilter(VideoGeometry(), size), EncoderCommandLine::scaleText(size));
    }
}

void TestFootageGeometry::windowOffersAndConvertsEachShape_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("choices");  // the first is the default
    QTest::addColumn<QString>("convertAt");    // typed or picked; empty: the default
    // The resolution is part of the file name, so the name also shows which size reached the
    // encoder.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("whiteSide");    // where the white half of a turned clip must show
    QTest::addColumn<QString>("bars");         // black bars of a fitted picture: "top-bottom", "left-right"

    // Means "keep the default" in convertAt, and "skip this check" in whiteSide and bars.
    const QString none;
    // The turned clips have a white top half in their stored (landscape) frame.
    QTest::newRow("portrait, turned 90") << "hevc_turned_90.MP4" << QStringList{"1080x1920", "540x960"} << none
                                         << "hevc_turned_90_HQ_1080x1920.mp4" << "left" << none;
    // The white top lands on the right here and on the left in the row above, so a turn in the
    // wrong direction fails even though the frame size would be the same.
    QTest::newRow("portrait, turned -90") << "hevc_turned_270.MP4" << QStringList{"1080x1920", "540x960"}
                                          << "540x960" << "hevc_turned_270_HQ_540x960.mp4" << "right" << none;
    QTest::newRow("upside down") << "hevc_turned_180.MP4" << QStringList{"1920x1080", "960x540"} << "960x540"
                                 << "hevc_turned_180_HQ_960x540.mp4" << "bottom" << none;
    QTest::newRow("HDV, 4:3 pixels") << "hevc_1440x1080_sar4x3.MP4" << QStringList{"1920x1080", "960x540"}
                                     << "960x540" << "hevc_1440x1080_sar4x3_HQ_960x540.mp4" << none << none;
    // 2704x1520 is not exactly 16:9: the smaller size must still get square pixels.
    QTest::newRow("2.7K") << "hevc_2704x1520.MP4" << QStringList{"2704x1520", "2560x1440", "1280x720"}
                          << "1280x720" << "hevc_2704x1520_HQ_1280x720.mp4" << none << none;
    QTest::newRow("square frame") << "hevc_1080x1080.MP4" << QStringList{"1080x1080"} << none
                                  << "hevc_1080x1080_HQ_1080x1080.mp4" << none << none;
    QTest::newRow("1440x1080, square pixels") << "hevc_1440x1080.MP4" << QStringList{"1440x1080", "640x480"}
                                              << none << "hevc_1440x1080_HQ_1440x1080.mp4" << none << none;
    QTest::newRow("typed square size: letterbox") << "hevc_1280x720.MP4" << QStringList{"1280x720", "640x360"}
                                                  << "640x640" << "hevc_1280x720_HQ_640x640.mp4" << none
                                                  << "top-bottom";
    QTest::newRow("typed wide size: pillarbox") << "hevc_1080x1080.MP4" << QStringList{"1080x1080"} << "640x360"
                                                << "hevc_1080x1080_HQ_640x360.mp4" << none << "left-right";
}

void TestFootageGeometry::windowOffersAndConvertsEachShape()
{
    QFETCH(QString, file);
    QFETCH(QStringList, choices);
    QFETCH(QString, convertAt);
    QFETCH(QString, output);
    QFETCH(QString, whiteSide);
    QFETCH(QString, bars);

    Window w(m_home.path());
    QVERIFY(w.add(fixture(file)));
    QCOMPARE(w.jobs().size(), 1);
    // The choices, the displayed text and the job's record are checked apart, because the
    // conversion works from the job and not from what the cell shows.
    QCOMPARE(w.res(0).data(JobTableModel::ChoicesRole).toStringList(), choices);
    QCOMPARE(w.res(0).data(Qt::DisplayRole).toString(), choices.first());
    QCOMPARE(w.jobs().at(0).record.resolution, choices.first());
    if (!convertAt.isEmpty())
        QVERIFY(w.model()->setData(w.res(0), convertAt, Qt::EditRole));
    QVERIFY(w.convertAll());
    // Compares the whole folder listing, so a leftover partial or second file fails as well.
    QCOMPARE(w.files(), QStringList{output});

    const QString path = w.out + '/' + output;
    const VideoFacts facts = videoFacts(path);
    const QString size = convertAt.isEmpty() ? choices.first() : convertAt;
    QCOMPARE(QStringLiteral("%1x%2").arg(facts.width).arg(facts.height), size);
    QCOMPARE(facts.sampleAspectRatio, QStringLiteral("1:1"));
    // Nothing left that would turn the upright picture once more.
    QVERIFY2(facts.rotateTag.isEmpty(), qPrintable(facts.rotateTag));
    // A matrix of zero degrees is accepted, as is no matrix at all. Any other angle would make a
    // player turn the picture again.
    for (const double r : facts.rotations)
        QCOMPARE(r, 0.0);
    const double length = videoFacts(fixture(file)).duration;
    QVERIFY2(qAbs(facts.duration - length) < 0.15, qPrintable(QStringLiteral("%1 of %2").arg(facts.duration).arg(length)));

    const GrayFrame frame = firstFrame(path, facts.width, facts.height);
    // Without a decoded frame the rectangles below would have no area, and their means would prove
    // nothing.
    QVERIFY(frame.width > 0);
    const int fw = frame.width, fh = frame.height;
    if (!whiteSide.isEmpty()) {
        const QRect halves[] = {QRect(0, 0, fw / 2, fh), QRect(fw / 2, 0, fw / 2, fh), QRect(0, 0, fw, fh / 2),
                                QRect(0, fh / 2, fw, fh / 2)};
        // The names follow the order of halves, with opposite sides next to each other, so that
        // white ^ 1 gives the other half: 0 and 1 are left and right, 2 and 3 are top and bottom.
        // A new value for whiteSide must be added to both lists, as indexOf gives -1 for an
        // unknown name.
        const QStringList names{"left", "right", "top", "bottom"};
        const int white = int(names.indexOf(whiteSide));
        const int black = white ^ 1; // the opposite half
        // Each half is shrunk by 4 pixels on every side to keep the blurred border between white
        // and black out of the mean. The wide limits allow for what lossy coding does to flat
        // areas.
        QVERIFY2(frame.mean(halves[white].adjusted(4, 4, -4, -4)) > 200, qPrintable(whiteSide));
        QVERIFY2(frame.mean(halves[black].adjusted(4, 4, -4, -4)) < 40, qPrintable(whiteSide));
    }
    if (!bars.isEmpty()) {
        // 1280x720 in 640x640: the picture is 640x360, 140 rows of black above and below.
        // 1080x1080 in 640x360: the picture is 360x360, 140 columns of black left and right.
        const bool topBottom = bars == QLatin1String("top-bottom");
        // Measures 130 of the 140 bar pixels, and the picture starts at 150, so 10 pixels on
        // either side of the edge are ignored. For 640x640 the picture part is rows 150 to 489,
        // well inside the real 140 to 499.
        const QRect first = topBottom ? QRect(0, 0, fw, 130) : QRect(0, 0, 130, fh);
        const QRect last = topBottom ? QRect(0, fh - 130, fw, 130) : QRect(fw - 130, 0, 130, fh);
        const QRect picture = topBottom ? QRect(0, 150, fw, fh - 300) : QRect(150, 0, fw - 300, fh);
        QVERIFY2(frame.mean(first) < 20, qPrintable(QString::number(frame.mean(first))));
        QVERIFY2(frame.mean(last) < 20, qPrintable(QString::number(frame.mean(last))));
        // Bars alone could be met by an entirely black frame; this shows that there is a picture
        // between them.
        QVERIFY2(frame.mean(picture) > 40, qPrintable(QString::number(frame.mean(picture))));
    }
}

void TestFootageGeometry::typedResolutionIsCheckedWhenEntered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused

    const QString refused;
    // Each entry breaks a rule of its own: two whole numbers, a small x, no blanks inside, both
    // sides even and from 64 to 8192. 64x62 and 8194x64 are even and have one good side, so only
    // the range can refuse them.
    for (const char *bad : {"abc", "", "1920", "1920x", "x1080", "1921x1080", "1920x1081", "62x62", "64x62",
                            "8194x64", "64x8194", "0x0", "-640x480", "640x480x2", "640 x 480", "1920X1080",
                            "1e3x500"})
        QTest::newRow(qPrintable(QStringLiteral("refused '%1'").arg(bad))) << bad << refused;
    QTest::newRow("smallest") << "64x64" << "64x64";
    QTest::newRow("largest") << "8192x8192" << "8192x8192";
    QTest::newRow("blanks around") << " 1000x500 " << "1000x500";
}

void TestFootageGeometry::typedResolutionIsCheckedWhenEntered()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Window w(m_home.path());
    QVERIFY(w.add(fixture("hevc_640x480.MP4")));
    const bool accepted = w.model()->setData(w.res(0), typed, Qt::EditRole);
    // Gives queued events a turn before the messages are counted, so one that is put off to the
    // event loop is not missed.
    QCoreApplication::processEvents();
    if (stored.isEmpty()) {
        QVERIFY(!accepted);
        // A refusal must leave both copies of the resolution alone, the one for the table and the
        // one in the record.
        QCOMPARE(w.jobs().at(0).resolutionForTable, QStringLiteral("640x480"));
        QCOMPARE(w.jobs().at(0).record.resolution, QStringLiteral("640x480"));
        QCOMPARE(w.prompter.asked.size(), 1);
        // The message quotes the text as typed and offers a single button, so the user can only
        // acknowledge it.
        QCOMPARE(w.prompter.asked.at(0),
                 (QStringList{getLocalString("IDS_TXT_POPUP_BAD_RESOLUTION").arg(typed), getLocalString("IDS_BTN_POPUP_OK")}));
    } else {
        QVERIFY(accepted);
        QCOMPARE(w.jobs().at(0).resolutionForTable, stored);
        QCOMPARE(w.jobs().at(0).record.resolution, stored);
        QVERIFY(w.prompter.asked.isEmpty());
    }
}

void TestFootageGeometry::typedResolutionRefusedInTheEditorAsksOnce()
{
    // Typed into the real editor and confirmed with Enter: one message, the
    // old value back in the cell, and the table still works afterwards.
    Window w(m_home.path());
    QVERIFY(w.add(fixture("hevc_1280x720.MP4")));
    QTableView *table = w.app.window()->ui()->theTableNew;
    table->setCurrentIndex(w.res(0)); // opens the editor (the table edits on a current change)
    // The editor is opened by hand only if the change of current cell did not do it, because
    // edit() fails on a cell that is already being edited.
    if (!table->viewport()->findChild<QComboBox *>())
        table->edit(w.res(0));
    auto *combo = table->viewport()->findChild<QComboBox *>();
    QVERIFY(combo);
    // With everything selected, the typed text replaces the old size instead of being added to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("big"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(w.prompter.asked.size(), 1);
    // QTRY_COMPARE stops as soon as the count is 1, so it cannot see a second message. The extra
    // wait gives one raised by the closing editor time to arrive before the count is checked
    // again.
    QTest::qWait(50);
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).value(0), getLocalString("IDS_TXT_POPUP_BAD_RESOLUTION").arg("big"));
    QCOMPARE(w.res(0).data(Qt::DisplayRole).toString(), QStringLiteral("1280x720"));
    QCOMPARE(w.jobs().at(0).record.resolution, QStringLiteral("1280x720"));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFootageGeometry)
#include "test_footage_geometry.moc"

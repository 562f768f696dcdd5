// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncoderCommandLine.h"

#include "JobRecord.h"
#include "ResolutionText.h"
#include "intake/StreamInventory.h"

#include <algorithm>
#include <cmath>

namespace EncoderCommandLine {

ProfileSettings profileSettings(const QString &profile, const QStringList &comboBoxItems)
{
    if (!comboBoxItems.isEmpty() && profile == comboBoxItems.at(0))
        return {QStringLiteral("Pro"), QStringLiteral("7")};
    if (comboBoxItems.size() > 2 && profile == comboBoxItems.at(2))
        return {QStringLiteral("Normal"), QStringLiteral("23")};
    return {QStringLiteral("HQ"), QStringLiteral("15")};
}

QString scaleText(const QString &resolution)
{
    const QStringList parts = resolution.split(QLatin1Char('x'));
    return QStringLiteral("scale=%1:%2").arg(parts.value(0), parts.value(1));
}

QString videoFilter(const VideoGeometry &source, const QString &resolution)
{
    const QString scale = scaleText(resolution);
    const std::optional<QSize> chosen = ResolutionText::parse(resolution);
    if (!source.known() || !chosen)
        return scale;
    const qint64 w = chosen->width();
    const qint64 h = chosen->height();
    const double picture = source.displayAspect();
    const double target = double(w) / double(h);

    if (std::abs(target - picture) <= kLetterboxThreshold * picture) {
        const qint64 uprightW = source.onSide() ? source.frameHeight : source.frameWidth;
        const qint64 uprightH = source.onSide() ? source.frameWidth : source.frameHeight;
        const bool exact = w * uprightH == h * uprightW;
        if (source.squarePixels() && source.rotation == 0 && exact)
            return scale;
        return scale + QStringLiteral(",setsar=1");
    }

    // Fit the whole picture inside W x H, then centre it on black.
    qint64 fitW = w;
    qint64 fitH = h;
    if (target > picture)
        fitW = std::min(w, roundToEven(double(h) * picture)); // pillarbox: bars left and right
    else
        fitH = std::min(h, roundToEven(double(w) / picture)); // letterbox: bars top and bottom
    const qint64 x = (w - fitW) / 4 * 2;
    const qint64 y = (h - fitH) / 4 * 2;
    return QStringLiteral("scale=%1:%2,pad=%3:%4:%5:%6:black,setsar=1")
        .arg(fitW).arg(fitH).arg(w).arg(h).arg(x).arg(y);
}

QString toneMapFilter(const ColourTags &colour)
{
    if (!colour.isHdr())
        return {};
    // The input is described explicitly: a stream that tags only its transfer
    // (or a decoder that leaves the tags off its frames) would leave zscale
    // without a path from the source. HLG and PQ come with BT.2020 in practice,
    // so that is what an untagged or unusual value stands for.
    static const QStringList knownPrimaries{QStringLiteral("bt2020"), QStringLiteral("bt709"), QStringLiteral("smpte432")};
    static const QStringList knownMatrices{QStringLiteral("bt2020nc"), QStringLiteral("bt2020c"), QStringLiteral("bt709")};
    const QString primaries = knownPrimaries.contains(colour.primaries) ? colour.primaries : QStringLiteral("bt2020");
    const QString matrix = knownMatrices.contains(colour.matrix) ? colour.matrix : QStringLiteral("bt2020nc");
    QString input = QStringLiteral("zscale=tin=%1:pin=%2:min=%3").arg(colour.transfer, primaries, matrix);
    if (colour.range == QLatin1String("tv") || colour.range == QLatin1String("pc"))
        input += QStringLiteral(":rin=") + colour.range;
    // Linear light with 1.0 at 100 cd/m2: diffuse white (203 cd/m2 in HLG and PQ
    // masters) lies above 1 and the peak (1000 cd/m2 for HLG, the mastering
    // display's for PQ) maps to SDR white. mobius is linear up to its knee, so
    // only highlights are compressed; hable darkened the mid-tones by a fifth.
    // The last step takes zimg's exact transfer curve (agamma=0): colours
    // outside BT.709 leave the primaries conversion with negative components,
    // which the exact curve clips to black while the AVX-512 table mirrors
    // them, so the same file came out with other colours on another CPU.
    return input + QStringLiteral(":t=linear:npl=100:p=%1,format=gbrpf32le,zscale=p=bt709,"
                                  "tonemap=mobius:desat=0,zscale=t=bt709:m=bt709:r=tv:agamma=0,format=yuv420p")
                       .arg(primaries);
}

QString joinFilters(const QStringList &filters)
{
    QStringList present;
    for (const QString &f : filters)
        if (!f.isEmpty())
            present << f;
    return present.join(QLatin1Char(','));
}

QStringList metadataArguments(bool keep)
{
    if (!keep)
        return {QStringLiteral("-map_metadata"), QStringLiteral("-1")};
    // use_metadata_tags writes every key (make, model, the phones' location keys),
    // not only those MP4 has an atom for. The source's brand keys would then
    // claim a QuickTime file: they are dropped, and the real ftyp reads through.
    return {QStringLiteral("-map_metadata"), QStringLiteral("0"),
            QStringLiteral("-movflags"), QStringLiteral("use_metadata_tags"),
            QStringLiteral("-metadata"), QStringLiteral("major_brand="),
            QStringLiteral("-metadata"), QStringLiteral("minor_version="),
            QStringLiteral("-metadata"), QStringLiteral("compatible_brands=")};
}

QStringList colourTagArguments(const ColourTags &colour)
{
    if (!colour.isHdr())
        return {};
    return {QStringLiteral("-color_primaries"), QStringLiteral("bt709"),
            QStringLiteral("-color_trc"), QStringLiteral("bt709"),
            QStringLiteral("-colorspace"), QStringLiteral("bt709"),
            QStringLiteral("-color_range"), QStringLiteral("tv")};
}

QString deinterlaceFilter(const StreamInventory &tracks)
{
    const VideoTrack *main = tracks.main();
    return main && main->interlaced() ? QStringLiteral("bwdif=mode=send_frame") : QString();
}

QString aacLayoutFor(const QString &layout, int channels)
{
    if (channels <= 2 || layout.isEmpty())
        return {};
    // The side-channel variants are what AC-3 and most cameras name; the AAC
    // encoder knows them as the plain layouts and otherwise writes its own
    // channel map, which players read as six unknown channels.
    if (layout == QLatin1String("5.1(side)"))
        return QStringLiteral("5.1");
    if (layout == QLatin1String("5.0(side)"))
        return QStringLiteral("5.0");
    return layout;
}

QStringList trackArguments(const StreamInventory &tracks)
{
    QStringList args;
    const VideoTrack *main = tracks.main();
    if (!main)
        return args;
    const QVector<OtherTrack> titles = tracks.keptTitles();
    if (!tracks.plainStreams()) {
        // Every movie stream of the main one's size: both lenses of a 360 clip.
        for (const int kept : tracks.keptVideo())
            args << QStringLiteral("-map") << QStringLiteral("0:v:%1").arg(tracks.video.at(kept).order);
        for (int i = 0; i < tracks.audio.size(); ++i)
            args << QStringLiteral("-map") << QStringLiteral("0:a:%1").arg(i);
        int order = 0;
        for (const OtherTrack &t : tracks.titles) {
            if (t.isTextTitles())
                args << QStringLiteral("-map") << QStringLiteral("0:s:%1").arg(order);
            ++order;
        }
    }
    for (int i = 0; i < tracks.audio.size(); ++i) {
        const AudioTrack &a = tracks.audio.at(i);
        if (tracks.audio.size() > 1)
            args << QStringLiteral("-c:a:%1").arg(i) << (a.isAac() ? QStringLiteral("copy") : QStringLiteral("aac"));
        if (!a.isAac())
            if (const QString layout = aacLayoutFor(a.layout, a.channels); !layout.isEmpty())
                args << QStringLiteral("-channel_layout:a:%1").arg(i) << layout;
    }
    if (!titles.isEmpty())
        args << QStringLiteral("-c:s") << QStringLiteral("mov_text");
    if (!tracks.timecode.isEmpty())
        args << QStringLiteral("-timecode") << tracks.timecode;
    return args;
}

QString audioCodecFor(const QString &recordAudio)
{
    return recordAudio == QLatin1String("AAC") ? QStringLiteral("copy") : QStringLiteral("aac");
}

const H264Level &outputLevel(const QString &resolution, const VideoGeometry &source, double frameRate)
{
    if (const std::optional<QSize> chosen = ResolutionText::parse(resolution))
        return H264Levels::forOutput(chosen->width(), chosen->height(), frameRate);
    const QSize upright = source.displaySize();
    return H264Levels::forOutput(upright.width(), upright.height(), frameRate);
}

QStringList frameTimingArguments()
{
    // The muxer's default would make the rate constant: a picture that starts
    // after the sound got its first frame repeated back to zero, and a gap in
    // the timestamps was filled with copies. Passed through, every recorded
    // frame comes out once at its own time; in the source's time base the
    // offset between picture and sound stays exact (the rate's 1/25 s grid
    // moved a start of 0.022 s to 0.040 s).
    return {QStringLiteral("-fps_mode"), QStringLiteral("passthrough"),
            QStringLiteral("-enc_time_base:v"), QStringLiteral("-1")};
}

QStringList conversionArguments(const QString &sourcePath, const QString &videoFilter, const QString &crf,
                                const H264Level &level, const QString &recordAudio, const QString &outputPath,
                                bool replace, const QStringList &outputOptions)
{
    QStringList args;
    if (replace)
        args << QStringLiteral("-y");
    args << QStringLiteral("-psnr") << QStringLiteral("-i") << sourcePath
         << QStringLiteral("-codec:v") << QStringLiteral("libx264")
         << QStringLiteral("-preset") << QStringLiteral("veryfast")
         << H264Levels::levelArguments(level)
         << QStringLiteral("-vf") << videoFilter
         << QStringLiteral("-crf") << crf
         << H264Levels::rateCapArguments(level)
         << QStringLiteral("-g") << QStringLiteral("15")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << frameTimingArguments()
         << QStringLiteral("-acodec") << audioCodecFor(recordAudio)
         << outputOptions
         << outputPath;
    return args;
}

}

#include "EncoderCommandLine.h"

#include "JobRecord.h"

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

QString toneMapFilter(const ColourTags &colour)
{
    if (!colour.isHdr())
        return {};
    // The input's tags are given explicitly: a decoder that leaves them off its
    // frames would otherwise leave zscale without a path from the source.
    QString input = QStringLiteral("zscale=tin=%1").arg(colour.transfer);
    if (colour.primaries == QLatin1String("bt2020"))
        input += QStringLiteral(":pin=bt2020");
    if (colour.matrix == QLatin1String("bt2020nc") || colour.matrix == QLatin1String("bt2020c"))
        input += QStringLiteral(":min=") + colour.matrix;
    if (colour.range == QLatin1String("tv") || colour.range == QLatin1String("pc"))
        input += QStringLiteral(":rin=") + colour.range;
    // Linear light with 1.0 at 100 cd/m2, so diffuse white (203 cd/m2 in HLG and
    // PQ masters) lies above 1 and only the highlights above it get compressed.
    // mobius is linear up to its knee; hable darkened the mid-tones by a fifth.
    return input + QStringLiteral(":t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                                  "tonemap=mobius:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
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

QString audioCodecFor(const QString &recordAudio)
{
    return recordAudio == QLatin1String("AAC") ? QStringLiteral("copy") : QStringLiteral("aac");
}

QStringList conversionArguments(const QString &sourcePath, const QString &videoFilter, const QString &crf,
                                const QString &recordAudio, const QString &outputPath, bool replace,
                                const QStringList &outputOptions)
{
    QStringList args;
    if (replace)
        args << QStringLiteral("-y");
    args << QStringLiteral("-psnr") << QStringLiteral("-i") << sourcePath
         << QStringLiteral("-codec:v") << QStringLiteral("libx264")
         << QStringLiteral("-preset") << QStringLiteral("veryfast")
         << QStringLiteral("-level:v") << QStringLiteral("5.1")
         << QStringLiteral("-vf") << videoFilter
         << QStringLiteral("-crf") << crf
         << QStringLiteral("-g") << QStringLiteral("15")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-acodec") << audioCodecFor(recordAudio)
         << QStringLiteral("-avoid_negative_ts") << QStringLiteral("1")
         << outputOptions
         << outputPath;
    return args;
}

}

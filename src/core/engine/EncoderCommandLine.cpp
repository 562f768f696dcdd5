#include "EncoderCommandLine.h"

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

QString audioCodecFor(const QString &recordAudio)
{
    return recordAudio == QLatin1String("AAC") ? QStringLiteral("copy") : QStringLiteral("aac");
}

QStringList conversionArguments(const QString &sourcePath, const QString &scale, const QString &crf,
                                const QString &recordAudio, const QString &outputPath, bool replace)
{
    QStringList args;
    if (replace)
        args << QStringLiteral("-y");
    args << QStringLiteral("-psnr") << QStringLiteral("-i") << sourcePath
         << QStringLiteral("-codec:v") << QStringLiteral("libx264")
         << QStringLiteral("-preset") << QStringLiteral("veryfast")
         << QStringLiteral("-level:v") << QStringLiteral("5.1")
         << QStringLiteral("-vf") << scale
         << QStringLiteral("-crf") << crf
         << QStringLiteral("-g") << QStringLiteral("15")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-acodec") << audioCodecFor(recordAudio)
         << QStringLiteral("-avoid_negative_ts") << QStringLiteral("1")
         << outputPath;
    return args;
}

}

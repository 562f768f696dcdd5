#include "EncoderCommandLine.h"

#include "ResolutionText.h"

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

#pragma once
// The encoder's argument list for one conversion, and what a profile means to it.

#include <QString>
#include <QStringList>

struct ProfileSettings {
    QString tag;   // in the output name: "Pro", "HQ" or "Normal"
    QString crf;   // the value after -crf: "7", "15" or "23"
};

namespace EncoderCommandLine {

// Entry 0 of the profile list is "Pro"/7, entry 2 "Normal"/23, anything else "HQ"/15.
ProfileSettings profileSettings(const QString &profile, const QStringList &comboBoxItems);

// "1920x1080" gives "scale=1920:1080": the texts before and after the first x,
// as they are (a second x ends the height).
QString scaleText(const QString &resolution);

// MP4 takes AAC audio as it is; any other audio (PCM from cameras) is encoded to AAC.
QString audioCodecFor(const QString &recordAudio);

// The 22 arguments (23 with "-y" first when an existing file is to be replaced).
QStringList conversionArguments(const QString &sourcePath, const QString &scale, const QString &crf,
                                const QString &recordAudio, const QString &outputPath, bool replace);

}

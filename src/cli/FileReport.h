// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window's row would show for one probed file, or why it is refused;
// as a text line or as a JSON object on one line.

#include "JobRecord.h"
#include "intake/ProbeParser.h"

#include <QString>
#include <QStringList>

struct FileReport {
    QString path;
    bool accepted = false;
    QString reason;            // why refused
    FileInfo record;           // name, duration, audio, video as the probe left them
    ProbeParser::FrameSize size;
    qint32 resolutionId = -1;
    QString defaultResolution;
    QStringList choices;

    QString textLine() const;
    QString jsonLine() const;
};

namespace RefusalReason {
// The reason for a probed file whose video is not HEVC; codecText is what the
// probe read after the video tag (empty when there was none).
QString notHevc(const QString &codecText);
}

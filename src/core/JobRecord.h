// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The job record (one per table row) and the fixed status vocabulary.

#include "VideoGeometry.h"
#include "intake/StreamInventory.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Record statuses.
inline const QString STATWT = QStringLiteral("Waiting");
inline const QString STATPR = QStringLiteral("Processing");
inline const QString STATPS = QStringLiteral("Paused");
inline const QString STATCO = QStringLiteral("Converted");
// A file still being copied in: shown, not examined, never converted until it settles.
inline const QString STATCP = QStringLiteral("Copying");
// Status texts of a row's progress object, never record statuses.
inline const QString STATCR = QStringLiteral("Converting");
inline const QString STATFL = QStringLiteral("Failed");
// Run words ("conversionstat").
inline const QString CONRUNNING = QStringLiteral("Running");
inline const QString CONCOMPLETE = QStringLiteral("Complete");

// Row button pictures, by resource name.
inline const QString IMG_CLOSE = QStringLiteral("table_close2.png");
inline const QString IMG_PAUSE = QStringLiteral("table_pause2.png");
inline const QString IMG_PLAY = QStringLiteral("table_play2.png");

// The fixed internal profile of a new row.
inline const QString DEFAULT_PROFILE = QStringLiteral("H.264 LV1 : Best Quality");

inline const QString NONE_TEXT = QStringLiteral("None");

// The colour description of the video stream as the probe printed it
// ("yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67)"); empty where not printed.
struct ColourTags {
    QString range;      // "tv" or "pc"
    QString matrix;     // "bt2020nc", "bt709", ...
    QString primaries;  // "bt2020", "bt709", ...
    QString transfer;   // "arib-std-b67" (HLG), "smpte2084" (PQ), "bt709", ...

    // HLG or PQ: the picture needs tone mapping to look right in SDR.
    bool isHdr() const
    {
        return transfer == QLatin1String("arib-std-b67") || transfer == QLatin1String("smpte2084");
    }
};

struct FileInfo {
    qint32 id = 0;
    QString name;
    QString srcpath;
    QString path;
    int check = 1;
    QString audio = NONE_TEXT;
    QString video = NONE_TEXT;
    QString duration = NONE_TEXT;
    QString profile = DEFAULT_PROFILE;
    QString profileForCol;
    QString cmb;
    QString status = STATWT;
    QString progress;
    std::optional<QString> progressValue; // added at the first progress step
    QString image = IMG_CLOSE;
    QString conversionstat = CONRUNNING;
    std::optional<qint32> resolutionID;   // added when the probe found HEVC
    QString resolution;
    // The source picture's shape (set with "resolutionID"): the resolution
    // choices and the encoder's geometry filters follow from it.
    VideoGeometry geometry;
    double frameRate = 0.0;               // of the video stream as the probe printed it; 0 when unknown
    ColourTags colour;                    // of the video stream, when the probe found HEVC
    // Every stream of the source, when the probe found HEVC: what is mapped
    // to the output and what its check expects.
    StreamInventory tracks;
    // When the recording began (the file's "creation_time"); invalid when not said.
    QDateTime created;
    // A checked output of this source exists already (its path): the row is
    // left out of Convert unless convertAgain is set.
    QString convertedBefore;
    bool convertAgain = false;
};

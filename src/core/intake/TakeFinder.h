// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which clips of a batch are chapters of one take: cameras split a long
// recording into files of about 4 GB. Two ways to tell:
//  - the camera's naming: GoPro's GX/GH chapters 01..99 of a take number
//    (GX010042, GX020042), and the older GOPR0042 followed by GP010042,
//    GP020042; the chapters must come in order, none missing;
//  - continuity for consecutive files (in name order) of one folder: the
//    next file's timecode, or its creation time, continues where the
//    previous one ended, within one frame.
// Either way the chapters must match in frame size, frame rate, codecs and
// track layout, and a timecode both carry must continue. Chapters that do not
// continue are never joined; for a named chapter the reason is kept.
// Pure: no files are read.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

struct FileInfo;

struct TakeClip {
    QString path;          // absolute
    double seconds = 0;    // the presented length; 0 when unknown
    QString timecode;      // of its first frame, "10:00:04:00" ("10:00:04;00" drop-frame); empty when none
    QDateTime created;     // when the recording began; invalid when unknown
    qint64 width = 0;
    qint64 height = 0;
    double frameRate = 0;  // 0 when unknown
    QString videoCodec;    // "hevc"
    QStringList audio;     // per audio track: codec and channel count ("aac/2")

    // The clip as a probed job record describes it.
    static TakeClip of(const FileInfo &record);
};

// Why a chapter was not joined to the chapter before it.
struct TakeBreak {
    enum class Kind {
        None,
        MissingChapter, // the chapter named `other` is not among the files
        NotFirst,       // the take's first chapter (`other`) is not among the files
        OtherSize,      // another frame size than `other`
        OtherRate,
        OtherCodecs,    // another video codec or other audio tracks
        TimecodeGap,    // the timecode does not continue `other`'s
    };
    Kind kind = Kind::None;
    QString other;         // the chapter's name it is compared with (no extension)
    bool operator==(const TakeBreak &o) const { return kind == o.kind && other == o.other; }
};

struct TakeFinding {
    QVector<QVector<int>> takes;  // two or more clips each, by index into the input, in order
    QVector<int> takeOf;          // per input clip: its take's index, or -1 when it stands alone
    QVector<TakeBreak> breaks;    // per input clip: why it is not joined to the chapter before it
};

namespace TakeFinder {

TakeFinding find(const QVector<TakeClip> &clips);

// The camera's own naming: family ("GX", "GH", "GP"), take number and chapter
// (GOPR0042 is chapter 0 of family "GP"); empty family for any other name.
struct ChapterName {
    QString family;
    int take = -1;
    int chapter = -1;
};
ChapterName chapterName(const QString &fileName);
// The file name of chapter `chapter` of that take ("GX030042"), no extension.
QString chapterFileName(const ChapterName &name, int chapter);

// The frame number a timecode stands for at that rate; -1 when it is none.
qint64 timecodeFrames(const QString &timecode, double frameRate);

// The reason in the user's words ("chapter GX020042 is missing"); empty for None.
QString breakText(const TakeBreak &b);

}

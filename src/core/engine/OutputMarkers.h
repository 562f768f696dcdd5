// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one chunk of the encoder's diagnostic output says, by its fixed markers.
// Markers are plain, case-sensitive substrings; the first occurrence counts.
//
// Markers count only on the encoder's own lines. Its banner describes the
// input and the output in indented lines (metadata such as a title "terror
// take", stream descriptions), and it echoes the input and output paths;
// neither an indented line nor the text of an echoed path is ever a marker.

#include <QString>
#include <QStringList>

inline const QString MARK_TIME = QStringLiteral("time=");
inline const QString MARK_ERROR = QStringLiteral("error");
inline const QString MARK_INVALID = QStringLiteral("Invalid");
inline const QString MARK_WRITE_FAILED = QStringLiteral("av_interleaved_write_frame");
inline const QString MARK_FINAL = QStringLiteral("LPSNR=");

// Every way the encoder says that its output could not be written for want of space.
inline const QStringList MARKS_DISK_FULL{QStringLiteral("No space left on device"), QStringLiteral("Error writing trailer"),
                                         QStringLiteral("Could not write header"), MARK_WRITE_FAILED};

struct ChunkMarkers {
    bool hasTime = false;
    QString positionText;      // the 11 characters 5 after the first "time="
    qint64 frames = -1;        // the number after the first "frame=" of a status line; -1: none
    bool positionCut = false;  // fewer than 11 characters followed "time="
    bool error = false;        // "error"
    bool invalid = false;      // "Invalid"
    bool writeFailed = false;  // a disk-full marker: the output cannot be written
    bool finalLine = false;    // "LPSNR=": the encoder's final status line
    QString finalPositionText; // position of the first "time=" from "LPSNR=" on (may be empty)

    bool decodingProblem = false; // a line of isDecodingProblem(): the source is damaged

    bool failure() const { return error || invalid; }
    // Reaches the monitor's position step at all: a status line, an error report, a full disk
    // or a damaged source.
    bool worthReading() const { return hasTime || error || writeFailed || decodingProblem; }
};

namespace OutputMarkers {

// Lines in which the decoder or the demuxer says that the source itself is
// damaged (a bad sector, a file cut short): they are no failure of the
// encoder, and "error"/"Invalid" in them is no failure marker.
bool isDecodingProblem(const QString &line);


// The chunk with every occurrence of the given paths blanked out, same length.
QString maskEchoedPaths(const QString &chunk, const QStringList &echoedPaths);

// The encoder's own lines of a text, with their line ends: every line that
// does not start with a blank or a tab.
QString ownLines(const QString &text);

ChunkMarkers scan(const QString &chunk, const QStringList &echoedPaths);

// The encoder's own lines that report a problem (an error, a refusal, a full
// disk), as printed, without their line ends; status lines are never among them.
QStringList problemLines(const QString &chunk, const QStringList &echoedPaths);

// The 11-character position text that starts 5 characters after the first
// "time=" at or after `from`; empty if there is no "time=", `cut` set if fewer
// than 11 characters follow.
QString positionAfter(const QString &text, qsizetype from, bool *found, bool *cut);

}

#pragma once
// What one chunk of the encoder's diagnostic output says, by its fixed markers.
// Markers are plain, case-sensitive substrings; the first occurrence counts.
// The encoder echoes the input and output paths in its banner; text inside
// those echoed paths is never a marker (a movie may be called "terror.MP4").

#include <QString>
#include <QStringList>

inline const QString MARK_TIME = QStringLiteral("time=");
inline const QString MARK_ERROR = QStringLiteral("error");
inline const QString MARK_INVALID = QStringLiteral("Invalid");
inline const QString MARK_WRITE_FAILED = QStringLiteral("av_interleaved_write_frame");
inline const QString MARK_FINAL = QStringLiteral("LPSNR=");

struct ChunkMarkers {
    bool hasTime = false;
    QString positionText;      // the 11 characters 5 after the first "time="
    bool positionCut = false;  // fewer than 11 characters followed "time="
    bool error = false;        // "error"
    bool invalid = false;      // "Invalid"
    bool writeFailed = false;  // "av_interleaved_write_frame": the output cannot be written
    bool finalLine = false;    // "LPSNR=": the encoder's final status line
    QString finalPositionText; // position of the first "time=" from "LPSNR=" on (may be empty)

    bool failure() const { return error || invalid; }
    // Reaches the monitor's position step at all: a status line or an error report.
    bool worthReading() const { return hasTime || error; }
};

namespace OutputMarkers {

// The chunk with every occurrence of the given paths blanked out, same length.
QString maskEchoedPaths(const QString &chunk, const QStringList &echoedPaths);

ChunkMarkers scan(const QString &chunk, const QStringList &echoedPaths);

// The 11-character position text that starts 5 characters after the first
// "time=" at or after `from`; empty if there is no "time=", `cut` set if fewer
// than 11 characters follow.
QString positionAfter(const QString &text, qsizetype from, bool *found, bool *cut);

}

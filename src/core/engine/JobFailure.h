// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a job was not converted: the kind, in short words for its row, one line
// of what was found, the encoder's own last error lines and the job's log.

#include <QString>
#include <QStringList>

enum class FailureKind {
    Encoder,        // the encoder reported an error or ended without finishing
    DiskFull,       // the output could not be written: no space left
    FolderGone,     // the output folder disappeared during the conversion
    FolderReplaced, // the output folder was deleted and made again during the conversion
    DamagedSource,  // the source does not decode (finding: "decoding errors at 0:04")
    SourceGone,     // the source file disappeared during the conversion
    Unverified,     // the finished output did not pass its check
    NotPlaced,      // the checked output could not be given its final name
    NoLength,       // the movie's length is unknown: it cannot be followed
    EncoderMissing, // the encoder could not be started
};

struct JobFailure {
    FailureKind kind = FailureKind::Encoder;
    QString finding;        // one line: what the check found, or the encoder's last error line
    QStringList lines;      // the encoder's own last error lines
    QString logFile;        // the job's log, empty if none was written

    // "drive full": the short, translated reason of the row's status cell.
    QString shortReason() const;
    // "Failed: drive full".
    QString statusText() const;
    // The reason with what was found, the error lines and the log: the row's tooltip.
    QString tooltip() const;
    // The text behind the details button of a message box.
    QString detailsText() const;
};

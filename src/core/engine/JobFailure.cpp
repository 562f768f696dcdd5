// SPDX-License-Identifier: GPL-3.0-or-later
#include "JobFailure.h"

#include "LocalizedStrings.h"

// Words a failed job for the places that show it, each text built from the shorter ones. The kind
// picks a translated reason, the status text wraps it, and the tooltip stacks the status, the
// details and the log's path. Nothing is changed or cached, so the texts follow the fields as they
// are at the time of the call.
QString JobFailure::shortReason() const
{
    switch (kind) {
    case FailureKind::Encoder: return getLocalString("IDS_TXT_REASON_ENCODER");
    case FailureKind::DiskFull: return getLocalString("IDS_TXT_REASON_DRIVE_FULL");
    case FailureKind::FolderGone: return getLocalString("IDS_TXT_REASON_FOLDER_GONE");
    case FailureKind::FolderReplaced: return getLocalString("IDS_TXT_REASON_FOLDER_REPLACED");
    case FailureKind::DamagedSource: return getLocalString("IDS_TXT_REASON_DAMAGED").arg(finding);
    case FailureKind::SourceGone: return getLocalString("IDS_TXT_REASON_SOURCE_GONE");
    case FailureKind::Unverified: return getLocalString("IDS_TXT_REASON_UNVERIFIED");
    case FailureKind::NotPlaced: return getLocalString("IDS_TXT_REASON_NOT_PLACED");
    case FailureKind::NoLength: return getLocalString("IDS_TXT_REASON_NO_LENGTH");
    case FailureKind::EncoderMissing: return getLocalString("IDS_TXT_REASON_ENCODER_MISSING");
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new kind has no text.
    return {};
}

QString JobFailure::statusText() const
{
    return getLocalString("IDS_TXT_STATUS_FAILED_REASON").arg(shortReason());
}

QString JobFailure::detailsText() const
{
    QStringList parts;
    // The finding may itself be one of the encoder's lines. Only an exact match of a whole line
    // counts: finding "b" with lines "a", "b" gives "a", "b", not "b" twice.
    if (!finding.isEmpty() && !lines.contains(finding))
        parts << finding;
    parts << lines;
    return parts.join(QLatin1Char('\n'));
}

QString JobFailure::tooltip() const
{
    QStringList parts{statusText()};
    const QString details = detailsText();
    // Empty parts are left out so that the tooltip gets no blank lines.
    if (!details.isEmpty())
        parts << details;
    if (!logFile.isEmpty())
        parts << getLocalString("IDS_TXT_POPUP_LOGFILE").arg(logFile);
    return parts.join(QLatin1Char('\n'));
}

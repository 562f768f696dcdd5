// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureWording.h"

#include "LocalizedStrings.h"

namespace FailureWording {

namespace {
// Turns a recorded job failure into words for people and a code for scripts. The kind picks a
// localized cause, to which text() adds the finding if there is one, while code() maps the same
// kind to a fixed string. Both return the caller's fallback when no failure was recorded. The two
// switches are separate, so a new kind needs a case in each.
const char *lineKey(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Encoder: return "IDS_CLI_FAILED_ENCODER";
    case FailureKind::DiskFull: return "IDS_CLI_FAILED_DISKFULL";
    case FailureKind::FolderGone: return "IDS_CLI_FAILED_FOLDER_GONE";
    case FailureKind::FolderReplaced: return "IDS_CLI_FAILED_FOLDER_REPLACED";
    case FailureKind::DamagedSource: return "IDS_CLI_FAILED_DAMAGED";
    case FailureKind::SourceGone: return "IDS_CLI_FAILED_SOURCE";
    case FailureKind::Unverified: return "IDS_CLI_FAILED_UNVERIFIED";
    case FailureKind::NotPlaced: return "IDS_CLI_FAILED_NOT_PLACED";
    case FailureKind::NoLength: return "IDS_CLI_FAILED_LENGTH";
    case FailureKind::EncoderMissing: return "IDS_CLI_FAILED_ENCODER_MISSING";
    }
    // Reached only by a value outside the cases above; with no default label, a compiler can warn
    // about a kind left out.
    return "IDS_CLI_FAILED_ENCODER";
}
}

QString text(const std::optional<JobFailure> &failure, const char *fallbackKey)
{
    if (!failure)
        return getLocalString(fallbackKey);
    const QString cause = getLocalString(lineKey(failure->kind));
    // Both values go into one arg() call, so a "%1" or "%2" inside the finding is not taken for a
    // placeholder.
    return failure->finding.isEmpty() ? cause : getLocalString("IDS_CLI_FAILED_DETAIL").arg(cause, failure->finding);
}

QString timeNotKept(const QString &outputPath, const QString &problem)
{
    return getLocalString("IDS_CLI_TIME_NOT_KEPT").arg(outputPath, problem);
}

QString code(const std::optional<JobFailure> &failure, const QString &fallback)
{
    if (!failure)
        return fallback;
    switch (failure->kind) {
    case FailureKind::Encoder: return QStringLiteral("encoder-error");
    case FailureKind::DiskFull: return QStringLiteral("drive-full");
    // Two kinds share this code although lineKey() gives each its own text: a script can't tell a
    // replaced folder from a missing one.
    case FailureKind::FolderGone:
    case FailureKind::FolderReplaced: return QStringLiteral("folder-gone");
    case FailureKind::DamagedSource: return QStringLiteral("damaged-source");
    case FailureKind::SourceGone: return QStringLiteral("source-gone");
    case FailureKind::Unverified: return QStringLiteral("verify-failed");
    case FailureKind::NotPlaced: return QStringLiteral("not-placed");
    case FailureKind::NoLength: return QStringLiteral("length-unknown");
    case FailureKind::EncoderMissing: return QStringLiteral("encoder-missing");
    }
    return fallback;
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PromptKind.h"

#include "LocalizedStrings.h"

namespace PromptKinds {

namespace {
// Recognizes a prompt by comparing its first line with the localized texts it could have been
// built from. The message must therefore be in the language getLocalString() currently returns.
QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}
}

PromptKind classify(const QString &message)
{
    const QString head = firstLine(message);
    const struct { const char *key; PromptKind q; } table[] = {
        {"IDS_TXT_POPUP_SAMENAME", PromptKind::NameConflict},
        {"IDS_TXT_POPUP_ERROR", PromptKind::EncoderError},
        {"IDS_TXT_SDCARD_DELAY", PromptKind::SlowCard},
        {"IDS_TXT_POPUP_SOURCE_UNAVAILABLE", PromptKind::SourceUnavailable},
        {"IDS_TXT_POPUP_UNEXPECTEDREMOVE", PromptKind::UnexpectedRemove},
        {"IDS_TXT_POPUP_OPERATION_SUCCESSFUL", PromptKind::Summary},
        {"IDS_TXT_POPUP_MEMORYFULL", PromptKind::DiskFull},
        {"IDS_TXT_ENCODER_MISSING", PromptKind::EncoderMissing},
        {"IDS_TXT_UNSUPPORTED", PromptKind::Unsupported},
        {"IDS_TXT_POPUP_STOPCONVERTING", PromptKind::StopConfirmation},
        {"IDS_TXT_POPUP_DAMAGED", PromptKind::DamagedSource},
    };
    // Only first lines are compared, so details further down don't matter; if two texts began
    // alike, the earlier row would win.
    for (const auto &row : table)
        if (head == firstLine(getLocalString(row.key)))
            return row.q;
    // The summary of a run that ended early is its counts line alone.
    for (const char *key : {"IDS_TXT_POPUP_RUN_STOPPED", "IDS_TXT_POPUP_RUN_STOPPED_SKIPPED"}) {
        // The counts vary, so only the text before the first placeholder is compared. A text
        // starting with "%" leaves nothing, and an empty prefix would match every message.
        const QString fixed = getLocalString(key).section(QLatin1Char('%'), 0, 0);
        if (!fixed.isEmpty() && head.startsWith(fixed))
            return PromptKind::Summary;
    }
    return PromptKind::Notice;
}

}

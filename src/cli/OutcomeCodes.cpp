// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutcomeCodes.h"

#include "LocalizedStrings.h"

namespace OutcomeCodes {

// Whole texts are compared first, then the one reason that has a codec in it, and what is left
// becomes "other".
QString ofRefusal(const QString &reason)
{
    static const struct { const char *key; const char *code; } exact[] = {
        {"IDS_TXT_SOURCE_NO_SUCH_FILE", "no-such-file"},
        {"IDS_TXT_SOURCE_IS_FOLDER", "not-regular"},
        {"IDS_TXT_SOURCE_IS_PIPE", "not-regular"},
        {"IDS_TXT_SOURCE_IS_SOCKET", "not-regular"},
        {"IDS_TXT_SOURCE_IS_DEVICE", "not-regular"},
        {"IDS_TXT_SOURCE_NOT_READABLE", "unreadable"},
        {"IDS_TXT_SOURCE_NAME_NOT_UTF8", "bad-name"},
        {"IDS_TXT_SOURCE_TIMEOUT", "timeout"},
        {"IDS_TXT_SOURCE_EMPTY", "empty-file"},
        {"IDS_TXT_SOURCE_NO_INDEX", "no-index"},
        {"IDS_TXT_SOURCE_BEING_WRITTEN", "being-written"},
        {"IDS_CLI_NO_VIDEO", "no-video"},
        {"IDS_CLI_NOT_EXAMINED", "not-added"},
        {"IDS_CLI_NOT_EXAMINED_SIGNAL", "interrupted"},
    };
    // The texts are fetched anew on each call, so a change of language is followed. The first
    // equal row wins.
    for (const auto &row : exact)
        if (reason == getLocalString(row.key))
            return QString::fromLatin1(row.code);
    // "not an HEVC (H.265) movie (video: %1)": the text before the codec.
    const QString notHevc = getLocalString("IDS_CLI_NOT_HEVC");
    // Only the words before %1 are compared, since the codec after them varies. A translation must
    // keep some words there: an empty start would match every reason.
    if (reason.startsWith(notHevc.left(notHevc.indexOf(QLatin1String("%1")))))
        return QStringLiteral("not-hevc");
    return QStringLiteral("other");
}

}

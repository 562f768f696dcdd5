// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutcomeCodeList.h"

namespace OutcomeCodeList {

// Holds the fixed vocabulary of outcome codes and reduces any code outside it to "other". The list
// is built on the first call and shared by reference afterwards. The codes FailureWording::code()
// gives for its kinds are all in it.
const QStringList &all()
{
    static const QStringList codes{
        // refusals
        QStringLiteral("no-such-file"), QStringLiteral("not-regular"), QStringLiteral("unreadable"),
        QStringLiteral("bad-name"), QStringLiteral("timeout"), QStringLiteral("not-hevc"), QStringLiteral("no-video"),
        QStringLiteral("not-added"), QStringLiteral("interrupted"), QStringLiteral("empty-file"), QStringLiteral("no-index"),
        QStringLiteral("being-written"),
        // done before
        QStringLiteral("already-converted"),
        // failures and skips
        QStringLiteral("name-taken"), QStringLiteral("encoder-error"), QStringLiteral("source-gone"),
        QStringLiteral("drive-full"), QStringLiteral("length-unknown"), QStringLiteral("encoder-missing"),
        QStringLiteral("verify-failed"), QStringLiteral("not-placed"), QStringLiteral("folder-gone"),
        QStringLiteral("damaged-source"),
        // files not reached
        QStringLiteral("cancelled"), QStringLiteral("stopped"), QStringLiteral("not-reached"),
        // a run that could not begin
        QStringLiteral("folder-refused"), QStringLiteral("list-unreadable"), QStringLiteral("usage"),
        QStringLiteral("other")};
    return codes;
}

QString listed(const QString &code)
{
    // The match is exact and case-sensitive: "drive-full" passes unchanged, "Drive-Full" becomes
    // "other". A new code therefore has to be added to all() before it can get through here.
    if (code.isEmpty() || all().contains(code))
        return code;
    return QStringLiteral("other");
}

}

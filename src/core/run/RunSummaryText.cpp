// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSummaryText.h"

#include "LocalizedStrings.h"

namespace RunSummaryText {

QString counts(const RunSummaryCounts &c)
{
    const QString before = c.alreadyConverted > 0
        ? getLocalString("IDS_TXT_POPUP_RUN_COUNT_BEFORE").arg(c.alreadyConverted) : QString();
    // Only a run that reached all its files also tells alreadyConverted; both stopped texts leave
    // it out.
    if (c.notConverted <= 0)
        return getLocalString("IDS_TXT_POPUP_RUN_COUNTS").arg(c.converted).arg(c.skipped).arg(c.failed) + before;
    // 3 converted, 0 skipped, 1 failed and 296 not converted take the shorter text below. Each
    // arg() fills the lowest-numbered placeholder left, so the calls must keep the order of the
    // text's numbers.
    if (c.skipped > 0)
        return getLocalString("IDS_TXT_POPUP_RUN_STOPPED_SKIPPED")
            .arg(c.converted)
            .arg(c.skipped)
            .arg(c.failed)
            .arg(c.notConverted);
    return getLocalString("IDS_TXT_POPUP_RUN_STOPPED").arg(c.converted).arg(c.failed).arg(c.notConverted);
}

QString message(const RunSummaryCounts &c)
{
    const QString card = c.cardLine.isEmpty() ? QString() : QLatin1Char('\n') + c.cardLine;
    if (c.notConverted > 0)
        return counts(c) + card;
    return getLocalString("IDS_TXT_POPUP_OPERATION_SUCCESSFUL") + QLatin1Char('\n') + counts(c) + card;
}

}

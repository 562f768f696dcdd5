// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSummaryText.h"

#include "LocalizedStrings.h"

namespace RunSummaryText {

QString counts(const RunSummaryCounts &c)
{
    if (c.notConverted <= 0)
        return getLocalString("IDS_TXT_POPUP_RUN_COUNTS").arg(c.converted).arg(c.skipped).arg(c.failed);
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
    if (c.notConverted > 0)
        return counts(c);
    return getLocalString("IDS_TXT_POPUP_OPERATION_SUCCESSFUL") + QLatin1Char('\n') + counts(c);
}

}

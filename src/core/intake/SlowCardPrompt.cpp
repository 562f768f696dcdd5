// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlowCardPrompt.h"

#include "LocalizedStrings.h"
#include "Prompter.h"
#include "RunState.h"

// Asks whether to add the file and returns the pressed button's code; when the box is ticked, the
// code is also stored in the state, with a flag that marks it as valid.
qint64 popUpforSdCardDelay(Prompter &prompter, RunState &state, const QString &path)
{
    // The file it is about, and buttons that say what they do.
    const QStringList answer = prompter.popUpMesgWithCheckBox(
        {QStringLiteral("%1\n%2").arg(getLocalString("IDS_TXT_SDCARD_DELAY_FILE").arg(path), getLocalString("IDS_TXT_CONTINUE")),
         getLocalString("IDS_BTN_POPUP_STOP_ADDING"), getLocalString("IDS_BTN_POPUP_ADD"),
         getLocalString("IDS_TXT_POPUP_DOFORERROR")});
    const qint64 code = answer.value(0).toLongLong();
    if (answer.value(1) == QLatin1String("1")) {
        state.checkStatusForSdCardDelay = true;
        state.resultStoredForSdCardDelay = code;
    } else {
        // Only the flag is cleared; a code stored earlier stays in the state, so it must be read
        // together with the flag.
        state.checkStatusForSdCardDelay = false;
    }
    return code;
}

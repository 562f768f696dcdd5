// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the Preferences dialog, in the order shown. A new setting adds
// its row here; its reader (in src/core, where both programs reach it) stays
// the one place that interprets the stored value.
#include "PreferencesDialog.h"

#include "LocalizedStrings.h"
#include "output/MetadataSetting.h"

void addPreferenceRows(PreferencesDialog &dialog)
{
    dialog.addCheck(getLocalString("IDS_PREFS_KEEP_METADATA"), QStringLiteral("metadata/keep"),
                    [] { return MetadataSetting::keep(); });
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the Preferences dialog, in the order shown. A new setting adds
// its row here; its reader (in src/core, where both programs reach it) stays
// the one place that interprets the stored value.
#include "PreferencesDialog.h"

#include "LocalizedStrings.h"
#include "engine/DamagedSources.h"
#include "output/MetadataSetting.h"

void addPreferenceRows(PreferencesDialog &dialog)
{
    dialog.addCheck(getLocalString("IDS_PREFS_KEEP_METADATA"), QStringLiteral("metadata/keep"),
                    [] { return MetadataSetting::keep(); });
    using namespace DamagedSourcesChoice;
    QList<PreferencesDialog::Choice> damaged;
    for (const auto &[choice, key] : {std::pair{DamagedSources::Ask, "IDS_PREFS_DAMAGED_ASK"},
                                      std::pair{DamagedSources::Salvage, "IDS_PREFS_DAMAGED_SALVAGE"},
                                      std::pair{DamagedSources::Skip, "IDS_PREFS_DAMAGED_SKIP"},
                                      std::pair{DamagedSources::Stop, "IDS_PREFS_DAMAGED_STOP"}})
        damaged.append({getLocalString(key), word(choice)});
    dialog.addChoice(getLocalString("IDS_PREFS_DAMAGED"), kSettingsKey, damaged,
                     [] { return word(fromSettings()); });
}

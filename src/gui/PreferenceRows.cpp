// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the Preferences dialog, in the order shown. A new setting adds
// its row here; its reader (in src/core, where both programs reach it) stays
// the one place that interprets the stored value.
#include "PreferencesDialog.h"

#include "LocalizedStrings.h"
#include "output/LayoutSetting.h"
#include "engine/DamagedSources.h"
#include "output/MetadataSetting.h"
#include "run/ConversionsSetting.h"

void addPreferenceRows(PreferencesDialog &dialog)
{
    dialog.addCheck(getLocalString("IDS_PREFS_KEEP_METADATA"), QStringLiteral("metadata/keep"),
                    [] { return MetadataSetting::keep(); });
    // 1 first: one after another is what a new user gets. Each more costs an encoder's memory.
    QList<PreferencesDialog::Choice> atOnce;
    for (int n = 1; n <= ConversionsSetting::maximum(); ++n)
        atOnce.append({QString::number(n), n});
    atOnce.append({getLocalString("IDS_PREFS_AT_ONCE_AUTO"), 0});
    dialog.addChoice(getLocalString("IDS_PREFS_AT_ONCE"), QLatin1String(ConversionsSetting::kKey), atOnce,
                     [] { return ConversionsSetting::atOnce(); });
    dialog.addNote(getLocalString("IDS_PREFS_AT_ONCE_AUTO_NOTE"), QStringLiteral("autoNote"));
    // Flat first: the names as always. The others keep two cards' C0001.MP4 apart.
    dialog.addChoice(getLocalString("IDS_PREF_LAYOUT"), QLatin1String(LayoutSetting::kKey),
                     {{getLocalString("IDS_PREF_LAYOUT_FLAT"), QStringLiteral("flat")},
                      {getLocalString("IDS_PREF_LAYOUT_PER_CARD"), QStringLiteral("per-card")},
                      {getLocalString("IDS_PREF_LAYOUT_MIRROR"), QStringLiteral("mirror")}},
                     [] { return LayoutSetting::layout(); });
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

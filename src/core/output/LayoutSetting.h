// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the window puts its outputs below the output folder: the setting
// "output/layout", one of "flat" (the default), "per-card" and "mirror"
// (CardNames). reelvane-cli takes --layout instead, so that a script's names
// never depend on a machine's settings.

#include <QString>

namespace LayoutSetting {

inline constexpr const char *kKey = "output/layout";
// The stored word, or "flat" when none or another is stored.
QString layout();

}

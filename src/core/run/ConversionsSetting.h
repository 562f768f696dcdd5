// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many files the window converts at once: the setting
// "run/conversionsAtOnce", 1 by default (one after another), 0 for auto (as
// `convert --jobs auto` chooses), else at most the machine's cores.

namespace ConversionsSetting {

constexpr const char *kKey = "run/conversionsAtOnce";

// 0: auto; otherwise 1 .. cores.
int atOnce();
// The largest number offered: the machine's cores.
int maximum();

}

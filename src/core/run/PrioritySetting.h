// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encoders' priority, for both programs: the setting "run/encoderPriority"
// ("low", the default: below the desktop's own work; or "normal"), and the
// words of reelvane-cli's --priority.

#include "platform/ChildProcess.h"

#include <QString>
#include <optional>

namespace PrioritySetting {

constexpr const char *kKey = "run/encoderPriority";

// "low" or "normal" (any case); nothing for another word.
std::optional<ChildProcess::Priority> fromWord(const QString &word);
QString word(ChildProcess::Priority priority);
// As stored; the default (low) when unset or unreadable.
ChildProcess::Priority fromSettings();

}

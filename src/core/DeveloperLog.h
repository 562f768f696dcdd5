// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reelvane.* log lines are for developers: without REELVANE_DEBUG they
// are not printed, in any language. QT_LOGGING_RULES and QT_LOGGING_CONF
// still win over these rules, so a single category can be turned on.

namespace DeveloperLog {

enum class Warnings { Shown, Hidden };

// Call first thing in main, before any text table is loaded (loading one logs).
void hideUnlessAsked(Warnings warnings);

}

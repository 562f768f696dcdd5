// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reelvane.* log lines are for developers: without REELVANE_DEBUG they
// are not printed, in any language. QT_LOGGING_RULES and QT_LOGGING_CONF
// still win over these rules, so a single category can be turned on.
// Qt's own debug, info and warning lines ("QSqlDatabase: QSQLITE driver not
// loaded") are the developer log's too: without REELVANE_DEBUG they never
// reach a user's terminal; what a user must know is said in a message of our
// own. Critical and fatal lines still go out.

namespace DeveloperLog {

enum class Warnings { Shown, Hidden };

// Call first thing in main, before any text table is loaded (loading one logs).
void hideUnlessAsked(Warnings warnings);

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every stable code the JSON output of reelvane-cli may give beside a reason;
// the manual lists the same ones (a test compares the two).

#include <QString>
#include <QStringList>

namespace OutcomeCodeList {

// The codes, "other" among them.
const QStringList &all();
// code itself when it is one of all(), "other" for any other; empty stays
// empty (no code). What a script reads is always a code the manual explains.
QString listed(const QString &code);

}

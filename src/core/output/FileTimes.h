// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File times carried from a source file to the file made from it.

#include <QString>

namespace FileTimes {

// Gives `to` the modification time of `from` (to the nanosecond); the access
// time is left alone. Does nothing for an empty `from`. False (and a log line)
// when either file cannot be reached: the output itself stays as it is, and
// problem (if given) says which file and why ("PATH: No such file or directory").
bool copyModificationTime(const QString &from, const QString &to, QString *problem = nullptr);

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparison of dotted version texts (1.0.2.4) as the update manifest carries them.

#include <QString>

// True when server names a newer version than current. At most four components
// are compared, each read as a 32-bit number (leading white space, a sign, the
// leading digits; no digits counts as 0). When the comparison reaches a component
// that one of the two texts lacks, the answer is false and undecided (if given)
// receives the reason: the caller treats that as "no offer".
bool isUpdateAvailable(const QString &current, const QString &server, QString *undecided = nullptr);

// One component read the way a decimal text is read by a string-to-integer
// conversion: " 12abc" -> 12, "-3" -> -3, "x" -> 0; clamped to the 32-bit range.
qint32 versionComponentValue(const QString &text);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stable English codes that the JSON output gives beside each translated
// reason, so that scripts can tell outcomes apart in any language.

#include <QString>

namespace OutcomeCodes {

// The code of a refusal, found from its translated reason: "no-such-file",
// "not-regular", "unreadable", "bad-name", "timeout", "not-hevc", "no-video",
// "not-added", "interrupted"; "other" for a reason not known here.
QString ofRefusal(const QString &reason);

}

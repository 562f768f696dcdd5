// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resolution text "WxH" as a user may type it: the width, the letter x
// and the height, each an even number from 64 to 8192 (what libx264 and 4:2:0
// pixels accept, and no larger than any real camera records).

#include <QSize>
#include <QString>
#include <optional>

namespace ResolutionText {

inline constexpr int kSmallest = 64;
inline constexpr int kLargest = 8192;

// The size of a valid text (blanks around it are ignored); nothing otherwise.
std::optional<QSize> parse(const QString &text);

}

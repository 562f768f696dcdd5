// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a probe's output says about a movie file that is damaged rather than
// no movie at all.

#include <QString>

namespace SourceDamage {

// "recording cut off (no index)" when the file begins as a movie but the
// encoder found no index (a camera that lost power before it closed the file); empty
// when the output says nothing of the kind. path: the file, as it is echoed.
QString probeProblem(const QString &probeOutput, const QString &path);

}

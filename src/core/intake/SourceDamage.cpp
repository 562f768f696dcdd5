// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceDamage.h"

#include "LocalizedStrings.h"
#include "engine/OutputMarkers.h"
#include "intake/SourceFileCheck.h"

namespace SourceDamage {

QString probeProblem(const QString &probeOutput, const QString &path)
{
    // The MP4 index ("moov" box) is written when a recording is closed.
    const QString own = OutputMarkers::ownLines(
        OutputMarkers::maskEchoedPaths(probeOutput, {path, SourceFileCheck::absoluteSource(path)}));
    if (own.contains(QLatin1String("moov atom not found")))
        return getLocalString("IDS_TXT_SOURCE_NO_INDEX");
    return {};
}

}

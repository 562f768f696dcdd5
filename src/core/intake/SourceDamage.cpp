// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceDamage.h"

#include "LocalizedStrings.h"
#include "engine/OutputMarkers.h"
#include "intake/SourceFileCheck.h"

#include <QFile>

namespace SourceDamage {

namespace {
// The file starts as an MP4 or QuickTime movie does: with a box such as "ftyp".
bool startsLikeAMovie(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    if (head.size() < 8)
        return false;
    static const QByteArrayList boxes{"ftyp", "mdat", "wide", "free", "skip"};
    return boxes.contains(head.mid(4, 4));
}
}

QString probeProblem(const QString &probeOutput, const QString &path)
{
    // The MP4 index ("moov" box) is written when a recording is closed. The
    // encoder says the same of any file with an MP4 name, so the file must
    // also begin as a movie does.
    const QString own = OutputMarkers::ownLines(
        OutputMarkers::maskEchoedPaths(probeOutput, {path, SourceFileCheck::absoluteSource(path)}));
    if (own.contains(QLatin1String("moov atom not found")) && startsLikeAMovie(path))
        return getLocalString("IDS_TXT_SOURCE_NO_INDEX");
    return {};
}

}

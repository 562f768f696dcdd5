// SPDX-License-Identifier: GPL-3.0-or-later
#include "NewJobRow.h"

#include "LocalizedStrings.h"
#include "ProfileChoices.h"

#include <QFileInfo>

// Builds the row from the path text alone, so the source file is not opened here; tick and quality
// name go into both the row and its record, which start out equal.
JobRow newJobRow(qint32 id, const QString &sourcePath, const QString &outputFolder, const ProfileChoices &choices)
{
    JobRow row;
    row.check = 1;
    row.cmb = choices.defaultDisplayName();
    FileInfo &r = row.record;
    r.id = id;
    r.name = QFileInfo(sourcePath).fileName();
    r.srcpath = sourcePath;
    // The source's name is kept whole: C0001.MP4 with output folder /out gives /out/C0001.MP4.
    r.path = outputFolder + QLatin1Char('/') + r.name;
    r.check = 1;
    r.profile = DEFAULT_PROFILE;
    r.profileForCol = choices.defaultDisplayName();
    r.cmb = choices.defaultDisplayName();
    r.status = STATWT;
    r.progress = getLocalString("IDS_TXT_STATUS_WAITING");
    r.image = IMG_CLOSE;
    r.conversionstat = CONRUNNING;
    return row;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliChecks.h"

#include "LocalizedStrings.h"
#include "intake/CopyInProgress.h"
#include "intake/SourceFileCheck.h"
#include "platform/VolumeInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace CliChecks {

QString fileProblem(const QString &path)
{
    const QString absolute = SourceFileCheck::absoluteSource(path);
    const QString problem = SourceFileCheck::problem(absolute);
    if (!problem.isEmpty())
        return problem;
    // A copy still coming in would be probed as cut off or damaged.
    if (CopyInProgress::stillBeingWritten(absolute))
        return getLocalString("IDS_TXT_SOURCE_BEING_WRITTEN");
    return {};
}

QString outputFolderProblem(const QString &folder,
                            const std::function<VolumeQueryResult(const QString &)> &volumeQuery)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return getLocalString("IDS_CLI_ERR_OUTPUT_MISSING").arg(folder);
    if (!info.isDir())
        return getLocalString("IDS_CLI_ERR_OUTPUT_NOT_FOLDER").arg(folder);
    // The same order as the window: removable first, so a FAT card gets the card message.
    const VolumeQueryResult volume = volumeQuery(info.absoluteFilePath());
    if (volume.removable)
        return QStringLiteral("%1: %2 %3").arg(folder, getLocalString("IDS_TXT_SDCARD_CANNOT_BEUSED"),
                                               getLocalString("IDS_TXT_USE_ANOTHER_FOLDER"));
    if (volume.type == QLatin1String("msdos"))
        return QStringLiteral("%1: %2").arg(folder, getLocalString("IDS_TXT_FAT32_UNSUPPORTED"));
    // Permission bits say nothing for root or on a read-only mount: try it.
    QTemporaryFile probe(QDir(info.absoluteFilePath()).filePath(QStringLiteral(".reelvane-cli-XXXXXX")));
    if (!probe.open())
        return getLocalString("IDS_CLI_ERR_OUTPUT_NOT_WRITABLE").arg(folder);
    return {};
}

}

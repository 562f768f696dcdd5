// SPDX-License-Identifier: GPL-3.0-or-later
// The summary's line about the card a run's files came from: whether every
// clip on it now has a checked output.
#include "CardSummary.h"
#include "ConversionEngine.h"

#include "JobList.h"
#include "LocalizedStrings.h"
#include "RunState.h"
#include "intake/MovieFolders.h"
#include "provenance/CardNames.h"
#include "provenance/OutputIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
constexpr int kNamesShown = 5;

bool withinFolder(const QString &path, const QString &folder)
{
    return path.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}
}

QString ConversionEngine::cardSummaryLine() const
{
    QSet<qint32> done(m_convertedIds.begin(), m_convertedIds.end());
    done.unite(QSet<qint32>(m_alreadyIds.begin(), m_alreadyIds.end()));
    return CardSummary::line(m_jobs, m_state.noOfconvertingFileList, done, m_host.outputFolderPath());
}

QString CardSummary::line(const JobList &m_jobs, const QList<qint32> &runIds, const QSet<qint32> &doneIds,
                          const QString &folder)
{
    QString root;
    QSet<QString> done;
    for (const qint32 id : runIds) {
        const int i = m_jobs.indexOfId(id);
        if (i < 0)
            continue;
        const QString source = m_jobs.at(i).record.srcpath;
        if (!CardNames::isOnCameraCard(source))
            return {};
        const QString r = CardNames::cardRoot(source);
        if (!root.isEmpty() && r != root)
            return {}; // files of more than one card
        root = r;
        if (doneIds.contains(id))
            done.insert(source);
    }
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return {};
    // The card's other clips count as done when this machine knows a checked
    // output of theirs in the output folder, unchanged since.
    OutputIndex index;
    const QStringList clips = MovieFolders::moviesIn(root);
    QStringList missing;
    for (const QString &clip : clips) {
        if (done.contains(clip))
            continue;
        bool found = false;
        for (const OutputIndex::Output &o : index.outputsOf(index.sourceFingerprint(clip))) {
            if (o.ok && withinFolder(o.path, folder) && OutputIndex::stampOf(o.path) == OutputIndex::Stamp{o.size, o.mtimeMs}) {
                found = true;
                break;
            }
        }
        if (!found)
            missing.append(QFileInfo(clip).fileName());
    }
    if (missing.isEmpty())
        return getLocalString("IDS_TXT_CARD_ALL_CONVERTED").arg(clips.size());
    QStringList names = missing.mid(0, kNamesShown);
    if (missing.size() > kNamesShown)
        names.append(QStringLiteral("\u2026"));
    return getLocalString("IDS_TXT_CARD_NOT_ALL_CONVERTED")
        .arg(clips.size() - missing.size())
        .arg(clips.size())
        .arg(names.join(QStringLiteral(", ")));
}

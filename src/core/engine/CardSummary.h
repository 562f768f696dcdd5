// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The summary's line about the card a run's files came from.

#include <QList>
#include <QSet>
#include <QString>

class JobList;

namespace CardSummary {
// runIds: the run's jobs; doneIds: those now converted (or found converted
// before). Empty when the run's files are not all from one camera card.
QString line(const JobList &jobs, const QList<qint32> &runIds, const QSet<qint32> &doneIds, const QString &outputFolder);
}

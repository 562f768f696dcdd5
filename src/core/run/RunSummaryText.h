// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of a run's end, for its summary box and its desktop notification:
// the counts of this run's files only, and a run that ended before all its
// files were converted (stopped, or ended by an answer or a full drive) says
// so with the files it did not reach.

#include <QString>

struct RunSummaryCounts {
    int converted = 0, skipped = 0, failed = 0;
    int notConverted = 0; // files of the run that were never finished; > 0: the run ended early
    int alreadyConverted = 0; // sources found converted before, left out of the run
    QString cardLine;     // what is known of the card the run's files came from; empty: nothing to say
};

namespace RunSummaryText {

// "Converted: 3, skipped: 0, failed: 1", or "Stopped. Converted: 3, failed: 1, not converted: 296".
QString counts(const RunSummaryCounts &c);
// The summary box's message: the finished line and the counts, or the stopped line alone.
QString message(const RunSummaryCounts &c);

}

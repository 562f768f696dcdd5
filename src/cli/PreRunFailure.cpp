// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreRunFailure.h"

#include "CheckCommand.h"
#include "Console.h"
#include "ConvertCommand.h"
#include "JsonValues.h"
#include "run/OutcomeCodeList.h"

#include <QJsonObject>

namespace PreRunFailure {

int summary(const CliArguments &args, int fileCount, int exitStatus, const QString &code, const QString &reason)
{
    if (!args.json)
        return exitStatus;
    QJsonObject line;
    switch (args.command) {
    case CliArguments::Command::Check: {
        CheckCommand::Counts counts;
        counts.clips = fileCount;
        line = CheckCommand::summaryObject(counts, exitStatus, code, reason);
        break;
    }
    case CliArguments::Command::Probe:
        // A probe prints no summary when it runs: its file lines are the answer.
        line.insert(QStringLiteral("event"), QStringLiteral("summary"));
        line.insert(QStringLiteral("schema"), JsonValues::kSchema);
        line.insert(QStringLiteral("files"), fileCount);
        line.insert(QStringLiteral("exitStatus"), exitStatus);
        line.insert(QStringLiteral("code"), OutcomeCodeList::listed(code));
        line.insert(QStringLiteral("reason"), reason);
        break;
    default: {
        // Convert, and a line whose command is unknown: the run's summary, no file reached.
        ConvertCommand::Summary refused;
        refused.files = fileCount;
        refused.notStarted = fileCount;
        refused.exitStatus = exitStatus;
        refused.code = code;
        refused.reason = reason;
        line = ConvertCommand::summaryObject(refused);
        break;
    }
    }
    Console::outLine(JsonValues::line(line));
    return exitStatus;
}

}

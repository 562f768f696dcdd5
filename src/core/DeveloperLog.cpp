// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeveloperLog.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstring>

namespace DeveloperLog {

namespace {
QtMessageHandler g_previous = nullptr;

// Runs for each message that passes the category filters. A message without a category counts as
// Qt's own, and the dot is part of the compared prefix, so a category named just "reelvane" does
// too.
void keepQtsOwnLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool ours = context.category && std::strncmp(context.category, "reelvane.", 9) == 0;
    if (!ours && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg))
        return;
    if (g_previous) {
        g_previous(type, context, message);
        return;
    }
    // Reached only when no earlier handler was stored; qFormatLogMessage adds no newline, so it is
    // added here.
    std::fputs((qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}
}

void hideUnlessAsked(Warnings warnings)
{
    // A variable that is set but empty counts as unset.
    if (!qEnvironmentVariableIsEmpty("REELVANE_DEBUG"))
        return;
    QString rules = QStringLiteral("reelvane.*.debug=false\nreelvane.*.info=false");
    if (warnings == Warnings::Hidden)
        rules += QStringLiteral("\nreelvane.*.warning=false");
    QLoggingCategory::setFilterRules(rules);
    g_previous = qInstallMessageHandler(keepQtsOwnLines);
}

}

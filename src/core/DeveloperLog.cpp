// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeveloperLog.h"

#include <QLoggingCategory>
#include <QString>

namespace DeveloperLog {

void hideUnlessAsked(Warnings warnings)
{
    if (!qEnvironmentVariableIsEmpty("REELVANE_DEBUG"))
        return;
    QString rules = QStringLiteral("reelvane.*.debug=false\nreelvane.*.info=false");
    if (warnings == Warnings::Hidden)
        rules += QStringLiteral("\nreelvane.*.warning=false");
    QLoggingCategory::setFilterRules(rules);
}

}

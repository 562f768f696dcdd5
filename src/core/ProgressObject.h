// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row's progress: the status text and the bar's fill and label.
// The table's status delegate paints from these values.

#include <QString>
#include <QtGlobal>

struct ProgressObject {
    qint64 currentStep = 0;
    QString statusString;   // a status word ("Converting", "Failed") or empty
    double progress = 0.0;  // bar fill, 0.0 .. 1.0, not clamped
    QString barText;        // empty until the first incrementStep
    // Why the row failed, shown while the status text is "Failed": the status
    // cell's text ("Failed: drive full") and the row's tooltip.
    QString failureText;
    QString failureTooltip;
    QString timeLeftText;   // "2:10 left" while an estimate exists, shown after barText

    void incrementStep(qint64 step)
    {
        currentStep = step;
        if (step == 110)
            statusString.clear();
        progress = double(step) / 100.0;
        barText = QStringLiteral("%1 %").arg(step);
    }
    void changestat(const QString &text)
    {
        statusString = text;
        if (text != QLatin1String("Failed")) {
            failureText.clear();
            failureTooltip.clear();
        }
    }
    void fail(const QString &text, const QString &tooltip)
    {
        statusString = QStringLiteral("Failed");
        failureText = text;
        failureTooltip = tooltip;
    }
    // The bar's label: the percentage, and the time left once it is known.
    QString barLabel() const
    {
        return timeLeftText.isEmpty() ? barText : QStringLiteral("%1 \u00b7 %2").arg(barText, timeLeftText);
    }
    // Bar is shown instead of the status text only while converting (exact text).
    bool showsBar() const { return statusString == QLatin1String("Converting"); }
};

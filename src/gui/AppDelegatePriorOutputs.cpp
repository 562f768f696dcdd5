// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's rows converted before: each row, as it is added, is judged
// as `check` judges a clip, and says "Converted before" (its
// output in the tooltip) as soon as the answer is in. The looks run on a
// thread of their own; here only their answers are applied.
#include "AppDelegate.h"

#include "LocalizedStrings.h"
#include "intake/IntakeBatch.h"
#include "intake/PriorOutputLookout.h"

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <QFileInfo>
#include <QTimer>

void AppDelegate::setUpPriorOutputs()
{
    m_priorOutputs = new PriorOutputLookout(this);
    m_priorOutputsFolder = _outputFolderPath;
    connect(m_intake, &IntakeBatch::rowKept, this, &AppDelegate::lookForPriorOutput);
    connect(m_priorOutputs, &PriorOutputLookout::found, this, &AppDelegate::markConvertedBefore);
    // Connected before the run's own start (wireEngine comes after), so this comes first.
    connect(m_window->ui()->btnConvertFile, &QPushButton::clicked, this, &AppDelegate::priorOutputsBeforeRun);
}

void AppDelegate::priorOutputsBeforeRun()
{
    if (m_intake->isRunning() || m_state.isConversionRunning)
        return; // no run starts now
    // The run checks every row it takes as it comes to it: looks still
    // waiting are not needed. A row whose output has gone since it was found
    // is taken again, and the run looks once more.
    m_priorOutputs->forgetAll();
    for (int i = 0; i < m_jobs.size(); ++i) {
        const FileInfo &record = m_jobs.at(i).record;
        if (record.status == STATWT && !record.convertAgain && !record.convertedBefore.isEmpty()
            && !QFileInfo(record.convertedBefore).isFile())
            m_jobs.modify(i, [](JobRow &row) {
                row.record.convertedBefore.clear();
                row.record.progress = getLocalString("IDS_TXT_STATUS_WAITING");
            });
    }
}

void AppDelegate::lookForPriorOutput(qint32 id, const QString &source)
{
    if (m_priorOutputsFolder != _outputFolderPath) {
        lookAgainForPriorOutputs(); // takes this row too
        return;
    }
    m_priorOutputs->look(id, source, _outputFolderPath);
}

void AppDelegate::markConvertedBefore(qint32 id, const QString &source, const QString &output)
{
    if (m_shutDown)
        return;
    // A run checks its own rows as it comes to them; the answer waits for its end.
    if (m_state.isConversionRunning) {
        constexpr int kRetryMs = 500;
        QTimer::singleShot(kRetryMs, this, [this, id, source, output] { markConvertedBefore(id, source, output); });
        return;
    }
    if (m_priorOutputsFolder != _outputFolderPath) {
        lookAgainForPriorOutputs(); // the folder was changed without the dialog
        return;
    }
    const int i = m_jobs.indexOfId(id);
    if (i < 0)
        return; // removed meanwhile
    const FileInfo &record = m_jobs.at(i).record;
    if (record.srcpath != source || record.status != STATWT || record.convertAgain || !record.convertedBefore.isEmpty())
        return;
    m_jobs.modify(i, [&](JobRow &row) {
        row.record.convertedBefore = output;
        row.record.progress = getLocalString("IDS_TXT_STATUS_CONVERTED_BEFORE");
    });
}

void AppDelegate::lookAgainForPriorOutputs()
{
    if (!m_priorOutputs || m_shutDown)
        return;
    if (m_state.isConversionRunning) {
        constexpr int kRetryMs = 500;
        QTimer::singleShot(kRetryMs, this, &AppDelegate::lookAgainForPriorOutputs);
        return;
    }
    m_priorOutputs->forgetAll();
    m_priorOutputsFolder = _outputFolderPath;
    // Every waiting row is asked again, found before or not: an output in the
    // old folder says nothing about the new one. A row asked again stays so.
    for (int i = 0; i < m_jobs.size(); ++i) {
        const FileInfo record = m_jobs.at(i).record;
        if (record.status != STATWT || record.convertAgain || !record.resolutionID.has_value())
            continue;
        if (!record.convertedBefore.isEmpty())
            m_jobs.modify(i, [](JobRow &row) {
                row.record.convertedBefore.clear();
                row.record.progress = getLocalString("IDS_TXT_STATUS_WAITING");
            });
        m_priorOutputs->look(record.id, record.srcpath, _outputFolderPath);
    }
}

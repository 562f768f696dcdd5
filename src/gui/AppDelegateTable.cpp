// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's kept table: the waiting rows offered back at the next start,
// and files handed over by another start of the program.
#include "AppDelegate.h"

#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "ResolutionText.h"
#include "TableKeeper.h"
#include "intake/IntakeBatch.h"
#include "ui_MainWindow.h"

#include "engine/OutputClaim.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>

void AppDelegate::keepTable(const QString &file)
{
    if (!m_tableKeeper)
        m_tableKeeper = new TableKeeper(m_jobs, file, this);
}

void AppDelegate::offerSavedTable(const QStringList &alsoOpen)
{
    const SavedTable::Reading reading = m_tableKeeper ? m_tableKeeper->readSaved() : SavedTable::Reading();
    if (reading.refusal != SavedTable::Reading::Refusal::None)
        tellSavedTableRefused(reading);
    const QList<SavedRow> &saved = reading.rows;
    if (saved.isEmpty()) {
        openFiles(alsoOpen);
        return;
    }
    // Until the answer, and while the rows come back, the file keeps the whole
    // earlier table: a crash meanwhile offers it again.
    m_tableKeeper->hold();
    m_offerOpen = true;
    const QString question = saved.size() == 1
        ? getLocalString("IDS_TXT_RESTORE_TABLE_ONE")
        : getLocalString("IDS_TXT_RESTORE_TABLE").arg(saved.size());
    const qint64 code = m_prompter.popUpMesg(
        {question, getLocalString("IDS_BTN_POPUP_RESTORE"), getLocalString("IDS_BTN_POPUP_START_EMPTY")});
    m_offerOpen = false;
    // Rows were left: the last run may have been killed with a file half
    // converted. Its partial goes now, whatever the answer, not only at the
    // next Convert into that folder (a live run's partials are locked and stay).
    if (!_outputFolderPath.isEmpty() && QFileInfo(_outputFolderPath).isDir())
        OutputClaim::removeStaleIn(_outputFolderPath);
    if (code != 1000) {
        m_tableKeeper->release();
        m_tableKeeper->discard();
        // openFiles queues onto m_pendingFiles: take what waits first, so the queue keeps the files.
        openFiles(alsoOpen + std::exchange(m_pendingFiles, {}));
        return;
    }
    QStringList paths;
    QSet<QString> restored;
    for (const SavedRow &row : saved) {
        paths << row.path;
        restored.insert(row.path);
    }
    // Files given now join the batch, after the restored ones; one already among them is not added twice.
    for (const QString &path : alsoOpen)
        if (!restored.contains(path))
            paths << path;
    m_restoring = saved;
    m_window->ui()->btnRemoveFile->setEnabled(true);
    if (!m_intake->start(paths, IntakeBatch::Kind::Drop)) {
        m_restoring.clear();
        m_tableKeeper->release();
        return;
    }
    QTimer::singleShot(1000, this, &AppDelegate::showIntakeProgress);
}

void AppDelegate::tellSavedTableRefused(const SavedTable::Reading &reading)
{
    using Refusal = SavedTable::Reading::Refusal;
    const QString file = m_tableKeeper->file();
    QString why;
    switch (reading.refusal) {
    case Refusal::Link: why = getLocalString("IDS_TXT_SAVED_TABLE_LINK"); break;
    case Refusal::NotAFile: why = getLocalString("IDS_TXT_SAVED_TABLE_NOT_A_FILE"); break;
    case Refusal::TooLarge:
        why = getLocalString("IDS_TXT_SAVED_TABLE_TOO_LARGE").arg(SavedTable::kSizeLimit / (1024 * 1024));
        break;
    case Refusal::None: return;
    }
    const QString text = reading.setAsideAs.isEmpty()
        ? getLocalString("IDS_TXT_SAVED_TABLE_LEFT").arg(file, why)
        : getLocalString("IDS_TXT_SAVED_TABLE_SET_ASIDE").arg(file, why, reading.setAsideAs);
    // Files handed over meanwhile wait for the box, as they do for the offer.
    m_offerOpen = true;
    m_prompter.popUpMesg({text, getLocalString("IDS_BTN_POPUP_OK")});
    m_offerOpen = false;
}

void AppDelegate::applyRestoredChoices()
{
    if (m_restoring.isEmpty())
        return;
    const QList<SavedRow> saved = std::exchange(m_restoring, {});
    QSet<int> used;
    for (const SavedRow &entry : saved) {
        int at = -1;
        for (int i = 0; i < m_jobs.size() && at < 0; ++i)
            if (!used.contains(i) && m_jobs.at(i).record.srcpath == entry.path)
                at = i;
        if (at < 0)
            continue; // gone or no longer a movie: the batch has said so
        used.insert(at);
        const int profile = m_choices.comboBoxItems.indexOf(entry.profile);
        const bool sizeOk = ResolutionText::parse(entry.resolution).has_value();
        m_jobs.modify(at, [&](JobRow &row) {
            row.check = entry.checked ? 1 : 0;
            row.record.check = row.check;
            if (profile >= 0) {
                row.record.profile = entry.profile;
                row.cmb = m_choices.cmbItems.value(profile);
                row.record.cmb = row.cmb;
                row.record.profileForCol = row.cmb;
            }
            if (sizeOk) {
                row.resolutionForTable = entry.resolution;
                row.record.resolution = entry.resolution;
            }
        });
    }
    checkHeaderBtnStatus();
    if (m_tableKeeper)
        m_tableKeeper->release();
}

void AppDelegate::openFiles(const QStringList &paths)
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    m_pendingFiles += paths;
    // A question, a batch or a run in progress: the files wait for it to end.
    if (!m_offerOpen && !m_intake->isRunning() && !m_state.isConversionRunning)
        openPendingFiles();
    else
        refreshFileCounter(); // says how many wait
}

void AppDelegate::openPendingFiles()
{
    if (m_pendingFiles.isEmpty() || m_offerOpen || m_shutDown)
        return;
    // Not from inside the batch's or the run's own end: from the event loop.
    QTimer::singleShot(0, this, [this] {
        if (m_pendingFiles.isEmpty() || m_offerOpen || m_shutDown || m_intake->isRunning()
            || m_state.isConversionRunning)
            return;
        addDroppedFiles(std::exchange(m_pendingFiles, {}));
        refreshFileCounter();
    });
}

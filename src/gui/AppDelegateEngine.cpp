// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion engine's side of the controller: which control starts what,
// and what the window shows when the engine reports a change.
#include "AppDelegate.h"

#include "JobTableKeys.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "engine/ConversionEngine.h"
#include "WindowRun.h"
#include "run/ConversionsSetting.h"
#include "engine/DamagedSources.h"
#include "Prompter.h"
#include "intake/IntakeBatch.h"
#include "output/LayoutSetting.h"
#include "output/MetadataSetting.h"
#include "ui_MainWindow.h"

#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QUrl>

void AppDelegate::wireEngine()
{
    Ui::MainWindow *ui = m_window->ui();
    EngineHost host;
    host.outputFolderFieldText = [this] { return m_window ? m_window->ui()->outputFolderPath->text() : QString(); };
    host.outputFolderPath = [this] { return _outputFolderPath; };
    host.openFolderWhenFinished = [this] { return m_window && m_window->ui()->openFolderCheckBtn->isChecked(); };
    host.keepMetadata = [] { return MetadataSetting::keep(); };
    host.outputLayout = [] { return LayoutSetting::layout(); };
    host.damagedSources = [] { return DamagedSourcesChoice::fromSettings(); };
    m_engine = new ConversionEngine(m_jobs, m_state, m_choices, m_prompter, host, this);
    m_run = new WindowRun(m_jobs, m_state, m_prompter, host, this);
    // One at a time is the engine's own run; more go through the run model of several at once.
    const auto several = [this] { return m_run->isRunning(); };

    // While files are being examined the rows are not settled yet: converting
    // or removing waits until the batch is over.
    const auto intakeIdle = [this] { return !m_intake || !m_intake->isRunning(); };
    connect(ui->btnConvertFile, &QPushButton::clicked, m_engine, [this, intakeIdle] {
        if (!intakeIdle() || m_state.isConversionRunning)
            return;
        m_run->convert(ConversionsSetting::atOnce());
    });
    connect(ui->btnStop, &QPushButton::clicked, this, [this, several] {
        if (several())
            m_run->stop();
        else
            m_engine->stop();
    });
    connect(ui->btnRemoveFile, &QPushButton::clicked, this, [this, intakeIdle] {
        if (intakeIdle())
            removeTicked();
    });
    // The picture in the last column is the row's button; Space or Enter on it acts as well.
    const auto rowButton = [this, several](int row) {
        if (several())
            m_run->rowButtonClicked(row);
        else
            m_engine->rowButtonClicked(row);
    };
    connect(ui->theTableNew, &QAbstractItemView::clicked, m_engine, [intakeIdle, rowButton](const QModelIndex &index) {
        if (index.column() == JobTableModel::ColIm && intakeIdle())
            rowButton(index.row());
    });
    auto *keys = new JobTableKeys(ui->theTableNew, JobTableModel::ColIm);
    connect(keys, &JobTableKeys::rowButtonPressed, m_engine, [intakeIdle, rowButton](int row) {
        if (intakeIdle())
            rowButton(row);
    });
    connect(keys, &JobTableKeys::deletePressed, this, [this, intakeIdle] {
        if (intakeIdle() && m_window->ui()->btnRemoveFile->isEnabled())
            removeSelected();
    });
    connect(this, &AppDelegate::shuttingDown, m_engine, &ConversionEngine::shutdown);
    connect(this, &AppDelegate::shuttingDown, m_run, &WindowRun::shutdown);

    const auto controlsEnabled = [this](bool enabled) {
        Ui::MainWindow *u = m_window->ui();
        u->btnConvertFile->setEnabled(enabled);
        u->btnAddFile->setEnabled(enabled);
        u->btnAddFolder->setEnabled(enabled);
        u->btnSelectFolder->setEnabled(enabled);
        u->comboBox->setEnabled(enabled);
    };
    const auto selectAllOff = [this] { m_window->ui()->btnSelectAll->setChecked(false); };
    const auto openFolderCheckOff = [this] { m_window->ui()->openFolderCheckBtn->setChecked(false); };
    const auto openFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    connect(m_engine, &ConversionEngine::controlsEnabledChanged, this, controlsEnabled);
    connect(m_engine, &ConversionEngine::removeButtonEnabledChanged, ui->btnRemoveFile, &QWidget::setEnabled);
    connect(m_engine, &ConversionEngine::selectAllOff, this, selectAllOff);
    connect(m_engine, &ConversionEngine::openFolderCheckOff, this, openFolderCheckOff);
    connect(m_engine, &ConversionEngine::openFolderRequested, this, openFolder);
    connect(m_engine, &ConversionEngine::counterChanged, this, &AppDelegate::refreshFileCounter);
    connect(m_engine, &ConversionEngine::rowsReloaded, m_model, &JobTableModel::reloadData);
    connect(m_run, &WindowRun::controlsEnabledChanged, this, controlsEnabled);
    connect(m_run, &WindowRun::removeButtonEnabledChanged, ui->btnRemoveFile, &QWidget::setEnabled);
    connect(m_run, &WindowRun::selectAllOff, this, selectAllOff);
    connect(m_run, &WindowRun::openFolderCheckOff, this, openFolderCheckOff);
    connect(m_run, &WindowRun::openFolderRequested, this, openFolder);
    connect(m_run, &WindowRun::counterChanged, this, &AppDelegate::refreshFileCounter);
    connect(m_run, &WindowRun::rowsReloaded, m_model, &JobTableModel::reloadData);
    // Files handed over during the run are added once it is over.
    connect(m_engine, &ConversionEngine::runEnded, this, &AppDelegate::openPendingFiles, Qt::QueuedConnection);
    connect(m_run, &WindowRun::runEnded, this, &AppDelegate::openPendingFiles, Qt::QueuedConnection);
}

bool AppDelegate::confirmClose()
{
    if (m_closeWithoutQuestion || m_shutDown)
        return true;
    if (m_closeQuestionOpen)
        return false; // the question is already on screen
    bool busy = m_state.isConversionRunning;
    for (const JobRow &row : m_jobs.rows())
        busy = busy || row.record.status == STATPR || row.record.status == STATPS;
    if (!busy)
        return true;
    // The same question as the stop button: closing ends the conversion.
    m_closeQuestionOpen = true;
    const qint64 code = m_engine->prompts().stopConfirmation();
    m_closeQuestionOpen = false;
    return code == 1001 || m_closeWithoutQuestion;
}

bool AppDelegate::confirmRemoval(const QList<qint32> &ids)
{
    bool busy = false;
    for (qint32 id : ids) {
        const int row = m_jobs.indexOfId(id);
        if (row >= 0)
            busy = busy || m_jobs.at(row).record.status == STATPR || m_jobs.at(row).record.status == STATPS;
    }
    if (!busy)
        return true;
    const qint64 code = m_prompter.popUpMesg(
        {QStringLiteral("%1\n%2").arg(getLocalString("IDS_TXT_POPUP_REMOVECONVERTING"),
                                      getLocalString("IDS_TXT_POPUP_STOPCONVERTING2")),
         getLocalString("IDS_BTN_POPUP_CANCEL"), getLocalString("IDS_BTN_POPUP_OK")});
    return code == 1001 && !m_shutDown;
}

void AppDelegate::removeTicked()
{
    QList<qint32> ticked;
    for (const JobRow &row : m_jobs.rows())
        if (row.check == 1)
            ticked.append(row.record.id);
    if (!confirmRemoval(ticked))
        return;
    if (m_run->isRunning())
        m_run->remove();
    else
        m_engine->remove();
}

void AppDelegate::removeSelected()
{
    QList<qint32> selected;
    const QModelIndexList rows = m_window->ui()->theTableNew->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows)
        if (index.row() < m_jobs.size())
            selected.append(m_jobs.at(index.row()).record.id);
    if (selected.isEmpty() || !confirmRemoval(selected))
        return;
    // The engine removes the ticked rows: for this removal the selection is the
    // tick, and every row that stays gets its own tick back.
    QHash<qint32, int> ticks;
    m_jobs.modifyAll([&](int, JobRow &row) {
        ticks.insert(row.record.id, row.check);
        row.check = selected.contains(row.record.id) ? 1 : 0;
    });
    if (m_run->isRunning())
        m_run->remove();
    else
        m_engine->remove();
    m_jobs.modifyAll([&](int, JobRow &row) {
        row.check = ticks.value(row.record.id, row.check);
        row.record.check = row.check;
    });
    checkHeaderBtnStatus();
}

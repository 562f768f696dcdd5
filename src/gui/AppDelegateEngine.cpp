// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion run's side of the controller: which control starts what,
// and what the window shows when the run reports a change.
#include "AppDelegate.h"

#include "JobTableKeys.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "WindowRun.h"
#include "run/ConversionsSetting.h"
#include "engine/DamagedSources.h"
#include "Prompter.h"
#include "intake/IntakeBatch.h"
#include "output/LayoutSetting.h"
#include "output/MetadataSetting.h"
#include "provenance/CardNames.h"
#include "ui_MainWindow.h"

#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QUrl>

void AppDelegate::wireEngine()
{
    Ui::MainWindow *ui = m_window->ui();
    WindowRun::Host host;
    host.outputFolderFieldText = [this] { return m_window ? m_window->ui()->outputFolderPath->text() : QString(); };
    host.openFolderWhenFinished = [this] { return m_window && m_window->ui()->openFolderCheckBtn->isChecked(); };
    host.runSettings = [this] {
        RunSettings settings;
        settings.atOnce = ConversionsSetting::atOnce();
        settings.outputFolder = _outputFolderPath;
        settings.keepMetadata = MetadataSetting::keep();
        settings.noticeTimeNotKept = false; // the row's tooltip says it
        settings.layout = CardNames::layoutOf(LayoutSetting::layout());
        settings.damagedSources = DamagedSourcesChoice::fromSettings();
        return settings;
    };
    m_run = new WindowRun(m_jobs, m_state, m_prompter, host, this);

    // While files are being examined the rows are not settled yet: converting
    // or removing waits until the batch is over.
    const auto intakeIdle = [this] { return !m_intake || !m_intake->isRunning(); };
    connect(ui->btnConvertFile, &QPushButton::clicked, m_run, [this, intakeIdle] {
        if (!intakeIdle() || m_state.isConversionRunning)
            return;
        m_run->convert();
    });
    connect(ui->btnStop, &QPushButton::clicked, m_run, &WindowRun::stop);
    connect(ui->btnRemoveFile, &QPushButton::clicked, this, [this, intakeIdle] {
        if (intakeIdle())
            removeTicked();
    });
    // The picture in the last column is the row's button; Space or Enter on it acts as well.
    connect(ui->theTableNew, &QAbstractItemView::clicked, m_run, [this, intakeIdle](const QModelIndex &index) {
        if (index.column() == JobTableModel::ColIm && intakeIdle())
            m_run->rowButtonClicked(index.row());
    });
    auto *keys = new JobTableKeys(ui->theTableNew, JobTableModel::ColIm);
    connect(keys, &JobTableKeys::rowButtonPressed, m_run, [this, intakeIdle](int row) {
        if (intakeIdle())
            m_run->rowButtonClicked(row);
    });
    connect(keys, &JobTableKeys::deletePressed, this, [this, intakeIdle] {
        if (intakeIdle() && m_window->ui()->btnRemoveFile->isEnabled())
            removeSelected();
    });
    connect(this, &AppDelegate::shuttingDown, m_run, &WindowRun::shutdown);

    connect(m_run, &WindowRun::controlsEnabledChanged, this, [this](bool enabled) {
        Ui::MainWindow *u = m_window->ui();
        u->btnConvertFile->setEnabled(enabled);
        u->btnAddFile->setEnabled(enabled);
        u->btnAddFolder->setEnabled(enabled);
        u->btnSelectFolder->setEnabled(enabled);
        u->comboBox->setEnabled(enabled);
    });
    connect(m_run, &WindowRun::removeButtonEnabledChanged, ui->btnRemoveFile, &QWidget::setEnabled);
    connect(m_run, &WindowRun::selectAllOff, this, [this] { m_window->ui()->btnSelectAll->setChecked(false); });
    connect(m_run, &WindowRun::openFolderCheckOff, this, [this] { m_window->ui()->openFolderCheckBtn->setChecked(false); });
    connect(m_run, &WindowRun::openFolderRequested, this,
            [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    connect(m_run, &WindowRun::counterChanged, this, &AppDelegate::refreshFileCounter);
    connect(m_run, &WindowRun::rowsReloaded, m_model, &JobTableModel::reloadData);
    // Files handed over during the run are added once it is over.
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
    const bool stop = m_run->confirmStop();
    m_closeQuestionOpen = false;
    return stop || m_closeWithoutQuestion;
}

bool AppDelegate::confirmRemoval(const QList<qint32> &ids)
{
    QStringList inProgress; // by name: the question says which files lose what was converted
    for (qint32 id : ids) {
        const int row = m_jobs.indexOfId(id);
        if (row >= 0 && (m_jobs.at(row).record.status == STATPR || m_jobs.at(row).record.status == STATPS))
            inProgress << m_jobs.at(row).record.name;
    }
    if (inProgress.isEmpty())
        return true;
    Question question;
    question.kind = QuestionKind::RemoveConverting;
    question.message = QStringLiteral("%1\n%2").arg(
        getLocalString("IDS_TXT_POPUP_REMOVECONVERTING"),
        getLocalString("IDS_TXT_POPUP_STOPCONVERTING_FILES").arg(inProgress.join(QStringLiteral(", "))));
    question.choices = {Choice::Cancel, Choice::Ok};
    return m_prompter.ask(question).choice == Choice::Ok && !m_shutDown;
}

void AppDelegate::removeTicked()
{
    QList<qint32> ticked;
    for (const JobRow &row : m_jobs.rows())
        if (row.check == 1)
            ticked.append(row.record.id);
    if (!confirmRemoval(ticked))
        return;
    m_run->remove();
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
    // The run removes the ticked rows: for this removal the selection is the
    // tick, and every row that stays gets its own tick back.
    QHash<qint32, int> ticks;
    m_jobs.modifyAll([&](int, JobRow &row) {
        ticks.insert(row.record.id, row.check);
        row.check = selected.contains(row.record.id) ? 1 : 0;
    });
    m_run->remove();
    m_jobs.modifyAll([&](int, JobRow &row) {
        row.check = ticks.value(row.record.id, row.check);
        row.record.check = row.check;
    });
    checkHeaderBtnStatus();
}

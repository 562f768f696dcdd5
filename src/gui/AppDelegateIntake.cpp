// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's intake and selection operations: adding files, drops,
// row moves, select-all, and the profile combo box.
#include "AppDelegate.h"

#include "AddFilesDialog.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "intake/CopyWatch.h"
#include "intake/IntakeBatch.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QTimer>

void AppDelegate::setUpIntake()
{
    Ui::MainWindow *ui = m_window->ui();
    m_intake = new IntakeBatch(m_jobs, m_state, m_prompter, m_choices, this);
    m_intake->volumeQuery = [this](const QString &folder) { return volumeQuery(folder); };
    // Files still being copied in wait in their rows and are examined once the copy settles.
    m_copyWatch = new CopyWatch(m_jobs, m_state, m_choices, this);
    m_intake->copyWatch = m_copyWatch;
    connect(m_copyWatch, &CopyWatch::rowsChanged, this, [this] {
        refreshFileCounter();
        checkHeaderBtnStatus();
    });
    connect(m_copyWatch, &CopyWatch::settled, this, [this](const QStringList &paths) {
        m_pendingFiles += paths;
        if (!m_offerOpen && !m_intake->isRunning() && !m_state.isConversionRunning)
            openPendingFiles();
    });
    chooseFiles = [this](const QString &start) { return AddFilesDialog::choose(m_window, start); };

    chooseSourceFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(m_window, getLocalString("IDS_TXT_ADD_FOLDER_TITLE"), start);
    };
    connect(ui->btnAddFile, &QPushButton::clicked, this, &AppDelegate::addData);
    connect(ui->btnAddFolder, &QPushButton::clicked, this, &AppDelegate::addFolder);
    // Right-click on the table: the rows converted before can be asked for again.
    auto *again = new QAction(getLocalString("IDS_MENU_CONVERT_AGAIN"), ui->theTableNew);
    again->setObjectName(QStringLiteral("convertAgainAction"));
    connect(again, &QAction::triggered, this, &AppDelegate::convertAgain);
    ui->theTableNew->addAction(again);
    ui->theTableNew->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_intake, &IntakeBatch::counterChanged, this, &AppDelegate::refreshFileCounter);
    // The intake's row changes reach the view as that row's own insert, change
    // or removal (JobList's signals): a probe result repaints its row only.
    connect(m_intake, &IntakeBatch::progress, this, [this](int current, int total) {
        m_intakeCurrent = current;
        m_intakeTotal = total;
        // A modal dialog's setValue runs the event loop and repaints the window:
        // once per file that is most of a large batch's time. A few times a
        // second is as much as anyone reads, and keeps Cancel as quick.
        if (m_intakeProgress && m_intakeProgressShown.isValid() && m_intakeProgressShown.elapsed() < 100
            && current < total)
            return;
        m_intakeProgressShown.start();
        if (m_intakeProgress) {
            m_intakeProgress->setMaximum(total);
            m_intakeProgress->setLabelText(getLocalString("IDS_TXT_EXAMINING").arg(QString::number(current), QString::number(total)));
            // Last: a modal dialog's setValue runs the event loop, where a Cancel can end the batch.
            m_intakeProgress->setValue(current - 1);
        }
    });
    connect(m_intake, &IntakeBatch::finished, this, &AppDelegate::intakeFinished);
    // The progress dialog is application-modal: shown over one of the batch's
    // questions it would block that box. It goes while a question is open and
    // comes back once it has been answered.
    connect(m_intake, &IntakeBatch::questionOpening, this, [this] {
        m_intakeQuestionOpen = true;
        checkHeaderBtnStatus(); // the rows behind the question are as they will stay
        if (m_intakeProgress) {
            m_intakeProgressDue = true;
            closeIntakeProgress();
        }
    });
    connect(m_intake, &IntakeBatch::questionClosed, this, [this] {
        m_intakeQuestionOpen = false;
        if (m_intakeProgressDue)
            showIntakeProgress();
    });

    connect(m_model, &JobTableModel::filesDropped, this, &AppDelegate::addDroppedFiles);
    connect(m_model, &JobTableModel::rowsDropped, this, [this](const QList<int> &rows, int row) {
        m_window->ui()->btnRemoveFile->setEnabled(true);
        moveRows(rows, row);
    });
    connect(m_model, &JobTableModel::textDropped, this, [this] {
        m_window->ui()->btnRemoveFile->setEnabled(true);
        m_model->reloadData();
    });
    // Queued: the message box must not open while the editor is still
    // committing, or its focus loss would commit (and refuse) once more.
    connect(m_model, &JobTableModel::resolutionRefused, this, [this](const QString &typed) {
        m_prompter.popUpMesg({getLocalString("IDS_TXT_POPUP_BAD_RESOLUTION").arg(typed),
                              getLocalString("IDS_BTN_POPUP_OK")});
    }, Qt::QueuedConnection);
    connect(m_model, &JobTableModel::editStored, this, [this] {
        m_state.count = m_jobs.size();
        if (m_state.count > 0)
            checkHeaderBtnStatus();
    });

    connect(ui->btnSelectAll, &QCheckBox::clicked, this, &AppDelegate::selectAll);
    connect(ui->comboBox, qOverload<int>(&QComboBox::activated), this, &AppDelegate::comboBoxSelectionDidChange);
    connect(ui->theTableNew->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { rowSelected(current.row()); });
    // A header click changes nothing; the table shows the lists again.
    connect(ui->theTableNew->horizontalHeader(), &QHeaderView::sectionClicked, m_model, &JobTableModel::reloadData);
}

void AppDelegate::addFolder()
{
    if (m_intake->isRunning() || m_state.isConversionRunning)
        return;
    const QString folder = chooseSourceFolder(_addFilePath);
    m_state.checkStatusForSdCardDelay = false;
    if (folder.isEmpty()) {
        intakeFinished(); // a cancelled dialog still refreshes the display
        return;
    }
    m_window->ui()->btnRemoveFile->setEnabled(true);
    _addFilePath = folder;
    rememberFolders();
    m_intake->start({folder}, IntakeBatch::Kind::AddFiles);
    QTimer::singleShot(1000, this, &AppDelegate::showIntakeProgress);
}

void AppDelegate::convertAgain()
{
    if (m_state.isConversionRunning)
        return;
    const QModelIndexList selected = m_window->ui()->theTableNew->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected) {
        const int row = index.row();
        if (row < 0 || row >= m_jobs.size() || m_jobs.at(row).record.convertedBefore.isEmpty())
            continue;
        m_jobs.modify(row, [](JobRow &r) {
            r.record.convertAgain = true;
            r.record.progress = getLocalString("IDS_TXT_STATUS_WAITING");
        });
    }
    m_model->reloadData();
}

void AppDelegate::addData()
{
    if (m_intake->isRunning() || m_state.isConversionRunning)
        return;
    const QStringList files = chooseFiles(_addFilePath);
    if (!files.isEmpty()) {
        m_window->ui()->btnRemoveFile->setEnabled(true);
        // The next dialog starts where these files came from.
        _addFilePath = QFileInfo(files.first()).absolutePath();
        rememberFolders();
    }
    m_state.checkStatusForSdCardDelay = false;
    if (files.isEmpty()) {
        intakeFinished(); // a cancelled dialog still refreshes the display
        return;
    }
    m_intake->start(files, IntakeBatch::Kind::AddFiles);
    QTimer::singleShot(1000, this, &AppDelegate::showIntakeProgress);
}

void AppDelegate::addDroppedFiles(const QStringList &paths)
{
    if (m_state.isConversionRunning || m_intake->isRunning())
        return;
    m_window->ui()->btnRemoveFile->setEnabled(true);
    m_intake->start(paths, IntakeBatch::Kind::Drop);
    QTimer::singleShot(1000, this, &AppDelegate::showIntakeProgress);
}

void AppDelegate::showIntakeProgress()
{
    if (!m_intake->isRunning() || m_intakeProgress)
        return;
    if (m_intakeQuestionOpen) {
        m_intakeProgressDue = true; // shown when the question has been answered
        return;
    }
    m_intakeProgressDue = false;
    // A long batch (a slow card, many files) gets a modal progress dialog whose
    // Cancel ends the batch at the file being examined.
    auto *dialog = new QProgressDialog(m_window);
    dialog->setWindowTitle(m_state.appName);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setCancelButtonText(getLocalString("IDS_BTN_POPUP_CANCEL"));
    dialog->setMaximum(qMax(1, m_intakeTotal));
    dialog->setValue(qMax(0, m_intakeCurrent - 1));
    dialog->setLabelText(getLocalString("IDS_TXT_EXAMINING").arg(QString::number(m_intakeCurrent), QString::number(m_intakeTotal)));
    connect(dialog, &QProgressDialog::canceled, m_intake, &IntakeBatch::cancel);
    m_intakeProgress = dialog;
    dialog->show();
}

void AppDelegate::closeIntakeProgress()
{
    if (!m_intakeProgress)
        return;
    // Neither its Cancel nor its own timer may act once it is gone.
    QProgressDialog *dialog = m_intakeProgress;
    m_intakeProgress = nullptr;
    dialog->disconnect(m_intake);
    dialog->hide();
    dialog->deleteLater();
}

void AppDelegate::intakeFinished()
{
    m_intakeProgressDue = false;
    m_intakeQuestionOpen = false;
    closeIntakeProgress();
    // The model is the display copy: it already shows every record.
    checkHeaderBtnStatus();
    m_model->reloadData();
    applyRestoredChoices();
    openPendingFiles();
}

void AppDelegate::moveRows(const QList<int> &rows, int row)
{
    if (m_state.isConversionRunning)
        return;
    QList<int> dragged;
    for (int r : rows)
        if (r >= 0 && r < m_jobs.size() && !dragged.contains(r))
            dragged.append(r);
    std::sort(dragged.begin(), dragged.end());
    QVector<int> order;
    for (int i = 0; i < qMin(row, int(m_jobs.size())); ++i)
        if (!dragged.contains(i))
            order.append(i);
    order += QVector<int>(dragged.begin(), dragged.end());
    for (int i = qMax(row, 0); i < m_jobs.size(); ++i)
        if (!dragged.contains(i))
            order.append(i);
    m_jobs.reorder(order);
}

void AppDelegate::selectAll()
{
    const int s = m_window->ui()->btnSelectAll->isChecked() ? 1 : 0;
    m_jobs.modifyAll([s](int, JobRow &row) {
        row.check = s;
        row.record.check = s;
    });
}

void AppDelegate::checkHeaderBtnStatus()
{
    bool allTicked = !m_jobs.isEmpty();
    for (const JobRow &row : m_jobs.rows())
        if (row.check == 0)
            allTicked = false;
    m_window->ui()->btnSelectAll->setChecked(allTicked);
}

void AppDelegate::comboBoxSelectionDidChange(int k)
{
    if (k < 0 || k >= m_choices.comboBoxItems.size())
        return;
    const QString internal = m_choices.comboBoxItems.at(k);
    const QString display = m_choices.cmbItems.value(k);
    const auto apply = [&](JobRow &row) {
        row.record.profile = internal;
        row.record.cmb = display;
        row.cmb = display;
        row.record.profileForCol = display;
    };
    bool anyTicked = false;
    for (const JobRow &row : m_jobs.rows())
        anyTicked = anyTicked || row.check == 1;
    if (anyTicked) {
        for (int i = m_jobs.size() - 1; i >= 0; --i)
            if (m_jobs.at(i).check == 1)
                m_jobs.modify(i, apply);
        return;
    }
    const QModelIndex current = m_window->ui()->theTableNew->selectionModel()->currentIndex();
    if (current.isValid() && current.row() < m_jobs.size())
        m_jobs.modify(current.row(), apply);
}

void AppDelegate::rowSelected(int row)
{
    if (row < 0 || row >= m_jobs.size())
        return;
    QComboBox *combo = m_window->ui()->comboBox;
    const int at = combo->findData(m_jobs.at(row).record.profile);
    if (at >= 0)
        combo->setCurrentIndex(at);
}

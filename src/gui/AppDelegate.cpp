// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"

#include "ChoiceComboDelegate.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "PreferencesDialog.h"
#include "ProgressCellDelegate.h"
#include "Prompter.h"
#include "RowButtonDelegate.h"
#include "TableKeeper.h"
#include "WindowSettings.h"
#include "JobTableColumns.h"
#include "WindowRun.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcApp, "reelvane.app")

AppDelegate::AppDelegate(Prompter &prompter, QString documentsFolder, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_paths(std::move(documentsFolder))
{
    // The job list, the run lists, the profile lists (from the texts) and the
    // resolution lists exist from here on; see the member initialisers.
    chooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(m_window, QString(), start);
    };
    volumeQuery = [](const QString &path) { return VolumeInfo().query(path); };
}

AppDelegate::~AppDelegate()
{
    // The run's clean-up ends the encoders and deletes their partial outputs
    // while the job list, a member that ends before the run would, still exists.
    if (m_run)
        m_run->shutdown();
    delete m_window;
}

void AppDelegate::awakeFromNib()
{
    m_window = new MainWindow;
    Ui::MainWindow *ui = m_window->ui();
    m_model = new JobTableModel(m_jobs, m_choices, m_state, this);
    QTableView *table = ui->theTableNew;
    table->setModel(m_model);

    // The quality column shares one editor kind with the three quality choices;
    // the resolution column offers each row its own list.
    auto *combos = new ChoiceComboDelegate(table);
    table->setItemDelegateForColumn(JobTableModel::ColRes, combos);
    table->setItemDelegateForColumn(JobTableModel::ColCmb, combos);
    table->setItemDelegateForColumn(JobTableModel::ColProgress, new ProgressCellDelegate(table));
    table->setItemDelegateForColumn(JobTableModel::ColIm, new RowButtonDelegate(table));
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);

    // Drops from the file manager and row moves inside the table.
    table->setAcceptDrops(true);
    table->setDragEnabled(true);
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setDragDropOverwriteMode(false);
    table->setDropIndicatorShown(true);

    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(28);
    // Each column as wide as its texts in this language; File name takes the rest.
    auto *columns = new JobTableColumns(table);

    // Kept between runs: geometry, column widths (over the defaults), the tick.
    m_windowSettings = new WindowSettings(m_window, columns, ui->openFolderCheckBtn);

    // The user reads the qualities as the rows name them; each item keeps its
    // internal profile name as its data.
    for (int i = 0; i < m_choices.comboBoxItems.size(); ++i)
        ui->comboBox->addItem(m_choices.cmbItems.value(i, m_choices.comboBoxItems.at(i)), m_choices.comboBoxItems.at(i));
    ui->comboBox->setCurrentIndex(qMax(0, ui->comboBox->findData(DEFAULT_PROFILE))); // what a new row gets

    connect(ui->btnSelectFolder, &QPushButton::clicked, this, &AppDelegate::selectFolder);
    connect(ui->btnOpenFolder, &QPushButton::clicked, this, &AppDelegate::openFolder);
    connect(ui->btnPreferences, &QPushButton::clicked, this, &AppDelegate::showPreferences);
    connect(m_window, &MainWindow::preferencesRequested, this, &AppDelegate::showPreferences);
    m_window->mayClose = [this] { return confirmClose(); };
    connect(m_window, &MainWindow::closing, this, &AppDelegate::shutdown);
    // Before the engine's own handler of the button: the default folder exists when it looks.
    connect(ui->btnConvertFile, &QPushButton::clicked, this, &AppDelegate::makeDefaultOutputFolder);
    setUpIntake();
    setUpPriorOutputs();
    wireEngine();
    wireDesktop();
    // Convert with nothing to convert, Stop with nothing running: both do
    // nothing, so neither is offered. Every change of the rows or of the run
    // (its start and end reload the rows) ends in one of these model signals.
    connect(m_model, &QAbstractItemModel::modelReset, this, &AppDelegate::refreshRunButtons);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &AppDelegate::refreshRunButtons);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AppDelegate::refreshRunButtons);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &AppDelegate::refreshRunButtons);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &AppDelegate::refreshRunButtons);
    // The quality and size cells open their list with one click.
    connect(table, &QAbstractItemView::pressed, this, &AppDelegate::openChoiceList);
    refreshRunButtons();
}

void AppDelegate::refreshRunButtons()
{
    if (!m_window)
        return;
    Ui::MainWindow *ui = m_window->ui();
    ui->btnConvertFile->setEnabled(!m_state.isConversionRunning && !m_jobs.isEmpty());
    ui->btnStop->setEnabled(m_state.isConversionRunning);
}

void AppDelegate::makeDefaultOutputFolder()
{
    // A fresh account has no Documents folder yet: the default is made on its
    // first use. A chosen folder that is gone is never made again (it may be
    // the mount point of a disk that is not there).
    const QString folder = m_window->ui()->outputFolderPath->text();
    if (folder.isEmpty() || QFileInfo::exists(folder) || QDir::cleanPath(folder) != QDir::cleanPath(RememberedPaths::fallbackPath()))
        return;
    if (QDir().mkpath(folder))
        qCInfo(lcApp) << "made the default output folder" << folder;
    else
        qCInfo(lcApp) << "cannot make the default output folder" << folder;
}

void AppDelegate::openChoiceList(const QModelIndex &index)
{
    if (index.column() != JobTableModel::ColCmb && index.column() != JobTableModel::ColRes)
        return;
    if (!(m_model->flags(index) & Qt::ItemIsEditable) || QApplication::mouseButtons() != Qt::LeftButton)
        return;
    QTableView *table = m_window->ui()->theTableNew;
    if (!table->indexWidget(index))
        table->edit(index);
    if (auto *combo = qobject_cast<QComboBox *>(table->indexWidget(index)))
        QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
}

void AppDelegate::applicationDidFinishLaunching()
{
    Ui::MainWindow *ui = m_window->ui();
    // 1. The update check runs on its own; nothing here waits for it. Builds
    // whose updates come from a package manager never make it.
#if REELVANE_UPDATE_CHECK
    if (startUpdateCheck)
        startUpdateCheck();
#endif
    // 2-3. Remembered folders.
    _outputFolderPath = m_paths.readDefaultFilePath(DEFAULT_PATH_COMPONENT);
    _addFilePath = m_paths.readDefaultFilePath(ADD_FILE_COMPONENT);
    ui->outputFolderPath->setText(_outputFolderPath);
    // 4-6. Titles and labels.
    m_state.countstr = QStringLiteral("(%1)").arg(m_state.count);
    ui->btnStop->setText(getLocalString("IDS_BTN_STOP"));
    ui->btnConvertFile->setText(getLocalString("IDS_BTN_CONVERT"));
    ui->btnOpenFolder->setText(getLocalString("IDS_BTN_OPEN_FOLDER"));
    ui->btnSelectFolder->setText(getLocalString("IDS_BTN_SELECT_FOLDER"));
    ui->btnAddFile->setText(getLocalString("IDS_BTN_ADD_FILE"));
    ui->btnAddFolder->setText(getLocalString("IDS_BTN_ADD_FOLDER"));
    ui->btnRemoveFile->setText(getLocalString("IDS_BTN_REMOVE_FILE"));
    ui->btnPreferences->setText(getLocalString("IDS_BTN_PREFERENCES"));
    ui->outputFolderTxtFld->setText(getLocalString("IDS_TXTFLD_OUTPUTFOLDER"));
    ui->openFldrAftrFnsh->setText(getLocalString("IDS_TXTFLD_OPNFLDRAFTRFNSH"));
    ui->btnSelectAll->setToolTip(getLocalString("IDS_TXT_SELECT_ALL_TIP"));
    // 7. Title: product name, one space, version.
    m_window->setWindowTitle(QStringLiteral("%1 %2").arg(m_state.appName, QCoreApplication::applicationVersion()));
    // 8. Counter.
    m_state.fileListStr = getLocalString("IDS_TXT_FILELIST");
    m_state.fileCountStr = QStringLiteral("%1  %2").arg(m_state.fileListStr, m_state.countstr);
    ui->fileList->setText(m_state.fileCountStr);
    // 9. Headers 0 to 6; the row-button column keeps its (none). The tick's
    // header names what the tick is for (its tooltip says the rest).
    m_model->setHeaderData(JobTableModel::ColCheck, Qt::Horizontal, getLocalString("IDS_TXT_TICK_HEADER"), Qt::DisplayRole);
    static const char *const headerKeys[] = {"IDS_TXT_FILENAME", "IDS_TXT_DURATION", "IDS_TXT_AUDIO",
                                             "IDS_TXTFLD_RESOLUTION", "IDS_TXTFLD_QUALITY", "IDS_TXT_STATUS"};
    for (int column = 1; column <= 6; ++column)
        m_model->setHeaderData(column, Qt::Horizontal, getLocalString(headerKeys[column - 1]), Qt::DisplayRole);
}

PreferencesDialog *AppDelegate::preferences() const
{
    return m_preferences;
}

void AppDelegate::showPreferences()
{
    if (!m_preferences) {
        m_preferences = new PreferencesDialog(m_window);
        m_preferences->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_preferences->show();
    m_preferences->raise();
    m_preferences->activateWindow();
}

void AppDelegate::refreshFileCounter()
{
    m_state.refreshCounter(m_jobs.size());
    // Files handed over while the window is busy are not lost from sight.
    const QString waiting = m_pendingFiles.isEmpty()
        ? QString()
        : QStringLiteral("  ") + getLocalString("IDS_TXT_FILES_WAITING").arg(m_pendingFiles.size());
    if (m_window)
        m_window->ui()->fileList->setText(m_state.fileCountStr + waiting);
}

void AppDelegate::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The rows as the user left them, before the run tidies a stopped run.
    if (m_tableKeeper)
        m_tableKeeper->finish();
    emit shuttingDown(); // the run ends its encoders and deletes partial outputs
    rememberFolders();
    if (m_windowSettings)
        m_windowSettings->save();
}

void AppDelegate::closeWithoutQuestion()
{
    m_closeWithoutQuestion = true;
    if (m_window)
        m_window->close();
}

void AppDelegate::rememberFolders()
{
    m_paths.remeberFolderPath(_outputFolderPath, _addFilePath);
}

void AppDelegate::selectFolder()
{
    QString start = m_window->ui()->outputFolderPath->text();
    if (start.startsWith(QLatin1Char('~')))
        start = QDir::homePath() + start.mid(1);
    const QString chosen = chooseFolder(start);
    if (chosen.isEmpty())
        return; // cancelled
    const QFileInfo info(chosen);
    if (!info.exists() || !info.isDir())
        return;
    const VolumeQueryResult volume = volumeQuery(chosen);
    qCDebug(lcApp) << "volume of" << chosen << "removable" << volume.removable << "writable" << volume.writable
                   << "unmountable" << volume.unmountable << "description" << volume.description
                   << "type" << volume.type << "mount" << volume.mountPoint;
    if (volume.removable) {
        const qint64 code = m_prompter.popUpMesg(
            {QStringLiteral("%1\n%2").arg(getLocalString("IDS_TXT_SDCARD_CANNOT_BEUSED"),
                                          getLocalString("IDS_TXT_USE_ANOTHER_FOLDER")),
             getLocalString("IDS_BTN_POPUP_OK")});
        qCDebug(lcApp) << "removable folder refused" << code;
        return;
    }
    if (volume.type == QLatin1String("msdos")) {
        const qint64 code = m_prompter.popUpMesg({getLocalString("IDS_TXT_FAT32_UNSUPPORTED"),
                                                  getLocalString("IDS_BTN_POPUP_OK")});
        qCDebug(lcApp) << "FAT folder refused" << code;
        return;
    }
    m_window->ui()->outputFolderPath->setText(chosen);
    _outputFolderPath = chosen;
    m_state.outputFolder = chosen;
    rememberFolders();
    lookAgainForPriorOutputs(); // converted before means: into this folder
}

void AppDelegate::openFolder()
{
    const QString path = m_window->ui()->outputFolderPath->text();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    // Which folder, and how to choose another.
    m_prompter.popUpMesg({path.isEmpty() ? getLocalString("IDS_BTN_POPUP_OUTFLDRUNAVAILABLE")
                                         : getLocalString("IDS_TXT_OUTFOLDER_MISSING").arg(path),
                          getLocalString("IDS_BTN_POPUP_OK")});
}

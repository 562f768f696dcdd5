// The conversion engine's side of the controller: which control starts what,
// and what the window shows when the engine reports a change.
#include "AppDelegate.h"

#include "JobTableModel.h"
#include "MainWindow.h"
#include "engine/ConversionEngine.h"
#include "intake/IntakeBatch.h"
#include "output/MetadataSetting.h"
#include "ui_MainWindow.h"

#include <QDesktopServices>
#include <QUrl>

void AppDelegate::wireEngine()
{
    Ui::MainWindow *ui = m_window->ui();
    EngineHost host;
    host.outputFolderFieldText = [this] { return m_window ? m_window->ui()->outputFolderPath->text() : QString(); };
    host.outputFolderPath = [this] { return _outputFolderPath; };
    host.openFolderWhenFinished = [this] { return m_window && m_window->ui()->openFolderCheckBtn->isChecked(); };
    host.keepMetadata = [] { return MetadataSetting::keep(); };
    m_engine = new ConversionEngine(m_jobs, m_state, m_choices, m_prompter, host, this);

    // While files are being examined the rows are not settled yet: converting
    // or removing waits until the batch is over.
    const auto intakeIdle = [this] { return !m_intake || !m_intake->isRunning(); };
    connect(ui->btnConvertFile, &QPushButton::clicked, m_engine, [this, intakeIdle] {
        if (intakeIdle())
            m_engine->convert();
    });
    connect(ui->btnStop, &QPushButton::clicked, m_engine, &ConversionEngine::stop);
    connect(ui->btnRemoveFile, &QPushButton::clicked, m_engine, [this, intakeIdle] {
        if (intakeIdle())
            m_engine->remove();
    });
    // The picture in the last column is the row's button.
    connect(ui->theTableNew, &QAbstractItemView::clicked, m_engine, [this, intakeIdle](const QModelIndex &index) {
        if (index.column() == JobTableModel::ColIm && intakeIdle())
            m_engine->rowButtonClicked(index.row());
    });
    connect(this, &AppDelegate::shuttingDown, m_engine, &ConversionEngine::shutdown);

    connect(m_engine, &ConversionEngine::controlsEnabledChanged, this, [this](bool enabled) {
        Ui::MainWindow *u = m_window->ui();
        u->btnConvertFile->setEnabled(enabled);
        u->btnAddFile->setEnabled(enabled);
        u->btnSelectFolder->setEnabled(enabled);
        u->comboBox->setEnabled(enabled);
    });
    connect(m_engine, &ConversionEngine::removeButtonEnabledChanged, ui->btnRemoveFile, &QWidget::setEnabled);
    connect(m_engine, &ConversionEngine::selectAllOff, this, [this] { m_window->ui()->btnSelectAll->setChecked(false); });
    connect(m_engine, &ConversionEngine::openFolderCheckOff, this,
            [this] { m_window->ui()->openFolderCheckBtn->setChecked(false); });
    connect(m_engine, &ConversionEngine::openFolderRequested, this,
            [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    connect(m_engine, &ConversionEngine::counterChanged, this, &AppDelegate::refreshFileCounter);
    connect(m_engine, &ConversionEngine::rowsReloaded, m_model, &JobTableModel::reloadData);
}

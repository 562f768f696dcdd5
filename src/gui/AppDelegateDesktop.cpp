// SPDX-License-Identifier: GPL-3.0-or-later
// The run's feedback beyond its rows: the overall progress under the table and
// the desktop services (notification, sleep lock, launcher progress).
#include "AppDelegate.h"

#include "DesktopRunFeedback.h"
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <QLabel>

void AppDelegate::wireDesktop()
{
    Ui::MainWindow *ui = m_window->ui();
    // "File 2 of 5, about 3 min left", at the right of the file counter's row.
    auto *runProgress = new QLabel(m_window);
    runProgress->setObjectName(QStringLiteral("runProgress"));
    ui->listRow->addWidget(runProgress);
    m_desktop = new DesktopRunFeedback(*m_run, m_jobs, m_state, m_window, runProgress, this);
}

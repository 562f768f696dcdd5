// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddFilesDialog.h"

#include "AddFilesFilter.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

namespace AddFilesDialog {

QFileDialog *make(QWidget *parent, const QString &startFolder)
{
    auto *dialog = new QFileDialog(parent, QString(), startFolder, addFilesFilter());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setViewMode(QFileDialog::Detail);
    QSize size = kPreferred;
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableSize() * 0.9);
    dialog->resize(size);
    return dialog;
}

QStringList choose(QWidget *parent, const QString &startFolder)
{
    QFileDialog *dialog = make(parent, startFolder);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList files = accepted ? dialog->selectedFiles() : QStringList();
    delete dialog;
    return files;
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddFilesDialog.h"

#include "AddFilesFilter.h"

#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

namespace AddFilesDialog {

namespace {
// Qt's own dialog (it exists only where the desktop offers none) gets its
// widgets late: they are set up when it is first shown. The name column takes
// the width the others leave; size, type and date are as wide as what they
// show, and the places on the left as wide as their names.
class ColumnsThatFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = static_cast<QWidget *>(watched);
        if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            QHeaderView *header = list->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
        if (places && splitter && splitter->count() == 2) {
            const int wanted = qMin(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8, dialog->width() / 3);
            const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
            if (wanted > splitter->sizes().value(0))
                splitter->setSizes({wanted, total - wanted});
        }
        return false;
    }
};
}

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
    dialog->installEventFilter(new ColumnsThatFit(dialog));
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

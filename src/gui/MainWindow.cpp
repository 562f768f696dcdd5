// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>

// Sets up the main window with its two keyboard actions and controls how it closes. Quit goes
// through close(), so the key and the close button both end in closeEvent(), where mayClose can
// refuse.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_ui(new Ui::MainWindow)
{
    m_ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/reelvane.png")));
    auto *quit = new QAction(this);
    // Ctrl+Q on every desktop (some platform themes bind no standard Quit key).
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        keys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcuts(keys);
    // Works from the application's other windows too, unlike the Preferences key, which keeps the
    // default window context.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    // The action sits in no menu here; its shortcut works only once it belongs to a widget.
    addAction(quit);

    auto *preferences = new QAction(this);
    QList<QKeySequence> preferenceKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
    if (!preferenceKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Comma)))
        preferenceKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setShortcuts(preferenceKeys);
    connect(preferences, &QAction::triggered, this, &MainWindow::preferencesRequested);
    addAction(preferences);
}

MainWindow::~MainWindow()
{
    delete m_ui;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // With no mayClose set, the window closes unasked.
    if (mayClose && !mayClose()) {
        event->ignore();
        return;
    }
    emit closing();
    event->accept();
}

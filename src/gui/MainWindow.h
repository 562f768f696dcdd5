// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <functional>

namespace Ui { class MainWindow; }

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
    Ui::MainWindow *ui() const { return m_ui; }

    // Asked before the window closes (close button, Ctrl+Q); false keeps it open.
    std::function<bool()> mayClose;

signals:
    // The user closes the window (close button, Ctrl+Q): the application ends after it.
    void closing();
    // Ctrl+, (and the desktop's own Preferences key): open the Preferences dialog.
    void preferencesRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::MainWindow *m_ui;
};

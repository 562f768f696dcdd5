// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window over its controller, answered by a scripted prompter; rows
// are added as the intake adds them, and the controls are used as a user
// would (a click on the button, on the row's own button). By default it
// writes into a temporary output folder of its own.

#include "AppDelegate.h"
#include "EngineHarness.h"
#include "JobTableModel.h"
#include "ProfileChoices.h"
#include "ScriptedPrompter.h"
#include "WindowRun.h"
#include "MainWindow.h"

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace Ui {
class MainWindow;
}

namespace TestSupport {

struct WindowHarness {
    enum class OutputFolder {
        Scratch,    // a temporary folder, chosen as the user would type it
        AsStarted,  // whatever the window starts with (remembered, or Documents)
    };
    // beforeShow: set-up between building the window and showing it (a volume query, say).
    explicit WindowHarness(const QString &documents, OutputFolder folder = OutputFolder::Scratch,
                           const std::function<void(AppDelegate &)> &beforeShow = {});

    Ui::MainWindow *ui() { return app.window()->ui(); } // its controls: include "ui_MainWindow.h"
    QTableView *table();
    JobList &jobs() { return app.fileInfoArr(); }
    const JobList &jobs() const { return const_cast<AppDelegate &>(app).fileInfoArr(); }

    // A row as the intake makes it, numbered as the intake numbers them, in the
    // output folder ("/out" when the window has none of the harness's own).
    JobRow makeRow(const QString &source, const QString &duration = QStringLiteral("00:00:02.00"),
                   const QString &audio = QStringLiteral("AAC"), const QString &resolution = QStringLiteral("640x480"),
                   int profileIndex = 1, qint32 resolutionId = 5);
    // Appends the row and updates what the intake updates: the counter, Remove.
    qint32 append(const JobRow &row);
    // A row with the given fields (for the fake encoder).
    qint32 addRow(const QString &source, const QString &duration = QStringLiteral("00:00:02.00"),
                  const QString &resolution = QStringLiteral("640x480"));
    // A row for a real clip, probed with the real encoder; it keeps its own frame size.
    qint32 addClip(const QString &source);

    QString status(qint32 id) const;       // the row's status code; empty once the row is gone
    int converting() const;                // rows converting now
    QString barLabel(qint32 id) const;     // the text on the row's progress bar
    QLabel *runProgress() const { return app.window()->findChild<QLabel *>(QStringLiteral("runProgress")); }
    // The fake encoders converting into this window's output folder, by process id.
    QList<qint64> encoders() const;
    QStringList files() const;             // the output folder's files, sorted
    bool runOver() { return !app.state().isConversionRunning && !app.windowRun()->isRunning(); }

    // A click on the button of that name, as the mouse gives it.
    void click(const char *button);
    void convert();
    // A click on the row's own button (remove, pause, resume).
    void clickRowButton(qint32 id);
    // Waits (processing events) until a run end not yet waited for has come.
    bool waitForRunEnd(int ms = 60000) { return QTest::qWaitFor([&] { return runEnded->count() > 0; }, ms); }

    ScriptedPrompter prompter;
    AppDelegate app;
    QTemporaryDir outDir;
    QString out; // the harness's output folder; empty with OutputFolder::AsStarted
    std::unique_ptr<QSignalSpy> runEnded;
};

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application controller: owns the job state and the window, and routes
// every control to the subsystem that handles it.

#include "JobList.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "table/SavedTable.h"
#include "output/RememberedPaths.h"
#include "platform/VolumeInfo.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class WindowRun;
class DesktopRunFeedback;
class MainWindow;
class JobTableModel;
class Prompter;
class CopyWatch;
class IntakeBatch;
class PriorOutputLookout;
class PreferencesDialog;
class QProgressDialog;
class TableKeeper;
class WindowSettings;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Stage 1: the empty lists, the profile lists and the resolution lists.
    // prompter answers every message box; documentsFolder empty = the user's.
    explicit AppDelegate(Prompter &prompter, QString documentsFolder = QString(), QObject *parent = nullptr);
    ~AppDelegate() override;

    // Stage 2: the window exists and its controls are connected.
    void awakeFromNib();
    // Stage 3: launching has finished.
    void applicationDidFinishLaunching();

    // Orderly end (window closed, Ctrl+Q, SIGTERM/SIGINT/SIGHUP): runs once.
    void shutdown();
    // Logout and signals: the window closes without the question a user's close asks.
    void closeWithoutQuestion();

    // The remove button (ticked rows) and the Delete key (selected rows): both
    // ask first when the converting or a paused row is among them.
    void removeTicked();
    void removeSelected();

    // Opens the Preferences dialog (the window's button, Ctrl+,); one at a time.
    void showPreferences();
    PreferencesDialog *preferences() const;

    // Output folder.
    void selectFolder();
    void openFolder();

    // Intake: the add-file button, drops, files named on the command line.
    void addData();
    // The add-folder button: a folder or card, walked for its movies.
    void addFolder();
    void addDroppedFiles(const QStringList &paths);
    // "Convert Again" on the selected rows that were converted before: the
    // next Convert takes them too.
    void convertAgain();
    // Drop of rows dragged inside the table: moves them before `row`.
    void moveRows(const QList<int> &rows, int row);
    // Select all, and the select-all box following the rows' check boxes.
    void selectAll();
    void checkHeaderBtnStatus();
    // The window's profile combo box: applies item k to ticked rows or the selected row.
    void comboBoxSelectionDidChange(int k);
    // Shows the selected row's profile in the combo box.
    void rowSelected(int row);
    IntakeBatch *intake() const { return m_intake; }
    CopyWatch *copyWatch() const { return m_copyWatch; }
    // Looks, off this thread, whether each added clip was converted before (AppDelegatePriorOutputs.cpp).
    PriorOutputLookout *priorOutputs() const { return m_priorOutputs; }
    // Replaceable in tests: the add-files dialog (start folder -> chosen files).
    std::function<QStringList(const QString &)> chooseFiles;
    // Replaceable in tests: the add-folder dialog (start folder -> chosen folder or empty).
    std::function<QString(const QString &)> chooseSourceFolder;

    MainWindow *window() const { return m_window; }
    JobTableModel *tableModel() const { return m_model; }
    JobList &fileInfoArr() { return m_jobs; }
    RunState &state() { return m_state; }
    const ProfileChoices &choices() const { return m_choices; }
    Prompter &prompter() { return m_prompter; }
    // The conversion run (convert, stop, remove, the row button); exists from stage 2 on.
    WindowRun *windowRun() const { return m_run; }
    // Time left, overall progress and the desktop services of a run; exists from stage 2 on.
    DesktopRunFeedback *desktopFeedback() const { return m_desktop; }

    QString _outputFolderPath;
    QString _addFilePath;

    // Replaceable in tests: the folder dialog (start folder -> chosen path or
    // empty), the volume query, and the update check started at launch.
    std::function<QString(const QString &)> chooseFolder;
    std::function<VolumeQueryResult(const QString &)> volumeQuery;
    std::function<void()> startUpdateCheck;

    // Shows the counter for the current row count.
    void refreshFileCounter();

    // The waiting rows are kept in file from now on (AppDelegateTable.cpp).
    // Off unless called: a window without it forgets its table.
    void keepTable(const QString &file);
    TableKeeper *tableKeeper() const { return m_tableKeeper; }
    // At start: offers the rows kept from last time, then opens alsoOpen
    // (the command line's files) as a drop would.
    void offerSavedTable(const QStringList &alsoOpen);
    // Files from outside (another start of the program): added as a drop would
    // as soon as no batch is being examined and no run is going.
    void openFiles(const QStringList &paths);

signals:
    void shuttingDown();

private:
    // Connects the conversion engine to the window (AppDelegateEngine.cpp).
    void wireEngine();
    // A close by the user during a run asks Stop's question; true lets the window close.
    bool confirmClose();
    // True when none of these rows is converting or paused, or the user agreed.
    bool confirmRemoval(const QList<qint32> &ids);
    // Writes both remembered folders now, so that no way of ending loses them.
    void rememberFolders();
    // The run's feedback beyond the rows (AppDelegateDesktop.cpp).
    void wireDesktop();
    // Convert only with rows and no run; Stop only during a run.
    void refreshRunButtons();
    // The default output folder (~/Documents) is made when Convert first needs it.
    void makeDefaultOutputFolder();
    // A press on a quality or size cell opens its list at once.
    void openChoiceList(const QModelIndex &index);

    Prompter &m_prompter;
    RememberedPaths m_paths;
    JobList m_jobs;
    RunState m_state;
    ProfileChoices m_choices;
    QPointer<MainWindow> m_window;
    JobTableModel *m_model = nullptr;
    bool m_shutDown = false;
    bool m_closeWithoutQuestion = false;
    bool m_closeQuestionOpen = false;
    WindowSettings *m_windowSettings = nullptr;

    void setUpIntake();
    void intakeFinished();
    void showIntakeProgress();
    void closeIntakeProgress();
    IntakeBatch *m_intake = nullptr;
    CopyWatch *m_copyWatch = nullptr; // rows of files still being copied in
    QPointer<QProgressDialog> m_intakeProgress;
    QElapsedTimer m_intakeProgressShown; // when the dialog last showed the batch's progress
    QPointer<PreferencesDialog> m_preferences;
    int m_intakeCurrent = 0, m_intakeTotal = 0;
    bool m_intakeQuestionOpen = false; // a question of the batch is on screen
    bool m_intakeProgressDue = false;  // the progress dialog waits for it to be answered
    WindowRun *m_run = nullptr;
    DesktopRunFeedback *m_desktop = nullptr;

    // Rows converted before, known as they are added and again when the output folder changes.
    void setUpPriorOutputs();
    void lookForPriorOutput(qint32 id, const QString &source);
    void markConvertedBefore(qint32 id, const QString &source, const QString &output);
    void lookAgainForPriorOutputs();
    void priorOutputsBeforeRun();
    PriorOutputLookout *m_priorOutputs = nullptr;
    QString m_priorOutputsFolder; // the output folder the looks asked are for

    // The kept table and the files that wait for the window to be free.
    void applyRestoredChoices();
    // One notice: the kept table was no regular file of ours, and was set aside (or left).
    void tellSavedTableRefused(const SavedTable::Reading &reading);
    void openPendingFiles();
    TableKeeper *m_tableKeeper = nullptr;
    QList<SavedRow> m_restoring; // rows being restored, until their batch ends
    QStringList m_pendingFiles;
    bool m_offerOpen = false;
};

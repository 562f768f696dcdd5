#pragma once
// The application controller: owns the job state and the window, and routes
// every control to the subsystem that handles it.

#include "JobList.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "output/RememberedPaths.h"
#include "platform/VolumeInfo.h"

#include <QObject>
#include <QPointer>
#include <functional>

class ConversionEngine;
class MainWindow;
class JobTableModel;
class Prompter;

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

    // Output folder.
    void selectFolder();
    void openFolder();

    MainWindow *window() const { return m_window; }
    JobTableModel *tableModel() const { return m_model; }
    JobList &fileInfoArr() { return m_jobs; }
    RunState &state() { return m_state; }
    const ProfileChoices &choices() const { return m_choices; }
    Prompter &prompter() { return m_prompter; }
    // The conversion engine (convert, stop, remove, the row button); exists from stage 2 on.
    ConversionEngine *engine() const { return m_engine; }

    QString _outputFolderPath;
    QString _addFilePath;

    // Replaceable in tests: the folder dialog (start folder -> chosen path or
    // empty), the volume query, and the update check started at launch.
    std::function<QString(const QString &)> chooseFolder;
    VolumeInfo volumeInfo;
    std::function<void()> startUpdateCheck;

    // Shows the counter for the current row count.
    void refreshFileCounter();

signals:
    void shuttingDown();

private:
    // Connects the conversion engine to the window (AppDelegateEngine.cpp).
    void wireEngine();

    Prompter &m_prompter;
    RememberedPaths m_paths;
    JobList m_jobs;
    RunState m_state;
    ProfileChoices m_choices;
    QPointer<MainWindow> m_window;
    JobTableModel *m_model = nullptr;
    bool m_shutDown = false;
    ConversionEngine *m_engine = nullptr;
};

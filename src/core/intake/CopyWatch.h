// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's rows of files still being copied in. Such a row shows the file
// with "Still being copied", is never converted, and is looked at once a
// second; when the file has not changed for kSettledLooks looks and no process
// holds it open for writing, the row goes and the file is handed back to be
// examined as a new one (settled). A row the user removes is forgotten.

#include "intake/CopyInProgress.h"

#include <QList>
#include <QObject>
#include <QTimer>

class JobList;
class ProfileChoices;
struct RunState;

class CopyWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettledLooks = 2;

    CopyWatch(JobList &jobs, RunState &state, const ProfileChoices &choices, QObject *parent = nullptr);

    // Adds the waiting row for path (absolute) and watches it.
    void watch(const QString &path);
    bool isWatching() const { return !m_files.isEmpty(); }
    // Looks once at every watched file now (the timer does this once a second).
    void lookAgain();

    // Replaceable in tests: where open files are looked for.
    QString procRoot = QStringLiteral("/proc");

signals:
    void settled(const QStringList &paths);
    void rowsChanged();

private:
    struct Watched {
        qint32 id = 0;
        QString path;
        CopyInProgress::Look last;
        int quietLooks = 0;
    };

    JobList &m_jobs;
    RunState &m_state;
    const ProfileChoices &m_choices;
    QList<Watched> m_files;
    QTimer m_timer;
};

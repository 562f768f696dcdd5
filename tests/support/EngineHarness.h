// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An engine over its own job list and run state, answered by a scripted
// prompter, writing into a temporary output folder; and job rows built the
// way the intake builds them, without the intake.

#include "JobList.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "ScriptedPrompter.h"
#include "engine/ConversionEngine.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace TestSupport {

// What `ffmpeg -i` says about a file.
struct ClipInfo {
    QString duration;     // "00:00:02.00", or "None"
    QString audio;        // "AAC" when the audio is AAC, else "None" (as the intake records it)
    QString audioCodec;   // the codec word as printed, e.g. "aac", "pcm_s16le", empty without audio
    QString videoCodec;   // "h264", "hevc", ...
    int width = 0, height = 0;
    QString raw;
};
ClipInfo probe(const QString &path);

// A row as the intake makes it: id, name, paths, audio "AAC" or "None", video "HEVC",
// duration as `ffmpeg -i` prints it, profile by index (0 Pro, 1 HQ, 2 Normal), resolution.
JobRow makeJobRow(const ProfileChoices &choices, qint32 id, const QString &sourcePath, const QString &outputFolder,
                  const QString &duration, const QString &audio, const QString &resolution, int profileIndex,
                  qint32 resolutionId = 5);

// The fake encoder program built next to the tests.
QString fakeEncoderPath();
// Uses the real encoder (the resources link next to the test binaries) or the fake one with a script.
void useRealEncoder();
void useFakeEncoder(const QString &scriptPath, const QString &scriptDir = QString(), const QString &logPath = QString());

// Writes text into a file (a fake encoder script); returns the path.
QString writeFile(const QString &path, const QString &text);

// The state of a process from /proc: 'R', 'S', 'T' (stopped), 'Z', or 0 when gone.
char processState(qint64 pid);

// Source files for the fake encoder (only their names and existence matter) and its scripts.
struct FakeFiles {
    QTemporaryDir dir;
    QString source(const QString &name);
    QString script(const QString &name, const QString &text);
    // A new folder for scripts chosen by the input file's name ("<name>.script").
    QString scriptDir(const QString &name);
};

struct EngineHarness;
// Waits, processing events, until the row of id shows its bar ("Converting"), has the status, or the process is gone.
bool waitConverting(EngineHarness &h, qint32 id, int ms = 30000);
bool waitStatus(EngineHarness &h, qint32 id, const QString &status, int ms = 30000);
bool waitGone(qint64 pid, int ms = 10000);
// How many questions were asked whose message starts with that line.
int countAsked(const ScriptedPrompter &p, const QString &firstLine);
// The end-of-run summary's message for these counts.
QString summaryMessage(int converted, int skipped, int failed);
// The summary of a run that ended before all its files were done.
QString stoppedMessage(int converted, int failed, int notConverted);

struct EngineHarness {
    EngineHarness();
    ~EngineHarness();

    // A row as the intake makes it: probed with the real encoder (duration, audio),
    // resolution list and default resolution for the clip's frame size, colour tags.
    // profileIndex: 0 Pro, 1 HQ (the default of a new row), 2 Normal.
    JobRow &addClip(const QString &sourcePath, int profileIndex = 1, const QString &resolution = QString());
    // A row exactly as the intake makes it from the real encoder's look at the
    // file: every field the probe fills, the tracks among them.
    JobRow &addExaminedClip(const QString &sourcePath);
    // A row with the given fields, for sources the fake encoder "converts".
    JobRow &addRow(const QString &sourcePath, const QString &duration, const QString &audio = QStringLiteral("AAC"),
                   const QString &resolution = QStringLiteral("640x480"), int profileIndex = 1);

    int rowOf(qint32 id) const { return jobs.indexOfId(id); }
    const FileInfo &record(int row) const { return jobs.at(row).record; }
    QString status(int row) const { return jobs.at(row).record.status; }
    QStringList outputFiles() const; // names in the output folder, sorted

    // Waits (processing events) until a run end not yet waited for has come, up to ms.
    bool waitForRunEnd(int ms = 60000);

    QTemporaryDir out;
    QString outDir;
    JobList jobs;
    RunState state;
    std::unique_ptr<ProfileChoices> choices;
    ScriptedPrompter prompter;
    std::unique_ptr<ConversionEngine> engine;
    bool openFolderTicked = false;
    bool keepMetadata = true;
    QStringList openedFolders;
    int controlsLocked = 0, controlsUnlocked = 0;
    std::unique_ptr<QSignalSpy> runEnded;
    int runEndsSeen = 0;
};

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One batch of files taken into the job list (file dialog, drop, command line):
// per file a new id, the slow-card question for removable volumes, a probe,
// and the row kept only for HEVC video. Runs on the event loop: probes are
// asynchronous, so the window repaints while a card is read.
//
// Several files are examined at once (ParallelProbes); their answers are
// applied one file after another in the given order, so ids, rows, questions,
// notices and signals come exactly as if each file were examined alone. A file
// on a removable volume is not read before its slow-card question is answered.
//
// Whatever ends a batch (all files done, Cancel on the slow-card question or on
// the progress dialog, the encoder missing) goes through endBatch(), which
// takes out the row being examined and refreshes the counter.

#include "intake/CopyInProgress.h"
#include "intake/ParallelProbes.h"
#include "platform/VolumeInfo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <functional>

class CopyWatch;
class JobList;
class MediaProbe;
class ProfileChoices;
class Prompter;
struct RunState;

class IntakeBatch : public QObject {
    Q_OBJECT
public:
    IntakeBatch(JobList &jobs, RunState &state, Prompter &prompter, const ProfileChoices &choices,
                QObject *parent = nullptr);
    ~IntakeBatch() override;

    // Replaceable in tests.
    std::function<VolumeQueryResult(const QString &folder)> volumeQuery;
    std::function<QString()> encoderPath;

    // A drop keeps the reused slow-card answer; an add-files batch clears it.
    enum class Kind { AddFiles, Drop };
    // Returns false (and does nothing) while another batch runs.
    bool start(const QStringList &paths, Kind kind);
    bool isRunning() const { return m_running; }
    // Ends the batch at the file being examined; files already added stay.
    void cancel();

    // Files that could not be read at all (not a regular file, no answer in
    // time) are named in one notice at the end of the batch. The command line
    // reports them per file instead (fileUnreadable) and turns this off.
    bool listUnreadable = true;

    // Where files still being copied in wait for the copy to settle (the
    // window's). Without one, such a file is refused as still being written.
    CopyWatch *copyWatch = nullptr;

signals:
    void progress(int current, int total);   // examining file `current` (1-based) of `total`
    void rowsChanged();                      // a row's record was filled in (views hear JobList's own row signals)
    void counterChanged();                   // the row count changed
    void finished();                         // batch over: rebuild the display, refresh select-all
    // A question of the batch is about to be shown / has been answered: nothing
    // may cover it meanwhile.
    void questionOpening();
    void questionClosed();
    // path was refused without being judged, for reason (a localized text).
    // Emitted before its row, if it had one, is taken out.
    void fileUnreadable(const QString &path, const QString &reason);
    // The row of id was judged and stays in the list (an HEVC movie at path).
    void rowKept(qint32 id, const QString &path);

private:
    // What is known about one file of the batch before its turn.
    struct Planned {
        QString path;          // absolute
        bool checked = false;  // problem is known
        QString problem;       // why it cannot be read at all, or empty
        bool beingWritten = false; // still being copied in: not probed now
        bool needsLook = false;    // changed a moment ago: looked at again before its probe
        CopyInProgress::Look look;
        bool looked = false;   // removable is known
        bool removable = false;
        bool cleared = false;  // its slow-card question, if any, was answered to go on
    };

    void checkFile(Planned &file);
    void nextFile();
    // The file whose turn it is, once it is known not to be still coming in.
    void examineHead(int index);
    void addOneFile(int index);
    void fillAhead();
    bool answerReusable() const;
    void delivered(const ParallelProbes::Outcome &outcome);
    void collected(const QString &text);
    void streamBlock(const QString &text);
    void judge();
    void encoderMissing(const QString &program, const QString &reason);
    void probeTimedOut();
    // The file being examined is named with its reason and left out; the batch goes on.
    void dropAsUnreadable(const QString &reason);
    void unreadable(const QString &path, const QString &reason);
    void refuseCurrent();
    void dropCurrentRow();
    void endBatch();
    void notice(const QString &message);
    // The head line, then up to ten names and "and N more".
    static QString namedList(const QString &head, const QStringList &names);
    int currentRow() const;

    JobList &m_jobs;
    RunState &m_state;
    Prompter &m_prompter;
    const ProfileChoices &m_choices;

    QStringList m_paths;
    int m_next = 0;
    bool m_running = false;
    QStringList m_refused;    // names of the files that are not HEVC, for the notice at the end
    bool m_encoderMessageShown = false;
    QStringList m_unreadable; // "name: reason", for the notice at the end
    // The file being examined.
    qint32 m_currentId = 0;
    bool m_currentRemovable = false;
    QString m_notedVideo;
    QPointer<MediaProbe> m_probe; // the second, streaming look at a card file

    // Probes ahead of the file whose turn it is.
    ParallelProbes m_probes;
    QVector<Planned> m_planned;
    int m_head = -1;        // index of the file whose turn it is
    int m_nextToPlan = 0;   // first file not yet considered for a probe ahead
    bool m_filling = false;
    quint64 m_batch = 0;    // deliveries of an ended batch are dropped
};

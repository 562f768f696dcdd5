// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// reelvane-cli convert: the files taken in by the window's intake, converted
// by the window's engine (one or more files at once, see TerminalRun) into
// the output folder, with one result line per file and a summary (or, with
// json, one JSON object per event). A file is converted as soon as it has been
// examined, while the files after it are examined. A signal ends the run the
// orderly way: every encoder ends and its partial output is deleted.

#include "JobList.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "run/Conversion.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "engine/DamagedSources.h"

class TerminalRun;
class IntakeBatch;
class SlotPrompter;
class TerminalPrompter;
struct VolumeQueryResult;

class ConvertCommand : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString outputFolder;           // absolute, checked
        std::optional<int> profileIndex; // into comboBoxItems; none: the window's default
        QString resolution;             // empty: each file's default
        bool keepMetadata = true;       // metadata and file time of the source kept
        bool json = false;              // events as JSON lines instead of text lines
        int jobs = 1;                   // files converted at once; 0: chosen by the machine
        bool again = false;             // convert sources that have a checked output already
        QString layout = QStringLiteral("flat"); // where outputs go below the folder (CardNames)
        std::optional<DamagedSources> damagedSources; // none: ask
    };

    // The counts of the JSON summary, the run's last line. code and reason say
    // why a run ended before any file was examined; both null otherwise.
    struct Summary {
        int files = 0, converted = 0, skipped = 0, failed = 0, refused = 0, notStarted = 0, interrupted = 0;
        int alreadyConverted = 0; // sources with a checked output already
        int salvaged = 0; // converted as far as a damaged source decoded
        int signal = 0; // the signal that ended the run, 0: none
        int exitStatus = 0;
        QString code;
        QString reason;
    };
    static QJsonObject summaryObject(const Summary &summary);

    ConvertCommand(QStringList files, Settings settings, TerminalPrompter &prompter, QObject *parent = nullptr);
    ~ConvertCommand() override;

    std::function<VolumeQueryResult(const QString &)> volumeQuery;

    void start();
    void interrupt(int signalNumber);

signals:
    // 0: every file converted; 1: not; 128 + the signal's number after a signal.
    void finished(int exitStatus);

private:
    enum class Outcome { Pending, Refused, Converted, Skipped, Failed, Interrupted, NotConverted, AlreadyConverted, Salvaged };
    struct File {
        QString path;
        qint32 id = 0;
        Outcome outcome = Outcome::Pending;
        QString detail;     // the text after the file's name on its result line
        QString reason;     // why it was refused, as the probe tells it
        QString code;       // the stable code of a refusal or failure
        QString output;     // the converted file
        QString leftOut;    // "left out: ..." of the tracks its output cannot hold; empty: none
        bool printed = false;
        bool handedOver = false; // given to the slots to convert
        bool knownConverted = false; // this machine's index knows a checked output: not examined again
        int number = 0;  // 1-based among the accepted files
    };
    // A result of the slots that came before the intake's own lines were printed.
    struct HeldResult {
        int fileIndex = 0;
        ConversionResult result;
    };
    static Outcome outcomeOf(ConversionOutcome outcome);

    struct HeldProgress {
        int fileIndex = 0;
        qint64 percent = 0;
        double position = 0, total = 0;
    };

    void startSlots();
    // The file has been judged by the intake: an accepted one goes to the slots.
    void admit(int fileIndex);
    // Numbers, in the order given, the files known converted before fileIndex (-1: all).
    void numberKnownBefore(int fileIndex);
    // A checked output of the source under the output folder that this machine's
    // index knows, unchanged since; empty when none.
    QString knownOutput(const QString &sourcePath) const;
    void intakeFinished();
    void applyChosenProfile(JobRow &row) const;
    void settleFromSlot(const HeldResult &result);
    void reportProgress(const HeldProgress &progress);
    void finish();

    void settle(File &f, Outcome outcome, const QString &detail, const QString &code = QString());
    void refuse(File &f, const QString &reason, const QString &code = QString());
    void reportIntake(const File &f);
    // A line for standard output; held while a question is on the terminal.
    void print(const QString &line);
    void flushOutbox();
    QString counter(const File &f) const;
    QString label(const File &f) const;
    QJsonObject fileObject(const char *event, const File &f) const;

    Settings m_settings;
    TerminalPrompter &m_prompter;
    JobList m_jobs;
    RunState m_state;
    ProfileChoices m_choices;
    IntakeBatch *m_intake = nullptr;
    TerminalRun *m_slots = nullptr;
    std::unique_ptr<SlotPrompter> m_intakePrompter;

    QList<File> m_files;
    QList<int> m_intakeIndex;   // file index of each path handed to the intake
    int m_examining = -1;       // file index the intake is looking at
    int m_accepted = 0;
    bool m_runStarted = false;  // a file was handed to the slots
    bool m_intakeDone = false;
    bool m_slotsDone = false;
    bool m_finished = false;
    bool m_flushPending = false;
    QStringList m_outbox;       // lines not printed yet
    QList<HeldResult> m_heldResults;
    QMap<int, HeldResult> m_orderedResults; // results waiting for the files before them
    int m_nextResult = 0;                   // the first file whose result is not told yet
    QMap<int, HeldProgress> m_heldProgress; // the latest of each file, by file index
    bool m_encoderMissing = false;
    int m_signal = 0;
    QString m_endReason;        // why files not reached were not converted
    QString m_endCode;
};

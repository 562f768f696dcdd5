#pragma once
// reelvane-cli convert: the files taken in by the window's intake, converted
// one after another by the window's engine into the output folder, with one
// result line per file and a summary (or, with json, one JSON object per event).
// A signal ends the run the orderly way: the encoder ends and its partial
// output is deleted.

#include "JobList.h"
#include "ProfileChoices.h"
#include "RunState.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ConversionEngine;
class ConversionSlots;
class IntakeBatch;
class ProgressLine;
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
    };

    ConvertCommand(QStringList files, Settings settings, TerminalPrompter &prompter, QObject *parent = nullptr);
    ~ConvertCommand() override;

    std::function<VolumeQueryResult(const QString &)> volumeQuery;

    void start();
    void interrupt(int signalNumber);

signals:
    // 0: every file converted; 1: not; 128 + the signal's number after a signal.
    void finished(int exitStatus);

private:
    enum class Outcome { Pending, Refused, Converted, Skipped, Failed, Interrupted, NotConverted };
    struct File {
        QString path;
        qint32 id = 0;
        Outcome outcome = Outcome::Pending;
        QString detail;     // the text after the file's name on its result line
        QString reason;     // why it was refused, as the probe tells it
        QString code;       // the stable code of a refusal or failure
        QString output;     // the converted file
        bool started = false;
        bool printed = false;
        int number = 0;  // 1-based among the accepted files
    };

    void intakeFinished();
    void startRun();
    void applyChosenProfile();
    void startSlots(); // several files at once
    void rowChanged(int row);
    void rowLeaving(int row);
    void questionAnswered(int question, qint64 code, const QString &message);
    void runEnded();
    void finish();
    // The "failed: ..." text of a job: the engine's reason for it, else the fallback.
    QString failedText(qint32 id, const char *fallbackKey) const;
    // The stable JSON code of the job's failure, from the engine's record of it.
    QString failedCode(qint32 id, const QString &fallback) const;

    File *fileOfId(qint32 id);
    File *headFile();
    void settle(File &f, Outcome outcome, const QString &detail, const QString &code = QString());
    void refuse(File &f, const QString &reason, const QString &code = QString());
    void reportIntake(const File &f);
    void reportProgress(const File &f, qint64 percent, double position, double total);
    QString counter(const File &f) const;
    QString label(const File &f) const;
    QJsonObject fileObject(const char *event, const File &f) const;

    Settings m_settings;
    TerminalPrompter &m_prompter;
    JobList m_jobs;
    RunState m_state;
    ProfileChoices m_choices;
    IntakeBatch *m_intake = nullptr;
    ConversionEngine *m_engine = nullptr;
    ConversionSlots *m_slots = nullptr;
    std::unique_ptr<ProgressLine> m_progress;

    QList<File> m_files;
    QList<int> m_intakeIndex;   // file index of each path handed to the intake
    int m_examining = -1;       // file index the intake is looking at
    int m_accepted = 0;
    bool m_runStarted = false;
    bool m_finished = false;
    bool m_encoderMissing = false;
    int m_signal = 0;
    QString m_endReason;        // why files not reached were not converted
    QString m_endCode;
    QElapsedTimer m_sinceProgressEvent;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionSlot.h"

#include "FailureWording.h"
#include "LocalizedStrings.h"
#include "engine/ConversionEngine.h"
#include "engine/JobFailure.h"
#include "engine/SecondsRule.h"
#include "platform/ShutdownSignals.h"

#include <QFileInfo>
#include <QTimer>

ConversionSlot::ConversionSlot(int number, Setup setup, SharedPrompter &shared)
    : m_number(number), m_setup(std::move(setup)), m_shared(shared),
      m_prompter(shared, [this](PromptKind q, qint64 code) { answered(q, code); }),
      m_jobs(new JobList(this))
{
    connect(m_jobs, &JobList::rowChanged, this, &ConversionSlot::rowChanged);
}

ConversionSlot::~ConversionSlot()
{
    delete m_engine;
}

QString ConversionSlot::failedText(const char *fallbackKey) const
{
    return FailureWording::text(m_engine ? m_engine->failureOf(m_id) : std::nullopt, fallbackKey);
}

QString ConversionSlot::failedCode(const QString &fallback) const
{
    return FailureWording::code(m_engine ? m_engine->failureOf(m_id) : std::nullopt, fallback);
}

void ConversionSlot::endEngine()
{
    delete m_engine; // its destructor ends the encoder and deletes the partial output
    m_engine = nullptr;
}

void ConversionSlot::stopEngine()
{
    // Only stopped, not freed: this may run inside one of the engine's own
    // questions (a nested event loop), whose steps go on after it.
    if (m_engine)
        m_engine->shutdown(); // waits for the encoder; its partial output is deleted
}

void ConversionSlot::convert(int fileIndex, const JobRow &row)
{
    if (m_closing)
        return;
    endEngine();
    m_jobs->clear();
    m_state = RunState{};
    m_state.fileListStr = getLocalString("IDS_TXT_FILELIST");
    m_state.outputFolder = m_setup.outputFolder;
    m_state.itemId = row.record.id;
    m_file = fileIndex;
    m_id = row.record.id;
    m_started = false;
    m_paused = false;
    m_settled = false;
    m_damagedAnswer = 0;
    m_jobs->append(row);

    EngineHost host;
    const QString folder = m_setup.outputFolder;
    host.outputFolderFieldText = [folder] { return folder; };
    host.outputFolderPath = [folder] { return folder; };
    host.openFolderWhenFinished = [] { return false; };
    const bool keep = m_setup.keepMetadata;
    host.keepMetadata = [keep] { return keep; };
    const QString layout = m_setup.layout;
    host.outputLayout = [layout] { return layout; };
    const DamagedSources damaged = m_setup.damagedSources;
    host.damagedSources = [damaged] { return damaged; };
    m_engine = new ConversionEngine(*m_jobs, m_state, m_choices, m_prompter, host);
    connect(m_engine, &ConversionEngine::runEnded, this, &ConversionSlot::runEnded);
    connect(m_engine, &ConversionEngine::outputCheckStarted, this, [this](qint32 id) {
        if (id == m_id && m_file >= 0 && !m_closing)
            emit encoderDone(m_number, m_file);
    });
    connect(m_engine, &ConversionEngine::jobEnded, this,
            [this](qint32 id, ConversionEngine::JobOutcome outcome) { jobEnded(id, int(outcome)); });
    if (m_setup.noticeTimeNotKept)
        connect(m_engine, &ConversionEngine::outputTimeNotKept, this,
                [this](qint32, const QString &output, const QString &problem) {
                    m_prompter.popUpMesg({FailureWording::timeNotKept(output, problem), getLocalString("IDS_BTN_POPUP_OK")});
                });
    m_engine->convert();
    if (!m_state.isConversionRunning && m_file >= 0) {
        if (!QFileInfo(folder).isDir()) // it vanished since the run began: this file is the one that finds it gone
            folderGone(folder);
        runEnded();
    }
}

void ConversionSlot::folderGone(const QString &folder)
{
    JobFailure failure;
    failure.kind = FailureKind::FolderGone;
    failure.finding = folder;
    stopForFolderGone();
    settle(SlotOutcome::Failed, FailureWording::text(failure, "IDS_CLI_FAILED_FOLDER_GONE"),
           FailureWording::code(failure, QStringLiteral("folder-gone")));
}

void ConversionSlot::stopForFolderGone()
{
    // No later file has a folder to go to, as a single run ends there.
    emit runStopRequested(getLocalString("IDS_CLI_NOT_CONVERTED_FOLDER_GONE"), QStringLiteral("folder-gone"));
}

void ConversionSlot::settle(SlotOutcome outcome, QString detail, QString code, const QString &output)
{
    if (m_settled || m_file < 0)
        return;
    // Ctrl+C reaches the encoders too: one that ended of it did not fail, it was interrupted.
    if (ShutdownSignals::pending() && outcome != SlotOutcome::Converted && outcome != SlotOutcome::Skipped
        && outcome != SlotOutcome::AlreadyConverted
        && outcome != SlotOutcome::Salvaged) {
        outcome = m_started ? SlotOutcome::Interrupted : SlotOutcome::NotConverted;
        detail = m_started ? getLocalString("IDS_CLI_INTERRUPTED_FILE") : QString();
        code = m_started ? QStringLiteral("interrupted") : QString();
    }
    m_settled = true;
    emit settled(m_number, m_file, int(outcome), detail, code, output);
}

void ConversionSlot::rowChanged(int row)
{
    if (m_closing || m_file < 0 || row < 0 || row >= m_jobs->size())
        return;
    const JobRow &r = m_jobs->at(row);
    if (r.record.id != m_id)
        return;
    // Also after the file has settled: an answer settles it before the engine marks its row.
    emit rowUpdated(m_number, m_file, r);
    if (m_settled)
        return;
    if (r.record.status == STATPR && !m_started) {
        m_started = true;
        emit started(m_number, m_file);
    }
    const bool paused = r.record.status == STATPS;
    if (m_started && paused != m_paused) {
        m_paused = paused;
        emit pausedChanged(m_number, m_file, paused);
    }
    // Sent when the bar has taken the row's new percentage, so the position
    // and the percentage come from the same report of the encoder.
    if (m_started && r.progress.showsBar() && r.record.progressValue == r.progress.barText && m_engine) {
        const QList<qint64> pids = m_engine->encoderPids();
        emit position(m_number, m_file, r.progress.currentStep, SecondsRule::secondsOf(m_state.duration),
                      SecondsRule::secondsOf(r.record.duration), pids.value(0));
    }
}

void ConversionSlot::jobEnded(qint32 id, int outcome)
{
    // A question's answer has settled the file already where it said more
    // (a skip for a taken name, a stop); this is the engine's own ending.
    if (m_closing || m_file < 0 || m_settled || id != m_id)
        return;
    switch (ConversionEngine::JobOutcome(outcome)) {
    case ConversionEngine::JobOutcome::Converted: {
        const int row = m_jobs->indexOfId(id);
        const QString path = row >= 0 ? m_jobs->at(row).record.path : QString();
        settleConverted(path);
        break;
    }
    case ConversionEngine::JobOutcome::Failed: {
        // The stop goes first: no later file may be handed out between this result and the stop.
        const std::optional<JobFailure> failure = m_engine ? m_engine->failureOf(m_id) : std::nullopt;
        if (failure && failure->kind == FailureKind::DamagedSource) {
            if (m_setup.damagedSources == DamagedSources::Stop || m_damagedAnswer == DamagedSourcesChoice::kStopCode)
                emit runStopRequested(getLocalString("IDS_CLI_NOT_CONVERTED_STOP"), QStringLiteral("stopped"));
            settle(SlotOutcome::Failed, failedText("IDS_CLI_FAILED_DAMAGED"), QStringLiteral("damaged-source"));
            break;
        }
        const QString code = failedCode(QStringLiteral("length-unknown"));
        // A folder made again takes the later files; a folder that is gone takes none.
        if (code == QLatin1String("folder-gone") && !(failure && failure->kind == FailureKind::FolderReplaced))
            stopForFolderGone();
        settle(SlotOutcome::Failed, failedText("IDS_CLI_FAILED_LENGTH"), code);
        break;
    }
    case ConversionEngine::JobOutcome::Skipped:
        break; // only after a question, whose answer has said how
    case ConversionEngine::JobOutcome::AlreadyConverted: {
        const int row = m_jobs->indexOfId(id);
        const QString output = row >= 0 ? m_jobs->at(row).record.convertedBefore : QString();
        settle(SlotOutcome::AlreadyConverted, getLocalString("IDS_CLI_ALREADY_CONVERTED").arg(output),
               QStringLiteral("already-converted"), output);
        break;
    }
    }
}

void ConversionSlot::settleConverted(const QString &path)
{
    // Converted from a damaged source as far as it decoded: never told as a plain "converted".
    if (const std::optional<SalvagedOutput> salvaged = m_engine ? m_engine->salvageOf(m_id) : std::nullopt) {
        settle(SlotOutcome::Salvaged,
               getLocalString("IDS_CLI_SALVAGED")
                   .arg(DamagedSourcesChoice::secondsText(salvaged->seconds),
                        DamagedSourcesChoice::secondsText(salvaged->totalSeconds), path),
               QStringLiteral("damaged-source"), path);
        return;
    }
    settle(SlotOutcome::Converted, getLocalString("IDS_CLI_CONVERTED").arg(path), QString(), path);
}

void ConversionSlot::answered(PromptKind q, qint64 code)
{
    using Q = PromptKind;
    // A question ended by a signal or a stop was not answered by anyone.
    if (m_closing || m_file < 0 || m_shared.aborted() || ShutdownSignals::pending())
        return;
    switch (q) {
    case Q::NameConflict:
        if (code == 1002) {
            settle(SlotOutcome::Skipped, getLocalString("IDS_CLI_SKIPPED_EXISTS"), QStringLiteral("name-taken"));
        } else if (code == 1000) {
            emit runStopRequested(getLocalString("IDS_CLI_NOT_CONVERTED_CANCEL"), QStringLiteral("cancelled"));
            settle(SlotOutcome::NotConverted, getLocalString("IDS_CLI_CANCELLED_EXISTS"), QStringLiteral("name-taken"));
        }
        break;
    case Q::EncoderError:
        if (code == 1000)
            emit runStopRequested(getLocalString("IDS_CLI_NOT_CONVERTED_STOP"), QStringLiteral("stopped"));
        settle(SlotOutcome::Failed, failedText("IDS_CLI_FAILED_ENCODER"), failedCode(QStringLiteral("encoder-error")));
        break;
    case Q::DamagedSource:
        m_damagedAnswer = code; // the row's failure, or its salvaged output, tells the outcome
        break;
    case Q::SourceUnavailable:
        if (code == 1000)
            settle(SlotOutcome::Failed, getLocalString("IDS_CLI_FAILED_SOURCE"), QStringLiteral("source-gone"));
        break;
    case Q::UnexpectedRemove:
        if (code == 1000) {
            emit runStopRequested(getLocalString("IDS_CLI_NOT_CONVERTED_STOP"), QStringLiteral("stopped"));
            settle(SlotOutcome::Failed, failedText("IDS_CLI_FAILED_SOURCE"), failedCode(QStringLiteral("source-gone")));
        }
        break;
    case Q::DiskFull:
        emit runStopRequested(getLocalString("IDS_CLI_NOT_CONVERTED_STOP"), QStringLiteral("stopped"));
        settle(SlotOutcome::Failed, failedText("IDS_CLI_FAILED_DISKFULL"), failedCode(QStringLiteral("drive-full")));
        break;
    case Q::EncoderMissing:
        emit runStopRequested(getLocalString("IDS_CLI_NOT_CONVERTED_STOP"), QStringLiteral("stopped"));
        settle(SlotOutcome::Failed, getLocalString("IDS_CLI_FAILED_ENCODER_MISSING"), QStringLiteral("encoder-missing"));
        break;
    default:
        break;
    }
}

void ConversionSlot::runEnded()
{
    // After the engine's own step has returned: the next file may replace it.
    QTimer::singleShot(0, this, [this] {
        if (m_closing || m_file < 0)
            return;
        settle(SlotOutcome::NotConverted, QString());
        m_file = -1;
        emit idle(m_number);
    });
}

void ConversionSlot::pause()
{
    if (!m_closing && m_engine && m_file >= 0 && !m_settled && m_jobs->size() == 1 && m_jobs->at(0).record.status == STATPR)
        m_engine->rowButtonClicked(0);
}

void ConversionSlot::resume()
{
    if (!m_closing && m_engine && m_file >= 0 && !m_settled && m_jobs->size() == 1 && m_jobs->at(0).record.status == STATPS)
        m_engine->rowButtonClicked(0);
}

void ConversionSlot::abandon()
{
    if (m_closing || m_file < 0)
        return;
    m_closing = true; // the engine's last signals during its shutdown say nothing about the file
    stopEngine();
    m_closing = false;
    // A failure of the file's own (its encoder met the same full disk, or its
    // question was still waiting its turn) is its result, not the stop.
    if (m_engine && m_engine->failureOf(m_id))
        settle(SlotOutcome::Failed, failedText("IDS_CLI_FAILED_ENCODER"), failedCode(QStringLiteral("encoder-error")));
    else
        settle(SlotOutcome::NotConverted, QString());
    m_file = -1;
    emit idle(m_number);
}

void ConversionSlot::shutdown(bool bySignal)
{
    m_closing = true;
    // The result says the partial output was deleted: it is told once the
    // encoder has ended and the file is gone.
    stopEngine();
    m_closing = false;
    if (m_file >= 0 && !m_settled) {
        // A file whose encoder had started was cut short; one still being
        // named or asked about had not begun.
        if (bySignal && m_started)
            settle(SlotOutcome::Interrupted, getLocalString("IDS_CLI_INTERRUPTED_FILE"), QStringLiteral("interrupted"));
        else
            settle(SlotOutcome::NotConverted, QString());
    }
    m_closing = true;
    m_file = -1;
    emit shutDown(m_number);
}

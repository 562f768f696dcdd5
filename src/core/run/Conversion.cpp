// SPDX-License-Identifier: GPL-3.0-or-later
#include "Conversion.h"

#include "FailureWording.h"
#include "LocalizedStrings.h"
#include "engine/ConversionEngine.h"
#include "engine/SecondsRule.h"
#include "platform/ShutdownSignals.h"

#include <QFileInfo>
#include <QTimer>

Conversion::Conversion(int id, const JobRow &row, const RunSettings &settings, SharedPrompter &questions,
                       QObject *parent)
    : QObject(parent), m_id(id), m_settings(settings), m_questions(questions),
      m_prompter(questions, [this](const Question &q, Choice c) { answered(q, c); }), m_jobs(this)
{
    m_runState.fileListStr = getLocalString("IDS_TXT_FILELIST");
    m_runState.outputFolder = settings.outputFolder;
    m_runState.itemId = row.record.id;
    m_jobs.append(row);
    connect(&m_jobs, &JobList::rowChanged, this, &Conversion::onRowChanged);
}

Conversion::~Conversion()
{
    delete m_engine; // its destructor ends the encoder and deletes the partial output
}

void Conversion::moveTo(State next)
{
    if (m_state == next || m_state == State::Done)
        return;
    m_state = next;
    emit stateChanged(m_id, next);
}

QString Conversion::failedText(const char *fallbackKey) const
{
    return FailureWording::text(m_engine ? m_engine->failureOf(m_jobs.at(0).record.id) : std::nullopt, fallbackKey);
}

QString Conversion::failedCode(const QString &fallback) const
{
    return FailureWording::code(m_engine ? m_engine->failureOf(m_jobs.at(0).record.id) : std::nullopt, fallback);
}

void Conversion::stopEngine()
{
    // Only stopped, not freed: this may run inside one of the engine's own
    // questions (a nested event loop), whose steps go on after it.
    if (m_engine)
        m_engine->shutdown(); // waits for the encoder; its partial output is deleted
}

void Conversion::start()
{
    if (m_closing || m_engine || m_state != State::Waiting)
        return;
    moveTo(State::Preparing);
    EngineHost host;
    const RunSettings settings = m_settings;
    host.outputFolderFieldText = [settings] { return settings.outputFolder; };
    host.outputFolderPath = [settings] { return settings.outputFolder; };
    host.openFolderWhenFinished = [] { return false; };
    host.keepMetadata = [settings] { return settings.keepMetadata; };
    host.outputLayout = [settings] { return settings.layout; };
    host.damagedSources = [settings] { return settings.damagedSources; };
    m_engine = new ConversionEngine(m_jobs, m_runState, m_choices, m_prompter, host);
    connect(m_engine, &ConversionEngine::runEnded, this, &Conversion::engineRunEnded);
    connect(m_engine, &ConversionEngine::encoderStarted, this, [this](qint32) {
        if (m_closing || m_settled)
            return;
        m_launched = true;
        moveTo(State::Encoding);
    });
    connect(m_engine, &ConversionEngine::encoderPausedChanged, this, [this](qint32, bool paused) {
        if (!m_closing && !m_settled && (m_state == State::Encoding || m_state == State::Paused))
            moveTo(paused ? State::Paused : State::Encoding);
    });
    connect(m_engine, &ConversionEngine::jobPosition, this,
            [this](qint32, double seconds, double total, qint64 frames) {
                if (m_closing || m_settled)
                    return;
                const QList<qint64> pids = m_engine->encoderPids();
                const qint64 percent = SecondsRule::wholePercent(SecondsRule::percentageOf(seconds, total));
                emit progressed(m_id, {seconds, total, frames, percent, pids.value(0)});
            });
    connect(m_engine, &ConversionEngine::outputCheckStarted, this, [this](qint32) {
        if (!m_closing && !m_settled)
            moveTo(State::Checking);
    });
    connect(m_engine, &ConversionEngine::jobEnded, this,
            [this](qint32, ConversionEngine::JobOutcome outcome) { onJobEnded(int(outcome)); });
    if (m_settings.noticeTimeNotKept)
        connect(m_engine, &ConversionEngine::outputTimeNotKept, this,
                [this](qint32, const QString &output, const QString &problem) {
                    Question notice;
                    notice.kind = QuestionKind::Notice;
                    notice.file = output;
                    notice.message = FailureWording::timeNotKept(output, problem);
                    notice.choices = {Choice::Ok};
                    m_prompter.ask(notice);
                });
    m_engine->convert();
    if (!m_runState.isConversionRunning && !m_settled) {
        if (!QFileInfo(m_settings.outputFolder).isDir()) // it vanished since the run began: this file finds it gone
            folderGone(m_settings.outputFolder);
        engineRunEnded();
    }
}

void Conversion::folderGone(const QString &folder)
{
    JobFailure failure;
    failure.kind = FailureKind::FolderGone;
    failure.finding = folder;
    requestStop("IDS_CLI_NOT_CONVERTED_FOLDER_GONE", QStringLiteral("folder-gone"));
    settle(ConversionOutcome::Failed, FailureWording::text(failure, "IDS_CLI_FAILED_FOLDER_GONE"),
           FailureWording::code(failure, QStringLiteral("folder-gone")));
}

void Conversion::requestStop(const QString &reasonKey, const QString &code)
{
    emit runStopRequested(m_id, {getLocalString(reasonKey.toUtf8().constData()), code});
}

void Conversion::settle(ConversionOutcome outcome, QString detail, QString code, const QString &output)
{
    if (m_settled)
        return;
    // Ctrl+C reaches the encoders too: one that ended of it did not fail, it was interrupted.
    if (ShutdownSignals::pending() && outcome != ConversionOutcome::Converted && outcome != ConversionOutcome::Skipped
        && outcome != ConversionOutcome::AlreadyConverted && outcome != ConversionOutcome::Salvaged) {
        outcome = m_launched ? ConversionOutcome::Interrupted : ConversionOutcome::NotConverted;
        detail = m_launched ? getLocalString("IDS_CLI_INTERRUPTED_FILE") : QString();
        code = m_launched ? QStringLiteral("interrupted") : QString();
    }
    m_settled = true;
    ConversionResult result;
    result.outcome = outcome;
    result.detail = detail;
    result.code = code;
    result.output = output;
    if (m_engine) {
        const qint32 record = m_jobs.at(0).record.id;
        result.failure = m_engine->failureOf(record);
        result.salvaged = m_engine->salvageOf(record);
    }
    result.skippedByChoice = m_skippedByChoice;
    moveTo(State::Done);
    emit finished(m_id, result);
}

void Conversion::onRowChanged(int row)
{
    if (m_closing || row != 0)
        return;
    // Also after the file has settled: an answer settles it before the engine marks its row.
    emit rowChanged(m_id, m_jobs.at(0));
}

void Conversion::onJobEnded(int outcome)
{
    // A question's answer has settled the file already where it said more
    // (a skip for a taken name, a stop); this is the engine's own ending.
    if (m_closing || m_settled)
        return;
    switch (ConversionEngine::JobOutcome(outcome)) {
    case ConversionEngine::JobOutcome::Converted:
        settleConverted(m_jobs.at(0).record.path);
        break;
    case ConversionEngine::JobOutcome::Failed: {
        // The stop goes first: no later file may be handed out between this result and the stop.
        const std::optional<JobFailure> failure = m_engine->failureOf(m_jobs.at(0).record.id);
        if (failure && failure->kind == FailureKind::DamagedSource) {
            m_skippedByChoice = m_damagedAnswer == Choice::Skip
                || (!m_damagedAnswer && m_settings.damagedSources == DamagedSources::Skip);
            if (m_settings.damagedSources == DamagedSources::Stop || m_damagedAnswer == Choice::Stop)
                requestStop("IDS_CLI_NOT_CONVERTED_STOP", QStringLiteral("stopped"));
            settle(ConversionOutcome::Failed, failedText("IDS_CLI_FAILED_DAMAGED"), QStringLiteral("damaged-source"));
            break;
        }
        const QString code = failedCode(QStringLiteral("length-unknown"));
        // A folder made again takes the later files; a folder that is gone takes none.
        if (code == QLatin1String("folder-gone") && !(failure && failure->kind == FailureKind::FolderReplaced))
            requestStop("IDS_CLI_NOT_CONVERTED_FOLDER_GONE", QStringLiteral("folder-gone"));
        settle(ConversionOutcome::Failed, failedText("IDS_CLI_FAILED_LENGTH"), code);
        break;
    }
    case ConversionEngine::JobOutcome::Skipped:
        break; // only after a question, whose answer has said how
    case ConversionEngine::JobOutcome::AlreadyConverted: {
        const QString output = m_jobs.at(0).record.convertedBefore;
        settle(ConversionOutcome::AlreadyConverted, getLocalString("IDS_CLI_ALREADY_CONVERTED").arg(output),
               QStringLiteral("already-converted"), output);
        break;
    }
    }
}

void Conversion::settleConverted(const QString &path)
{
    // Converted from a damaged source as far as it decoded: never told as a plain "converted".
    if (const std::optional<SalvagedOutput> salvaged = m_engine->salvageOf(m_jobs.at(0).record.id)) {
        settle(ConversionOutcome::Salvaged,
               getLocalString("IDS_CLI_SALVAGED")
                   .arg(DamagedSourcesChoice::secondsText(salvaged->seconds),
                        DamagedSourcesChoice::secondsText(salvaged->totalSeconds), path),
               QStringLiteral("damaged-source"), path);
        return;
    }
    settle(ConversionOutcome::Converted, getLocalString("IDS_CLI_CONVERTED").arg(path), QString(), path);
}

void Conversion::answered(const Question &question, Choice choice)
{
    // A question ended by a signal or a stop was not answered by anyone.
    if (m_closing || m_settled || m_questions.aborted() || ShutdownSignals::pending())
        return;
    using K = QuestionKind;
    switch (question.kind) {
    case K::NameConflict:
        if (choice == Choice::Skip) {
            settle(ConversionOutcome::Skipped, getLocalString("IDS_CLI_SKIPPED_EXISTS"), QStringLiteral("name-taken"));
        } else if (choice == Choice::Cancel) {
            requestStop("IDS_CLI_NOT_CONVERTED_CANCEL", QStringLiteral("cancelled"));
            settle(ConversionOutcome::NotConverted, getLocalString("IDS_CLI_CANCELLED_EXISTS"),
                   QStringLiteral("name-taken"));
        }
        break;
    case K::EncoderError:
        if (choice == Choice::Stop)
            requestStop("IDS_CLI_NOT_CONVERTED_STOP", QStringLiteral("stopped"));
        settle(ConversionOutcome::Failed, failedText("IDS_CLI_FAILED_ENCODER"), failedCode(QStringLiteral("encoder-error")));
        break;
    case K::DamagedSource:
        m_damagedAnswer = choice; // the row's failure, or its salvaged output, tells the outcome
        break;
    case K::SourceUnavailable:
        if (choice == Choice::Skip)
            settle(ConversionOutcome::Failed, getLocalString("IDS_CLI_FAILED_SOURCE"), QStringLiteral("source-gone"));
        break;
    case K::UnexpectedRemove:
        if (choice == Choice::Ok) {
            requestStop("IDS_CLI_NOT_CONVERTED_STOP", QStringLiteral("stopped"));
            settle(ConversionOutcome::Failed, failedText("IDS_CLI_FAILED_SOURCE"), failedCode(QStringLiteral("source-gone")));
        }
        break;
    case K::DiskFull:
        requestStop("IDS_CLI_NOT_CONVERTED_STOP", QStringLiteral("stopped"));
        settle(ConversionOutcome::Failed, failedText("IDS_CLI_FAILED_DISKFULL"), failedCode(QStringLiteral("drive-full")));
        break;
    case K::EncoderMissing:
        requestStop("IDS_CLI_NOT_CONVERTED_STOP", QStringLiteral("stopped"));
        settle(ConversionOutcome::Failed, getLocalString("IDS_CLI_FAILED_ENCODER_MISSING"),
               QStringLiteral("encoder-missing"));
        break;
    default:
        break;
    }
}

void Conversion::engineRunEnded()
{
    // After the engine's own step has returned: the conversion may be deleted then.
    QTimer::singleShot(0, this, [this] {
        if (m_closing || m_over)
            return;
        settle(ConversionOutcome::NotConverted, QString());
        m_over = true;
        emit ended(m_id);
    });
}

void Conversion::pause()
{
    if (!m_closing && m_engine && !m_settled && m_state == State::Encoding)
        m_engine->rowButtonClicked(0);
}

void Conversion::resume()
{
    if (!m_closing && m_engine && !m_settled && m_state == State::Paused)
        m_engine->rowButtonClicked(0);
}

void Conversion::abandon()
{
    if (m_closing || m_over)
        return;
    m_closing = true; // the engine's last signals during its shutdown say nothing about the file
    stopEngine();
    m_closing = false;
    // A failure of the file's own (its encoder met the same full disk, or its
    // question was still waiting its turn) is its result, not the stop.
    if (m_engine && m_engine->failureOf(m_jobs.at(0).record.id))
        settle(ConversionOutcome::Failed, failedText("IDS_CLI_FAILED_ENCODER"), failedCode(QStringLiteral("encoder-error")));
    else
        settle(ConversionOutcome::NotConverted, QString());
    m_over = true;
    emit ended(m_id);
}

void Conversion::shutdown(bool bySignal)
{
    if (m_over)
        return;
    m_closing = true;
    // The result says the partial output was deleted: it is told once the
    // encoder has ended and the file is gone.
    stopEngine();
    m_closing = false;
    if (!m_settled) {
        // A file whose encoder had started was cut short; one still being
        // named or asked about had not begun.
        if (bySignal && m_launched)
            settle(ConversionOutcome::Interrupted, getLocalString("IDS_CLI_INTERRUPTED_FILE"),
                   QStringLiteral("interrupted"));
        else
            settle(ConversionOutcome::NotConverted, QString());
    }
    m_closing = true;
    m_over = true;
    emit ended(m_id);
}

#include "ConvertCommand.h"

#include "CliChecks.h"
#include "Console.h"
#include "ConversionSlots.h"
#include "FileReport.h"
#include "LocalizedStrings.h"
#include "ProgressLine.h"
#include "TerminalPrompter.h"
#include "engine/ConversionEngine.h"
#include "engine/JobFailure.h"
#include "engine/SecondsRule.h"
#include "intake/IntakeBatch.h"
#include "intake/SourceFileCheck.h"
#include "platform/VolumeInfo.h"

#include <QFileInfo>
#include <QTimer>

ConvertCommand::ConvertCommand(QStringList files, Settings settings, TerminalPrompter &prompter, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_prompter(prompter),
      m_progress(std::make_unique<ProgressLine>(Console::stdoutIsTerminal()))
{
    volumeQuery = [](const QString &folder) { return VolumeInfo().query(folder); };
    for (const QString &path : files)
        m_files.append(File{path});
    m_state.fileListStr = getLocalString("IDS_TXT_FILELIST");
    m_state.outputFolder = m_settings.outputFolder;
}

ConvertCommand::~ConvertCommand()
{
    delete m_slots;
    delete m_engine;
    delete m_intake;
}

QString ConvertCommand::label(const File &f) const
{
    const QString name = QFileInfo(f.path).fileName();
    return f.number > 0 ? QStringLiteral("[%1/%2] %3").arg(f.number).arg(m_accepted).arg(name) : name;
}

namespace {
const char *cliFailureKey(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Encoder: return "IDS_CLI_FAILED_ENCODER";
    case FailureKind::DiskFull: return "IDS_CLI_FAILED_DISKFULL";
    case FailureKind::FolderGone: return "IDS_CLI_FAILED_FOLDER_GONE";
    case FailureKind::SourceGone: return "IDS_CLI_FAILED_SOURCE";
    case FailureKind::Unverified: return "IDS_CLI_FAILED_UNVERIFIED";
    case FailureKind::NotPlaced: return "IDS_CLI_FAILED_NOT_PLACED";
    case FailureKind::NoLength: return "IDS_CLI_FAILED_LENGTH";
    case FailureKind::EncoderMissing: return "IDS_CLI_FAILED_ENCODER_MISSING";
    }
    return "IDS_CLI_FAILED_ENCODER";
}
}

QString ConvertCommand::failedText(qint32 id, const char *fallbackKey) const
{
    const std::optional<JobFailure> failure = m_engine ? m_engine->failureOf(id) : std::nullopt;
    if (!failure)
        return getLocalString(fallbackKey);
    const QString text = getLocalString(cliFailureKey(failure->kind));
    return failure->finding.isEmpty() ? text : getLocalString("IDS_CLI_FAILED_DETAIL").arg(text, failure->finding);
}

ConvertCommand::File *ConvertCommand::fileOfId(qint32 id)
{
    for (File &f : m_files)
        if (f.id == id && id != 0)
            return &f;
    return nullptr;
}

ConvertCommand::File *ConvertCommand::headFile()
{
    return m_state.conversionTaskList.isEmpty() ? nullptr : fileOfId(m_state.conversionTaskList.first());
}

void ConvertCommand::settle(File &f, Outcome outcome, const QString &detail)
{
    if (f.outcome != Outcome::Pending)
        return;
    f.outcome = outcome;
    f.detail = detail;
    f.printed = true;
    m_progress->finish(QStringLiteral("%1  %2").arg(label(f), detail));
}

// ---- intake ------------------------------------------------------------------

void ConvertCommand::start()
{
    m_prompter.beforePrint = [this] { m_progress->clear(); };
    m_prompter.answered = [this](TerminalPrompter::Question q, qint64 code) {
        questionAnswered(int(q), code, QString());
    };

    QStringList intakePaths;
    for (int i = 0; i < m_files.size(); ++i) {
        File &f = m_files[i];
        const QString problem = CliChecks::fileProblem(f.path);
        if (!problem.isEmpty()) {
            f.outcome = Outcome::Refused;
            f.detail = getLocalString("IDS_CLI_REFUSED").arg(problem);
            continue;
        }
        f.path = SourceFileCheck::absoluteSource(f.path);
        m_intakeIndex.append(i);
        intakePaths.append(f.path);
    }
    if (intakePaths.isEmpty()) {
        QTimer::singleShot(0, this, &ConvertCommand::intakeFinished);
        return;
    }

    m_intake = new IntakeBatch(m_jobs, m_state, m_prompter, m_choices);
    m_intake->volumeQuery = volumeQuery;
    m_intake->listUnreadable = false; // each file gets its own line instead
    connect(m_intake, &IntakeBatch::fileUnreadable, this, [this](const QString &, const QString &reason) {
        if (m_examining < 0 || m_files[m_examining].outcome != Outcome::Pending)
            return;
        File &f = m_files[m_examining];
        f.outcome = Outcome::Refused;
        f.detail = getLocalString("IDS_CLI_REFUSED").arg(reason);
    });
    connect(m_intake, &IntakeBatch::progress, this, [this](int current, int) {
        m_examining = m_intakeIndex.value(current - 1, -1);
        m_state.videoCodec.clear(); // so a file without video is not judged by the previous one's codec
    });
    connect(&m_jobs, &JobList::inserted, this, [this](int row) {
        if (!m_runStarted && m_examining >= 0)
            m_files[m_examining].id = m_jobs.at(row).record.id;
    });
    connect(&m_jobs, &JobList::aboutToRemove, this, [this](int row) {
        if (m_signal || m_encoderMissing)
            return; // the file was not judged
        if (!m_runStarted && m_examining >= 0 && m_files[m_examining].id == m_jobs.at(row).record.id
            && m_files[m_examining].outcome == Outcome::Pending) {
            File &f = m_files[m_examining];
            f.outcome = Outcome::Refused;
            f.detail = getLocalString("IDS_CLI_REFUSED").arg(RefusalReason::notHevc(m_state.videoCodec));
        }
    });
    connect(m_intake, &IntakeBatch::finished, this, &ConvertCommand::intakeFinished);
    m_intake->start(intakePaths, IntakeBatch::Kind::AddFiles);
}

void ConvertCommand::intakeFinished()
{
    if (m_finished)
        return;
    m_examining = -1;
    for (File &f : m_files) {
        if (f.outcome == Outcome::Pending && (f.id == 0 || !m_jobs.containsId(f.id))) {
            f.outcome = Outcome::Refused;
            f.detail = getLocalString("IDS_CLI_REFUSED").arg(getLocalString(m_signal ? "IDS_CLI_NOT_EXAMINED_SIGNAL"
                                                                                        : "IDS_CLI_NOT_EXAMINED"));
        }
        if (f.outcome == Outcome::Refused) {
            Console::outLine(QStringLiteral("%1  %2").arg(QFileInfo(f.path).fileName(), f.detail));
            f.printed = true;
        } else {
            f.number = ++m_accepted;
        }
    }
    if (m_signal || m_encoderMissing || m_accepted == 0) {
        finish();
        return;
    }
    if (m_settings.jobs != 1) {
        startSlots();
        return;
    }
    startRun();
}

// ---- the run -----------------------------------------------------------------

void ConvertCommand::applyChosenProfile()
{
    if (m_settings.profileIndex || !m_settings.resolution.isEmpty()) {
        const int k = m_settings.profileIndex.value_or(-1);
        m_jobs.modifyAll([&](int, JobRow &row) {
            if (k >= 0) {
                row.record.profile = m_choices.comboBoxItems.value(k);
                row.record.cmb = m_choices.cmbItems.value(k);
                row.record.profileForCol = row.record.cmb;
                row.cmb = row.record.cmb;
            }
            if (!m_settings.resolution.isEmpty()) {
                row.record.resolution = m_settings.resolution;
                row.resolutionForTable = m_settings.resolution;
            }
        });
    }
}

void ConvertCommand::startRun()
{
    applyChosenProfile();
    EngineHost host;
    const QString folder = m_settings.outputFolder;
    host.outputFolderFieldText = [folder] { return folder; };
    host.outputFolderPath = [folder] { return folder; };
    host.openFolderWhenFinished = [] { return false; };
    const bool keepMetadata = m_settings.keepMetadata;
    host.keepMetadata = [keepMetadata] { return keepMetadata; };
    m_engine = new ConversionEngine(m_jobs, m_state, m_choices, m_prompter, host);
    connect(&m_jobs, &JobList::rowChanged, this, &ConvertCommand::rowChanged);
    connect(&m_jobs, &JobList::aboutToRemove, this, &ConvertCommand::rowLeaving);
    connect(m_engine, &ConversionEngine::runEnded, this, &ConvertCommand::runEnded);
    m_runStarted = true;
    m_engine->convert();
    if (!m_state.isConversionRunning && !m_finished) // the folder vanished since it was checked
        finish();
}

void ConvertCommand::startSlots()
{
    applyChosenProfile();
    QList<ConversionSlots::Job> jobs;
    for (int i = 0; i < m_files.size(); ++i) {
        const File &f = m_files.at(i);
        const int row = f.number > 0 ? m_jobs.indexOfId(f.id) : -1;
        if (row >= 0)
            jobs.append({i, label(f), m_jobs.at(row)});
    }
    m_slots = new ConversionSlots(jobs, {m_settings.jobs, m_settings.outputFolder, m_settings.keepMetadata}, m_prompter);
    connect(m_slots, &ConversionSlots::fileSettled, this, [this](int index, SlotOutcome outcome, const QString &detail) {
        static const Outcome outcomes[] = {Outcome::Converted, Outcome::Skipped, Outcome::Failed,
                                           Outcome::Interrupted, Outcome::NotConverted};
        settle(m_files[index], outcomes[int(outcome)], detail);
    });
    connect(m_slots, &ConversionSlots::finished, this, [this](const QString &reason) {
        m_endReason = reason;
        finish();
    });
    m_slots->start();
}

void ConvertCommand::rowChanged(int row)
{
    if (m_finished || row < 0 || row >= m_jobs.size())
        return;
    const JobRow &r = m_jobs.at(row);
    File *f = fileOfId(r.record.id);
    if (!f || f->outcome != Outcome::Pending)
        return;
    if (r.record.status == STATCO) {
        settle(*f, Outcome::Converted, getLocalString("IDS_CLI_CONVERTED").arg(r.record.path));
        return;
    }
    if (r.progress.statusString == STATFL) {
        settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_LENGTH"));
        return;
    }
    if (r.record.status == STATPR && !f->started) {
        f->started = true;
        m_progress->begin(label(*f));
    }
    // Drawn when the bar has taken the row's new percentage, so the position
    // and the percentage shown come from the same report of the encoder.
    if (f->started && r.progress.showsBar() && r.record.progressValue == r.progress.barText)
        m_progress->update(r.progress.currentStep, SecondsRule::secondsOf(m_state.duration),
                           SecondsRule::secondsOf(r.record.duration));
}

void ConvertCommand::rowLeaving(int row)
{
    // The summary takes the converted rows out of the list.
    const JobRow &r = m_jobs.at(row);
    if (File *f = fileOfId(r.record.id); f && r.record.status == STATCO)
        settle(*f, Outcome::Converted, getLocalString("IDS_CLI_CONVERTED").arg(r.record.path));
}

void ConvertCommand::questionAnswered(int question, qint64 code, const QString &)
{
    using Q = TerminalPrompter::Question;
    const auto q = Q(question);
    if (q == Q::EncoderMissing)
        m_encoderMissing = true;
    // A question ended by a signal was not answered by anyone.
    if (!m_runStarted || m_finished || m_signal)
        return;
    File *f = headFile();
    switch (q) {
    case Q::NameConflict:
        if (code == 1002 && f)
            settle(*f, Outcome::Skipped, getLocalString("IDS_CLI_SKIPPED_EXISTS"));
        else if (code == 1000) {
            if (f)
                settle(*f, Outcome::Skipped, getLocalString("IDS_CLI_CANCELLED_EXISTS"));
            m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_CANCEL");
        }
        break;
    case Q::EncoderError:
        if (f)
            settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_ENCODER"));
        if (code == 1000)
            m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
        break;
    case Q::SourceUnavailable:
        if (code == 1000 && f)
            settle(*f, Outcome::Failed, getLocalString("IDS_CLI_FAILED_SOURCE"));
        break;
    case Q::UnexpectedRemove:
        if (code == 1000 && f) {
            settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_SOURCE"));
            m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
        }
        break;
    case Q::DiskFull:
        if (f)
            settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_DISKFULL"));
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
        break;
    case Q::EncoderMissing:
        if (f)
            settle(*f, Outcome::Failed, getLocalString("IDS_CLI_FAILED_ENCODER_MISSING"));
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
        break;
    default:
        break;
    }
}

void ConvertCommand::runEnded()
{
    // A stop leaves the output files of the converted rows; wait for nothing more.
    QTimer::singleShot(0, this, &ConvertCommand::finish);
}

void ConvertCommand::interrupt(int signalNumber)
{
    if (m_finished || m_signal)
        return;
    m_signal = signalNumber;
    if (m_slots) {
        m_slots->interrupt(); // every slot's encoder ends and its partial output goes; then finish()
        return;
    }
    if (m_intake && m_intake->isRunning()) {
        m_prompter.abortQuestions();
        m_intake->cancel(); // finishes the batch, which ends the command
        return;
    }
    if (m_engine) {
        if (File *f = headFile(); f && f->started)
            settle(*f, Outcome::Interrupted, getLocalString("IDS_CLI_INTERRUPTED_FILE"));
        m_engine->shutdown(); // the encoder ends and its partial output is deleted
    }
    m_prompter.abortQuestions();
    QTimer::singleShot(0, this, &ConvertCommand::finish);
}

void ConvertCommand::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_engine)
        m_engine->shutdown(); // waits for every encoder; nothing is written after this
    if (m_signal && m_endReason.isEmpty())
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_SIGNAL");
    if (m_endReason.isEmpty())
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED");
    if (m_encoderMissing && !m_runStarted)
        m_endReason = getLocalString("IDS_CLI_FAILED_ENCODER_MISSING");
    int converted = 0, skipped = 0, failed = 0, refused = 0, notStarted = 0, interrupted = 0;
    for (File &f : m_files) {
        if (f.outcome == Outcome::Pending)
            settle(f, Outcome::NotConverted, m_endReason);
        switch (f.outcome) {
        case Outcome::Converted: ++converted; break;
        case Outcome::Refused: ++refused; break;
        case Outcome::Failed: ++failed; break;
        case Outcome::Interrupted: ++interrupted; break;
        case Outcome::NotConverted: ++notStarted; break;
        default: ++skipped; break;
        }
    }
    m_progress->clear();
    QString summary = getLocalString("IDS_CLI_SUMMARY")
                          .arg(converted)
                          .arg(m_files.size())
                          .arg(skipped)
                          .arg(failed)
                          .arg(refused)
                          .arg(notStarted);
    if (m_signal)
        summary += QStringLiteral("; ") + getLocalString("IDS_CLI_SUMMARY_SIGNAL").arg(interrupted);
    Console::outLine(summary);
    emit finished(converted == m_files.size() ? 0 : 1);
}

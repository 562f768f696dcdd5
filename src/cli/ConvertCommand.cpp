#include "ConvertCommand.h"

#include "CliChecks.h"
#include "Console.h"
#include "ConversionSlots.h"
#include "FailureWording.h"
#include "FileReport.h"
#include "JsonValues.h"
#include "LocalizedStrings.h"
#include "OutcomeCodes.h"
#include "ProgressLine.h"
#include "TerminalPrompter.h"
#include "engine/ConversionEngine.h"
#include "engine/JobFailure.h"
#include "engine/SecondsRule.h"
#include "intake/IntakeBatch.h"
#include "intake/SourceFileCheck.h"
#include "platform/VolumeInfo.h"

#include <csignal>

#include <QFileInfo>
#include <QJsonValue>
#include <QTimer>

namespace {
// The JSON progress events come at most this often.
constexpr qint64 kProgressEventMs = 1000;

QString signalName(int number)
{
    switch (number) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("SIG%1").arg(number);
    }
}

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}
}

ConvertCommand::ConvertCommand(QStringList files, Settings settings, TerminalPrompter &prompter, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_prompter(prompter),
      m_progress(std::make_unique<ProgressLine>(ProgressLine::standardErrorRedraws()))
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

QString ConvertCommand::counter(const File &f) const
{
    return QStringLiteral("[%1/%2]").arg(f.number).arg(m_accepted);
}

QString ConvertCommand::label(const File &f) const
{
    const QString name = QFileInfo(f.path).fileName();
    return f.number > 0 ? counter(f) + QLatin1Char(' ') + name : name;
}

QJsonObject ConvertCommand::fileObject(const char *event, const File &f) const
{
    QJsonObject o;
    o.insert(QStringLiteral("event"), QLatin1String(event));
    o.insert(QStringLiteral("path"), f.path);
    o.insert(QStringLiteral("name"), QFileInfo(f.path).fileName());
    o.insert(QStringLiteral("number"), f.number > 0 ? QJsonValue(f.number) : QJsonValue(QJsonValue::Null));
    return o;
}

QString ConvertCommand::failedText(qint32 id, const char *fallbackKey) const
{
    return FailureWording::text(m_engine ? m_engine->failureOf(id) : std::nullopt, fallbackKey);
}

QString ConvertCommand::failedCode(qint32 id, const QString &fallback) const
{
    return FailureWording::code(m_engine ? m_engine->failureOf(id) : std::nullopt, fallback);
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

void ConvertCommand::settle(File &f, Outcome outcome, const QString &detail, const QString &code)
{
    if (f.outcome != Outcome::Pending)
        return;
    f.outcome = outcome;
    f.detail = detail;
    f.code = code;
    f.printed = true;
    m_progress->finish();
    if (!m_settings.json) {
        Console::outLine(QStringLiteral("%1  %2").arg(label(f), detail));
        return;
    }
    static const char *const outcomeWords[] = {"pending", "refused", "converted", "skipped",
                                               "failed", "interrupted", "not-converted"};
    QJsonObject o = fileObject("result", f);
    o.insert(QStringLiteral("outcome"), QLatin1String(outcomeWords[int(outcome)]));
    o.insert(QStringLiteral("output"), textOrNull(f.output));
    o.insert(QStringLiteral("code"), textOrNull(code));
    o.insert(QStringLiteral("reason"), outcome == Outcome::Converted ? QJsonValue(QJsonValue::Null) : QJsonValue(detail));
    Console::outLine(JsonValues::line(o));
}

void ConvertCommand::refuse(File &f, const QString &reason, const QString &code)
{
    f.outcome = Outcome::Refused;
    f.reason = reason;
    f.code = code.isEmpty() ? OutcomeCodes::ofRefusal(reason) : code;
    f.detail = getLocalString("IDS_CLI_REFUSED").arg(reason);
}

void ConvertCommand::reportIntake(const File &f)
{
    if (!m_settings.json) {
        if (f.outcome == Outcome::Refused)
            Console::outLine(QStringLiteral("%1  %2").arg(QFileInfo(f.path).fileName(), f.detail));
        return;
    }
    // Accepted and refused files carry the same keys; what does not apply is null.
    const bool accepted = f.outcome != Outcome::Refused;
    const QJsonValue null(QJsonValue::Null);
    QJsonObject o = fileObject(accepted ? "accepted" : "refused", f);
    o.insert(QStringLiteral("of"), accepted ? QJsonValue(m_accepted) : null);
    o.insert(QStringLiteral("code"), accepted ? null : QJsonValue(f.code));
    o.insert(QStringLiteral("reason"), accepted ? null : QJsonValue(f.reason));
    const int row = accepted ? m_jobs.indexOfId(f.id) : -1;
    const FileInfo record = row >= 0 ? m_jobs.at(row).record : FileInfo();
    o.insert(QStringLiteral("duration"), row >= 0 ? QJsonValue(record.duration) : null);
    o.insert(QStringLiteral("durationSeconds"), row >= 0 ? JsonValues::seconds(record.duration) : null);
    o.insert(QStringLiteral("audio"), row >= 0 ? QJsonValue(record.audio) : null);
    o.insert(QStringLiteral("video"), row >= 0 ? QJsonValue(record.video) : null);
    Console::outLine(JsonValues::line(o));
}

void ConvertCommand::reportProgress(const File &f, qint64 percent, double position, double total)
{
    if (m_settings.json && (!m_sinceProgressEvent.isValid() || m_sinceProgressEvent.elapsed() >= kProgressEventMs)) {
        m_sinceProgressEvent.start();
        QJsonObject o = fileObject("progress", f);
        o.insert(QStringLiteral("of"), m_accepted);
        o.insert(QStringLiteral("percent"), percent);
        o.insert(QStringLiteral("positionSeconds"), position);
        o.insert(QStringLiteral("durationSeconds"), total);
        // Standard output and error may share one terminal: the line is drawn again below.
        m_progress->clear();
        Console::outLine(JsonValues::line(o));
    }
    m_progress->update(percent, position, total);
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
            refuse(f, problem);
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
        refuse(m_files[m_examining], reason);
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
            refuse(m_files[m_examining], RefusalReason::notHevc(m_state.videoCodec));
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
        if (f.outcome == Outcome::Pending && (f.id == 0 || !m_jobs.containsId(f.id)))
            refuse(f, getLocalString(m_signal ? "IDS_CLI_NOT_EXAMINED_SIGNAL" : "IDS_CLI_NOT_EXAMINED"));
        if (f.outcome == Outcome::Refused)
            f.printed = true;
        else
            f.number = ++m_accepted;
    }
    // The count of accepted files is known now: each file is told in the order given.
    for (const File &f : m_files)
        reportIntake(f);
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
    connect(m_engine, &ConversionEngine::outputTimeNotKept, this, [this](qint32, const QString &output, const QString &problem) {
        m_prompter.popUpMesg({FailureWording::timeNotKept(output, problem), getLocalString("IDS_BTN_POPUP_OK")});
    });
    m_runStarted = true;
    m_engine->convert();
    if (!m_state.isConversionRunning && !m_finished) { // the folder vanished since it was checked
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_FOLDER_GONE");
        m_endCode = QStringLiteral("folder-gone");
        finish();
    }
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
    connect(m_slots, &ConversionSlots::fileSettled, this,
            [this](int index, SlotOutcome outcome, const QString &detail, const QString &code, const QString &output) {
                static const Outcome outcomes[] = {Outcome::Converted, Outcome::Skipped, Outcome::Failed,
                                                   Outcome::Interrupted, Outcome::NotConverted};
                m_files[index].output = output;
                settle(m_files[index], outcomes[int(outcome)], detail, code);
            });
    connect(m_slots, &ConversionSlots::fileProgress, this, [this](int index, qint64 percent, double position, double total) {
        if (!m_settings.json)
            return; // the slots draw their own lines
        QJsonObject o = fileObject("progress", m_files.at(index));
        o.insert(QStringLiteral("of"), m_accepted);
        o.insert(QStringLiteral("percent"), percent);
        o.insert(QStringLiteral("positionSeconds"), position);
        o.insert(QStringLiteral("durationSeconds"), total);
        Console::outLine(JsonValues::line(o));
    });
    connect(m_slots, &ConversionSlots::finished, this, [this](const QString &reason, const QString &code) {
        m_endReason = reason;
        m_endCode = code;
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
        f->output = r.record.path;
        settle(*f, Outcome::Converted, getLocalString("IDS_CLI_CONVERTED").arg(r.record.path));
        return;
    }
    if (r.progress.statusString == STATFL) {
        const QString code = failedCode(f->id, QStringLiteral("length-unknown"));
        settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_LENGTH"), code);
        if (code == QLatin1String("folder-gone")) { // the run ends: no later file has a folder to go to
            m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_FOLDER_GONE");
            m_endCode = code;
        }
        return;
    }
    if (r.record.status == STATPR && !f->started) {
        f->started = true;
        m_progress->begin(counter(*f), QFileInfo(f->path).fileName());
    }
    // Drawn when the bar has taken the row's new percentage, so the position
    // and the percentage shown come from the same report of the encoder.
    if (f->started && r.progress.showsBar() && r.record.progressValue == r.progress.barText)
        reportProgress(*f, r.progress.currentStep, SecondsRule::secondsOf(m_state.duration),
                       SecondsRule::secondsOf(r.record.duration));
}

void ConvertCommand::rowLeaving(int row)
{
    // The summary takes the converted rows out of the list.
    const JobRow &r = m_jobs.at(row);
    if (File *f = fileOfId(r.record.id); f && r.record.status == STATCO) {
        f->output = r.record.path;
        settle(*f, Outcome::Converted, getLocalString("IDS_CLI_CONVERTED").arg(r.record.path));
    }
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
            settle(*f, Outcome::Skipped, getLocalString("IDS_CLI_SKIPPED_EXISTS"), QStringLiteral("name-taken"));
        else if (code == 1000) {
            if (f)
                settle(*f, Outcome::NotConverted, getLocalString("IDS_CLI_CANCELLED_EXISTS"), QStringLiteral("name-taken"));
            m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_CANCEL");
            m_endCode = QStringLiteral("cancelled");
        }
        break;
    case Q::EncoderError:
        if (f)
            settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_ENCODER"), failedCode(f->id, QStringLiteral("encoder-error")));
        if (code == 1000) {
            m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
            m_endCode = QStringLiteral("stopped");
        }
        break;
    case Q::SourceUnavailable:
        if (code == 1000 && f)
            settle(*f, Outcome::Failed, getLocalString("IDS_CLI_FAILED_SOURCE"), QStringLiteral("source-gone"));
        break;
    case Q::UnexpectedRemove:
        if (code == 1000 && f) {
            settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_SOURCE"), failedCode(f->id, QStringLiteral("source-gone")));
            m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
            m_endCode = QStringLiteral("stopped");
        }
        break;
    case Q::DiskFull:
        if (f)
            settle(*f, Outcome::Failed, failedText(f->id, "IDS_CLI_FAILED_DISKFULL"), failedCode(f->id, QStringLiteral("drive-full")));
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
        m_endCode = QStringLiteral("stopped");
        break;
    case Q::EncoderMissing:
        if (f)
            settle(*f, Outcome::Failed, getLocalString("IDS_CLI_FAILED_ENCODER_MISSING"), QStringLiteral("encoder-missing"));
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_STOP");
        m_endCode = QStringLiteral("stopped");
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
            settle(*f, Outcome::Interrupted, getLocalString("IDS_CLI_INTERRUPTED_FILE"), QStringLiteral("interrupted"));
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
    if (m_signal && m_endReason.isEmpty()) {
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_SIGNAL");
        m_endCode = QStringLiteral("interrupted");
    }
    if (m_endReason.isEmpty())
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED");
    if (m_encoderMissing && !m_runStarted) {
        m_endReason = getLocalString("IDS_CLI_FAILED_ENCODER_MISSING");
        m_endCode = QStringLiteral("encoder-missing");
    }
    if (m_endCode.isEmpty())
        m_endCode = QStringLiteral("not-reached");
    int converted = 0, skipped = 0, failed = 0, refused = 0, notStarted = 0, interrupted = 0;
    for (File &f : m_files) {
        if (f.outcome == Outcome::Pending)
            settle(f, Outcome::NotConverted, m_endReason, m_endCode);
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
    // As shells expect of a program ended by a signal: 128 and its number.
    const int status = m_signal ? 128 + m_signal : converted == m_files.size() ? 0 : 1;
    if (m_settings.json) {
        QJsonObject o;
        o.insert(QStringLiteral("event"), QStringLiteral("summary"));
        o.insert(QStringLiteral("files"), int(m_files.size()));
        o.insert(QStringLiteral("converted"), converted);
        o.insert(QStringLiteral("skipped"), skipped);
        o.insert(QStringLiteral("failed"), failed);
        o.insert(QStringLiteral("refused"), refused);
        o.insert(QStringLiteral("notStarted"), notStarted);
        o.insert(QStringLiteral("interrupted"), interrupted);
        o.insert(QStringLiteral("signal"), m_signal ? QJsonValue(signalName(m_signal)) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("exitStatus"), status);
        Console::outLine(JsonValues::line(o));
    } else {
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
    }
    emit finished(status);
}

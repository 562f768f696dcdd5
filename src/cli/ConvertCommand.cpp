// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertCommand.h"
#include "intake/TrackWording.h"

#include "CliChecks.h"
#include "Console.h"
#include "TerminalRun.h"
#include "run/FailureWording.h"
#include "FileReport.h"
#include "JsonValues.h"
#include "LocalizedStrings.h"
#include "OutcomeCodes.h"
#include "run/OutcomeCodeList.h"
#include "run/SlotPrompter.h"
#include "TerminalPrompter.h"
#include "intake/IntakeBatch.h"
#include "intake/SourceFileCheck.h"
#include "platform/VolumeInfo.h"
#include "provenance/OutputIndex.h"

#include <csignal>

#include <QFileInfo>
#include <QJsonValue>
#include <QTimer>

namespace {
// Takes the files given to convert through a first check, the intake's examination and the run,
// and turns each one's fate into a result line or JSON event, then a summary and an exit status.
// The slots start first, so a file judged by the intake is handed over while later ones are still
// examined. Results and progress that come meanwhile are held until intakeFinished, because their
// lines need the count of accepted files. From then on results are told strictly in the order
// given, and finish runs once both the intake and the run are over. A file's position in m_files
// is its identity throughout: slots, held results and labels all refer to it by that index.
QString signalName(int number)
{
    switch (number) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    // A signal without a name here still gets a readable word from its number: 3 gives "SIG3".
    default: return QStringLiteral("SIG%1").arg(number);
    }
}

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}
}

// The same keys are written in every summary, so a reader need not test for their presence: an
// empty code or reason and a signal of 0 become null.
QJsonObject ConvertCommand::summaryObject(const Summary &summary)
{
    const auto textOrNull = [](const QString &text) { return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); };
    QJsonObject o;
    o.insert(QStringLiteral("event"), QStringLiteral("summary"));
    o.insert(QStringLiteral("schema"), JsonValues::kSchema);
    o.insert(QStringLiteral("files"), summary.files);
    o.insert(QStringLiteral("converted"), summary.converted);
    o.insert(QStringLiteral("alreadyConverted"), summary.alreadyConverted);
    o.insert(QStringLiteral("skipped"), summary.skipped);
    o.insert(QStringLiteral("failed"), summary.failed);
    o.insert(QStringLiteral("refused"), summary.refused);
    o.insert(QStringLiteral("notStarted"), summary.notStarted);
    o.insert(QStringLiteral("interrupted"), summary.interrupted);
    o.insert(QStringLiteral("salvaged"), summary.salvaged);
    o.insert(QStringLiteral("signal"), summary.signal ? QJsonValue(signalName(summary.signal)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("exitStatus"), summary.exitStatus);
    o.insert(QStringLiteral("code"), textOrNull(OutcomeCodeList::listed(summary.code)));
    o.insert(QStringLiteral("reason"), textOrNull(summary.reason));
    return o;
}

// The order of the files is fixed here. Entries are not moved or removed later, because the index
// into m_files is what the slots and the held results carry.
ConvertCommand::ConvertCommand(QStringList files, Settings settings, TerminalPrompter &prompter, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_prompter(prompter)
{
    // A default that can be replaced before start, which passes it on to the intake.
    volumeQuery = [](const QString &folder) { return VolumeInfo().query(folder); };
    for (const QString &path : files)
        m_files.append(File{path});
    m_state.fileListStr = getLocalString("IDS_TXT_FILELIST");
    m_state.outputFolder = m_settings.outputFolder;
}

// Dependents go first: the intake holds a reference to its prompter, and that prompter one to the
// slots' shared prompter.
ConvertCommand::~ConvertCommand()
{
    delete m_intake;
    m_intakePrompter.reset();
    delete m_slots;
}

// The third accepted file reads "[3/…]" during the intake and "[3/12]" once 12 are known to be
// accepted.
QString ConvertCommand::counter(const File &f) const
{
    // The count of accepted files is known once the intake is over.
    return m_intakeDone ? QStringLiteral("[%1/%2]").arg(f.number).arg(m_accepted)
                        : QStringLiteral("[%1/\u2026]").arg(f.number);
}

// A number of 0 means the file was not accepted, or not yet, so the name stands alone.
QString ConvertCommand::label(const File &f) const
{
    const QString name = QFileInfo(f.path).fileName();
    return f.number > 0 ? counter(f) + QLatin1Char(' ') + name : name;
}

// The keys common to the per-file events. An unnumbered file has null as its number, not 0.
QJsonObject ConvertCommand::fileObject(const char *event, const File &f) const
{
    QJsonObject o;
    o.insert(QStringLiteral("event"), QLatin1String(event));
    o.insert(QStringLiteral("path"), f.path);
    o.insert(QStringLiteral("name"), QFileInfo(f.path).fileName());
    o.insert(QStringLiteral("number"), f.number > 0 ? QJsonValue(f.number) : QJsonValue(QJsonValue::Null));
    return o;
}

// Every line goes through the outbox, even when it could be printed at once, so that it cannot
// overtake lines still waiting for a question to be answered.
void ConvertCommand::print(const QString &line)
{
    m_outbox.append(line);
    flushOutbox();
}

void ConvertCommand::flushOutbox()
{
    if (m_outbox.isEmpty())
        return;
    // Once m_finished is set an open question no longer holds lines back, because finish must get
    // the summary out before it reports the end.
    if (!m_finished && m_slots && m_slots->questionOpen()) {
        // Not into a question's line: printed once it has been answered.
        if (!m_flushPending) {
            // One timer at a time is enough, since a single flush prints all that has gathered.
            // Without the flag each line printed during a question would start its own chain of
            // retries.
            m_flushPending = true;
            QTimer::singleShot(50, this, [this] {
                m_flushPending = false;
                flushOutbox();
            });
        }
        return;
    }
    // The outbox is emptied before anything is printed, so a line added while printing goes into a
    // fresh list and none is printed twice.
    const QStringList lines = std::exchange(m_outbox, {});
    if (m_slots)
        m_slots->printAbove(lines);
    else
        for (const QString &line : lines)
            Console::outLine(line);
}

// Gives a file its final outcome and prints its one result line. The first outcome stands: a later
// call for the same file, or one for a refused file, does nothing.
void ConvertCommand::settle(File &f, Outcome outcome, const QString &detail, const QString &code)
{
    if (f.outcome != Outcome::Pending)
        return;
    f.outcome = outcome;
    f.detail = detail;
    f.code = code;
    f.printed = true;
    // Tracks left out are told only for a converted file. The text was stored when the file was
    // admitted, whatever became of it afterwards.
    const QString leftOut = outcome == Outcome::Converted ? f.leftOut : QString();
    if (!m_settings.json) {
        print(QStringLiteral("%1  %2").arg(label(f), leftOut.isEmpty() ? detail : detail + QStringLiteral("; ") + leftOut));
        return;
    }
    // Indexed by the value of Outcome, so the words must stand in the order of its enumerators,
    // and a new outcome needs its word at the matching place.
    static const char *const outcomeWords[] = {"pending", "refused", "converted", "skipped",
                                               "failed", "interrupted", "not-converted", "already-converted", "salvaged"};
    QJsonObject o = fileObject("result", f);
    o.insert(QStringLiteral("outcome"), QLatin1String(outcomeWords[int(outcome)]));
    o.insert(QStringLiteral("output"), textOrNull(f.output));
    o.insert(QStringLiteral("code"), textOrNull(OutcomeCodeList::listed(code)));
    // Only a converted file has a null reason. One already converted carries its detail here,
    // which names the earlier output.
    o.insert(QStringLiteral("reason"), outcome == Outcome::Converted ? QJsonValue(QJsonValue::Null) : QJsonValue(detail));
    o.insert(QStringLiteral("leftOut"), textOrNull(leftOut));
    print(JsonValues::line(o));
}

// Only records the refusal; reportIntake prints it once the intake is over. It overwrites what is
// there, so callers make sure that the file is still pending.
void ConvertCommand::refuse(File &f, const QString &reason, const QString &code)
{
    f.outcome = Outcome::Refused;
    f.reason = reason;
    // A code given by the caller wins; otherwise it is derived from the reason, before that is
    // worked into the longer detail text.
    f.code = code.isEmpty() ? OutcomeCodes::ofRefusal(reason) : code;
    f.detail = getLocalString("IDS_CLI_REFUSED").arg(reason);
}

// Called for each file once the count is final. As plain text only refusals are told here, since
// an accepted file gets its line when it settles.
void ConvertCommand::reportIntake(const File &f)
{
    if (!m_settings.json) {
        if (f.outcome == Outcome::Refused)
            print(QStringLiteral("%1  %2").arg(QFileInfo(f.path).fileName(), f.detail));
        return;
    }
    // Accepted and refused files carry the same keys; what does not apply is null.
    const bool accepted = f.outcome != Outcome::Refused;
    const QJsonValue null(QJsonValue::Null);
    QJsonObject o = fileObject(accepted ? "accepted" : "refused", f);
    o.insert(QStringLiteral("of"), accepted ? QJsonValue(m_accepted) : null);
    o.insert(QStringLiteral("code"), accepted ? null : QJsonValue(OutcomeCodeList::listed(f.code)));
    o.insert(QStringLiteral("reason"), accepted ? null : QJsonValue(f.reason));
    // A row of -1 leaves the duration, audio and video keys null: the file was refused or has no
    // row in m_jobs.
    const int row = accepted ? m_jobs.indexOfId(f.id) : -1;
    const FileInfo record = row >= 0 ? m_jobs.at(row).record : FileInfo();
    o.insert(QStringLiteral("duration"), row >= 0 ? QJsonValue(record.duration) : null);
    o.insert(QStringLiteral("durationSeconds"), row >= 0 ? JsonValues::seconds(record.duration) : null);
    o.insert(QStringLiteral("audio"), row >= 0 ? QJsonValue(record.audio) : null);
    o.insert(QStringLiteral("video"), row >= 0 ? QJsonValue(record.video) : null);
    print(JsonValues::line(o));
}

// ---- intake ------------------------------------------------------------------

void ConvertCommand::start()
{
    // The questions come from the slots' threads and the intake's: each is
    // reported by the one that asked.
    m_prompter.beforePrint = nullptr;
    m_prompter.answered = nullptr;
    // The slots must exist before anything below: the intake's prompter shares theirs, and admit
    // hands files to them.
    startSlots();

    QStringList intakePaths;
    for (int i = 0; i < m_files.size(); ++i) {
        File &f = m_files[i];
        const QString problem = CliChecks::fileProblem(f.path);
        if (!problem.isEmpty()) {
            refuse(f, problem);
            continue;
        }
        // Made absolute before the index is asked and the intake starts, so that both, and the
        // events printed later, use the same path. A file refused just above keeps the path as it
        // was given.
        f.path = SourceFileCheck::absoluteSource(f.path);
        // Converted before, as this machine's index knows: done without a probe
        // (a rerun of a whole card costs no encoder start per clip).
        if (!m_settings.again) {
            const QString output = knownOutput(f.path);
            if (!output.isEmpty()) {
                // The outcome stays pending until the held result is settled. This flag keeps
                // intakeFinished from refusing the file as not examined, and lets it be numbered
                // although it has no row.
                f.knownConverted = true;
                ConversionResult known;
                known.outcome = ConversionOutcome::AlreadyConverted;
                known.detail = getLocalString("IDS_CLI_ALREADY_CONVERTED").arg(output);
                known.code = QStringLiteral("already-converted");
                known.output = output;
                m_heldResults.append({i, known});
                continue;
            }
        }
        // Maps the intake's positions back to m_files. With four files of which the second is
        // refused and the third known, it holds 0 and 3, so the intake's second file is
        // m_files[3].
        m_intakeIndex.append(i);
        intakePaths.append(f.path);
    }
    if (intakePaths.isEmpty()) {
        // Nothing is left to examine, but the end is still reported from the event loop, after
        // start has returned.
        QTimer::singleShot(0, this, &ConvertCommand::intakeFinished);
        return;
    }

    // Its questions wait for the slots' questions, and theirs for its own.
    m_intakePrompter = std::make_unique<SlotPrompter>(
        m_slots->sharedPrompter(),
        [this](const Question &q, Choice) {
            // The message is recognised by the text before its first placeholder, as the rest
            // varies. An empty prefix is ruled out below because it would match every notice.
            const QString missing = getLocalString("IDS_TXT_ENCODER_MISSING").section(QLatin1Char('%'), 0, 0);
            if (q.kind == QuestionKind::Notice && !missing.isEmpty() && q.message.startsWith(missing))
                m_encoderMissing = true;
        },
        SlotPrompter::Waiting::RunningEvents);
    m_intake = new IntakeBatch(m_jobs, m_state, *m_intakePrompter, m_choices);
    m_intake->volumeQuery = volumeQuery;
    m_intake->listUnreadable = false; // each file gets its own line instead
    connect(m_intake, &IntakeBatch::fileUnreadable, this, [this](const QString &, const QString &reason) {
        // No file is under examination at -1. A file that already has an outcome keeps its first
        // reason.
        if (m_examining < 0 || m_files[m_examining].outcome != Outcome::Pending)
            return;
        refuse(m_files[m_examining], reason);
    });
    connect(m_intake, &IntakeBatch::progress, this, [this](int current, int) {
        // The file before this one has been judged: it may be converted while the rest are examined.
        admit(m_examining);
        // current counts from 1, hence the subtraction. At 2 the first file has just been admitted
        // and the index moves to m_intakeIndex[1]; a position out of range gives -1, for no file.
        m_examining = m_intakeIndex.value(current - 1, -1);
        m_state.videoCodec.clear(); // so a file without video is not judged by the previous one's codec
    });
    connect(&m_jobs, &JobList::inserted, this, [this](int row) {
        // The id is kept rather than the row, because rows shift when others are removed.
        if (m_examining >= 0)
            m_files[m_examining].id = m_jobs.at(row).record.id;
    });
    connect(&m_jobs, &JobList::aboutToRemove, this, [this](int row) {
        if (m_signal || m_encoderMissing)
            return; // the file was not judged
        // A row removed while its own file is examined means that the intake turned the file down
        // for its codec. The id is compared so that the removal of another row refuses nothing.
        if (m_examining >= 0 && m_files[m_examining].id == m_jobs.at(row).record.id
            && m_files[m_examining].outcome == Outcome::Pending) {
            refuse(m_files[m_examining], RefusalReason::notHevc(m_state.videoCodec));
        }
    });
    connect(m_intake, &IntakeBatch::finished, this, &ConvertCommand::intakeFinished);
    // Started only after all the connections above, so that no signal sent from within start is
    // missed.
    m_intake->start(intakePaths, IntakeBatch::Kind::AddFiles);
}

// Returns the path of an earlier output of this source, or an empty string, with which the file
// goes through the intake as usual. An index that cannot be opened counts as knowing nothing.
QString ConvertCommand::knownOutput(const QString &sourcePath) const
{
    OutputIndex index;
    if (!index.isOpen())
        return {};
    // The slash keeps a sibling folder out: with "/out" as the output folder, "/out2/a.mp4" does
    // not match. Outputs in its subfolders do.
    const QString folder = m_settings.outputFolder + QLatin1Char('/');
    // An output counts only if it was recorded as good and its size and modification time on disk
    // are still those recorded. One changed since then makes the source convert again.
    for (const OutputIndex::Output &o : index.outputsOf(index.sourceFingerprint(sourcePath)))
        if (o.ok && o.path.startsWith(folder) && OutputIndex::stampOf(o.path) == OutputIndex::Stamp{o.size, o.mtimeMs})
            return o.path;
    return {};
}

// Numbers the files known as converted that stand before the given index, or all of them for a
// negative one. If the first file is known and the second is being admitted, they get 1 and 2,
// though the first never passed the intake. Files already numbered are left alone.
void ConvertCommand::numberKnownBefore(int fileIndex)
{
    const int end = fileIndex < 0 ? int(m_files.size()) : fileIndex;
    for (int i = 0; i < end; ++i)
        if (m_files[i].knownConverted && m_files[i].number == 0)
            m_files[i].number = ++m_accepted;
}

// Hands a judged file to the slots, at most once: a file with a number, an outcome or no row in
// m_jobs is passed over. After a signal no file is handed over.
void ConvertCommand::admit(int fileIndex)
{
    if (fileIndex < 0 || m_signal || m_finished)
        return;
    numberKnownBefore(fileIndex);
    File &f = m_files[fileIndex];
    const int row = f.id != 0 ? m_jobs.indexOfId(f.id) : -1;
    if (f.outcome != Outcome::Pending || f.number > 0 || row < 0)
        return;
    // Numbered before the label is built, since the label shows the number.
    f.number = ++m_accepted;
    f.handedOver = true;
    // A copy, so the chosen profile and resolution reach the slots without changing the row in
    // m_jobs.
    JobRow job = m_jobs.at(row);
    f.leftOut = TrackWording::leftOutText(job.record.tracks);
    applyChosenProfile(job);
    // Tells finish that the encoder was there for at least one file, so a missing encoder is not
    // named as the reason for the whole run.
    m_runStarted = true;
    m_slots->addJob({fileIndex, label(f), job, m_intakeDone});
}

void ConvertCommand::intakeFinished()
{
    if (m_finished || m_intakeDone)
        return;
    // The last file has no successor whose progress signal would admit it, so it is done here.
    admit(m_examining);
    m_examining = -1;
    numberKnownBefore(-1);
    for (File &f : m_files) {
        if (f.knownConverted)
            continue; // its result is held below
        // Still pending without a row means that no verdict was reached, for instance after a
        // cancelled intake.
        if (f.outcome == Outcome::Pending && (f.id == 0 || !m_jobs.containsId(f.id)))
            refuse(f, getLocalString(m_signal ? "IDS_CLI_NOT_EXAMINED_SIGNAL" : "IDS_CLI_NOT_EXAMINED"));
        if (f.outcome == Outcome::Refused)
            f.printed = true;
        else if (f.number == 0)
            f.number = ++m_accepted; // examined, but a signal came before it was handed over
    }
    // Set before the first report, because counter reads it to show the total, and results
    // arriving from now on go straight to settleFromSlot.
    m_intakeDone = true;
    // The count of accepted files is known now: each file is told in the order given,
    // then the results that came meanwhile.
    for (const File &f : m_files)
        reportIntake(f);
    // These files were handed over with a provisional label. Their index is worked out from their
    // place in the array.
    for (const File &f : m_files)
        if (f.handedOver)
            m_slots->setLabel(int(&f - m_files.data()), label(f));
    // Progress goes before the held results, so a file's progress event cannot follow its result.
    for (const HeldProgress &p : std::exchange(m_heldProgress, {}))
        if (m_files.at(p.fileIndex).outcome == Outcome::Pending)
            reportProgress(p);
    for (const HeldResult &r : std::exchange(m_heldResults, {}))
        settleFromSlot(r);
    // Given only now, when every accepted file has been handed over or will not be; the slots then
    // know the whole batch.
    m_slots->endOfJobs();
    if (m_slotsDone) // the run had already ended
        finish();
}

// ---- the run -----------------------------------------------------------------

void ConvertCommand::applyChosenProfile(JobRow &row) const
{
    // Without a chosen profile the row keeps the one it has. The choice is written to the record
    // and to the row's own field, which must agree.
    if (const int k = m_settings.profileIndex.value_or(-1); k >= 0) {
        row.record.profile = m_choices.comboBoxItems.value(k);
        row.record.cmb = m_choices.cmbItems.value(k);
        row.record.profileForCol = row.record.cmb;
        row.cmb = row.record.cmb;
    }
    if (!m_settings.resolution.isEmpty()) {
        row.record.resolution = m_settings.resolution;
        row.resolutionForTable = m_settings.resolution;
    }
    row.record.convertAgain = m_settings.again;
}

void ConvertCommand::startSlots()
{
    // Builds the run and connects it. What comes back during the intake is only stored, since
    // neither its lines nor its events may go before those of the intake.
    RunSettings run;
    run.atOnce = m_settings.jobs;
    run.outputFolder = m_settings.outputFolder;
    run.keepMetadata = m_settings.keepMetadata;
    run.layout = CardNames::layoutOf(m_settings.layout);
    run.damagedSources = m_settings.damagedSources.value_or(DamagedSources::Ask);
    m_slots = new TerminalRun(run, m_prompter);
    connect(m_slots, &TerminalRun::fileSettled, this, [this](int index, const ConversionResult &result) {
        const HeldResult r{index, result};
        if (m_intakeDone)
            settleFromSlot(r);
        else
            m_heldResults.append(r); // after the intake's lines, which need the count of files
    });
    connect(m_slots, &TerminalRun::fileProgress, this, [this](int index, qint64 percent, double position, double total) {
        if (!m_settings.json)
            return; // the slots draw their own lines
        const HeldProgress p{index, percent, position, total};
        // Held progress is keyed by file, so only the latest state of each is told after the
        // intake.
        if (m_intakeDone)
            reportProgress(p);
        else
            m_heldProgress.insert(index, p); // a file's events follow its "accepted" one
    });
    connect(m_slots, &TerminalRun::finished, this, [this](const RunStop &why) {
        // The first reason known stays, so an end reported later cannot replace it.
        if (m_endReason.isEmpty()) {
            m_endReason = why.reason;
            m_endCode = why.code;
        }
        m_slotsDone = true;
        // A run stopped while files are still examined: they are told as not converted once it is over.
        if (m_intakeDone)
            finish();
    });
}

// Called only once the intake is over, so "of" is the final count.
void ConvertCommand::reportProgress(const HeldProgress &p)
{
    QJsonObject o = fileObject("progress", m_files.at(p.fileIndex));
    o.insert(QStringLiteral("of"), m_accepted);
    o.insert(QStringLiteral("percent"), p.percent);
    o.insert(QStringLiteral("positionSeconds"), JsonValues::seconds(p.position));
    o.insert(QStringLiteral("durationSeconds"), JsonValues::seconds(p.total));
    print(JsonValues::line(o));
}

ConvertCommand::Outcome ConvertCommand::outcomeOf(ConversionOutcome outcome)
{
    switch (outcome) {
    case ConversionOutcome::Converted: return Outcome::Converted;
    case ConversionOutcome::Skipped: return Outcome::Skipped;
    case ConversionOutcome::Failed: return Outcome::Failed;
    case ConversionOutcome::Interrupted: return Outcome::Interrupted;
    case ConversionOutcome::NotConverted: return Outcome::NotConverted;
    case ConversionOutcome::AlreadyConverted: return Outcome::AlreadyConverted;
    case ConversionOutcome::Salvaged: return Outcome::Salvaged;
    }
    // Reached only by a value outside the enumeration; it is then counted as not converted.
    return Outcome::NotConverted;
}

// Stores the result, then tells as many as are due. Every file before m_nextResult has its
// outcome. If the results of the second and third files come before the first's, both wait; when
// the first arrives all three are told in one pass. Refused files are stepped over.
void ConvertCommand::settleFromSlot(const HeldResult &r)
{
    // In the order the files were given: a file known converted before the
    // run is told when the files before it have been.
    m_orderedResults.insert(r.fileIndex, r);
    while (m_nextResult < m_files.size()) {
        File &f = m_files[m_nextResult];
        if (f.outcome == Outcome::Pending) {
            auto it = m_orderedResults.find(m_nextResult);
            if (it == m_orderedResults.end())
                break;
            // Set before settle, which writes the output into the JSON event.
            f.output = it->result.output;
            settle(f, outcomeOf(it->result.outcome), it->result.detail, it->result.code);
            m_orderedResults.erase(it);
        }
        ++m_nextResult;
    }
}

// Only the first signal counts; further ones, and one after the end, are ignored.
void ConvertCommand::interrupt(int signalNumber)
{
    if (m_finished || m_signal)
        return;
    // Set before anything is stopped, so that handlers called on the way admit no further file and
    // do not take a removed row for a refusal.
    m_signal = signalNumber;
    m_slots->interrupt(); // every slot's encoder ends and its partial output goes
    if (m_intake && m_intake->isRunning()) {
        // An open question is ended first, as the intake may be waiting for its answer.
        m_prompter.abortQuestions();
        m_intake->cancel(); // finishes the batch
    }
}

// Settles what is left, counts the outcomes and ends the command, once. Files without a result
// share one reason: the run's own if it gave one, else the signal, else a general text.
void ConvertCommand::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_signal && m_endReason.isEmpty()) {
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED_SIGNAL");
        m_endCode = QStringLiteral("interrupted");
    }
    if (m_endReason.isEmpty())
        m_endReason = getLocalString("IDS_CLI_NOT_CONVERTED");
    // Overrides the reasons above, but only if no file was handed to the slots.
    if (m_encoderMissing && !m_runStarted) {
        m_endReason = getLocalString("IDS_CLI_FAILED_ENCODER_MISSING");
        m_endCode = QStringLiteral("encoder-missing");
    }
    if (m_endCode.isEmpty())
        m_endCode = QStringLiteral("not-reached");
    int converted = 0, skipped = 0, failed = 0, refused = 0, notStarted = 0, interrupted = 0, already = 0, salvaged = 0;
    for (File &f : m_files) {
        // A result can still be parked here because a file before it never got one. It is used
        // now, so that a file really converted is not told as not converted.
        if (f.outcome == Outcome::Pending && m_orderedResults.contains(int(&f - m_files.data()))) {
            const HeldResult r = m_orderedResults.take(int(&f - m_files.data()));
            f.output = r.result.output;
            settle(f, outcomeOf(r.result.outcome), r.result.detail, r.result.code);
        }
        if (f.outcome == Outcome::Pending)
            settle(f, Outcome::NotConverted, m_endReason, m_endCode);
        switch (f.outcome) {
        case Outcome::Converted: ++converted; break;
        case Outcome::Refused: ++refused; break;
        case Outcome::Failed: ++failed; break;
        case Outcome::Interrupted: ++interrupted; break;
        case Outcome::NotConverted: ++notStarted; break;
        case Outcome::AlreadyConverted: ++already; break;
        case Outcome::Salvaged: ++salvaged; break;
        // Only skipped files get here: the other outcomes have their own case, and none is pending
        // after the settling above.
        default: ++skipped; break;
        }
    }
    // Result lines held back by a question are printed before the summary.
    flushOutbox();
    // As shells expect of a program ended by a signal: 128 and its number.
    // A source converted before is done as much as one converted now.
    const int status = m_signal ? 128 + m_signal : converted + already == m_files.size() ? 0 : 1;
    if (m_settings.json) {
        Summary total;
        total.files = int(m_files.size());
        total.converted = converted;
        total.alreadyConverted = already;
        total.skipped = skipped;
        total.failed = failed;
        total.refused = refused;
        total.notStarted = notStarted;
        total.interrupted = interrupted;
        total.salvaged = salvaged;
        total.signal = m_signal;
        // With three files, two converted and one already converted, the status is 0; had one been
        // refused it would be 1. After SIGINT, which is 2, it is 130 whatever was converted.
        total.exitStatus = status;
        print(JsonValues::line(summaryObject(total)));
    } else {
        // Each arg fills the lowest placeholder left, so the order of these calls must match the
        // numbering in the localized text.
        QString summary = getLocalString("IDS_CLI_SUMMARY")
                              .arg(converted)
                              .arg(m_files.size())
                              .arg(skipped)
                              .arg(failed)
                              .arg(refused)
                              .arg(notStarted);
        if (already > 0)
            summary += QStringLiteral("; ") + getLocalString("IDS_CLI_SUMMARY_ALREADY").arg(already);
        if (salvaged > 0)
            summary += QStringLiteral("; ") + getLocalString("IDS_CLI_SUMMARY_SALVAGED").arg(salvaged);
        if (m_signal)
            summary += QStringLiteral("; ") + getLocalString("IDS_CLI_SUMMARY_SIGNAL").arg(interrupted);
        print(summary);
    }
    // Comes last, after the summary has been passed on for printing, since the receiver may end
    // the program on it.
    emit finished(status);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "IntakeBatch.h"

#include "JobList.h"
#include "LocalizedStrings.h"
#include "ProfileChoices.h"
#include "Prompter.h"
#include "ResolutionOffer.h"
#include "RunState.h"
#include "intake/MediaProbe.h"
#include "intake/MovieFolders.h"
#include "intake/NewJobRow.h"
#include "intake/ProbeParser.h"
#include "intake/SlowCardPrompt.h"
#include "intake/SourceDamage.h"
#include "intake/CopyInProgress.h"
#include "intake/CopyWatch.h"
#include "intake/SourceFileCheck.h"
#include "intake/TrackWording.h"
#include "platform/EncoderLocator.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcIntake, "reelvane.intake")

IntakeBatch::IntakeBatch(JobList &jobs, RunState &state, Prompter &prompter, const ProfileChoices &choices,
                         QObject *parent)
    : QObject(parent), m_jobs(jobs), m_state(state), m_prompter(prompter), m_choices(choices)
{
    connect(&m_probes, &ParallelProbes::roomFreed, this, &IntakeBatch::fillAhead);
    volumeQuery = [](const QString &folder) { return VolumeInfo().query(folder); };
    encoderPath = &EncoderLocator::encoderPath;
}

IntakeBatch::~IntakeBatch()
{
    delete m_probe;
}

bool IntakeBatch::start(const QStringList &paths, Kind kind)
{
    if (m_running)
        return false;
    m_running = true;
    // A folder or card stands for the movie files inside it.
    m_paths = MovieFolders::expand(paths);
    m_next = 0;
    m_refused.clear();
    m_encoderMessageShown = false;
    m_unreadable.clear();
    m_currentId = 0;
    ++m_batch;
    m_probes.clear();
    m_probes.setLimit(ParallelProbes::defaultLimit()); // read per batch: tests and benchmarks set it
    m_planned = QVector<Planned>(m_paths.size());
    for (int i = 0; i < m_paths.size(); ++i)
        m_planned[i].path = SourceFileCheck::absoluteSource(m_paths.at(i));
    m_head = -1;
    m_nextToPlan = 0;
    if (kind == Kind::AddFiles)
        m_state.checkStatusForSdCardDelay = false;
    QTimer::singleShot(0, this, &IntakeBatch::nextFile);
    return true;
}

int IntakeBatch::currentRow() const
{
    return m_currentId ? m_jobs.indexOfId(m_currentId) : -1;
}

void IntakeBatch::nextFile()
{
    if (!m_running)
        return;
    if (m_next >= m_paths.size()) {
        endBatch();
        return;
    }
    const int index = m_next++;
    m_head = index;
    // The window's progress dialog updates here and may run the event loop:
    // a Cancel pressed meanwhile has already ended the batch.
    emit progress(m_next, m_paths.size());
    if (!m_running)
        return;
    ++m_state.itemId; // used up even if the file is refused or never looked at
    Planned &head = m_planned[index];
    if (!head.checked)
        checkFile(head);
    if (head.needsLook) {
        // Changed a moment ago: a short look tells a copy still coming in from a
        // file just finished.
        head.needsLook = false;
        const quint64 batch = m_batch;
        QTimer::singleShot(CopyInProgress::kLookMilliseconds, this, [this, batch, index] {
            if (batch != m_batch || !m_running)
                return;
            Planned &f = m_planned[index];
            f.beingWritten = CopyInProgress::changedDuringLook(f.path, f.look);
            examineHead(index);
        });
        return;
    }
    examineHead(index);
}

void IntakeBatch::examineHead(int index)
{
    const QString path = m_planned.at(index).path;
    Planned &file = m_planned[index];
    if (file.beingWritten && m_probes.isStarted(index))
        m_probes.collect(index, [](const ParallelProbes::Outcome &) {}); // it read a part of the file
    if (file.beingWritten && copyWatch) {
        // Not probed now: its row waits and the file comes back when the copy settles.
        copyWatch->watch(path);
        emit counterChanged();
        m_nextToPlan = qMax(m_nextToPlan, index + 1);
        fillAhead();
        QTimer::singleShot(0, this, &IntakeBatch::nextFile);
        return;
    }
    if (file.beingWritten)
        file.problem = getLocalString("IDS_TXT_SOURCE_BEING_WRITTEN");
    if (!file.problem.isEmpty()) {
        unreadable(path, file.problem);
        m_nextToPlan = qMax(m_nextToPlan, index + 1);
        fillAhead();
        QTimer::singleShot(0, this, &IntakeBatch::nextFile);
        return;
    }
    if (!file.looked) {
        file.removable = volumeQuery(QFileInfo(path).path()).removable;
        file.looked = true;
    }
    if (file.removable) {
        qint64 code = m_state.resultStoredForSdCardDelay;
        if (!m_state.checkStatusForSdCardDelay) {
            emit questionOpening();
            code = popUpforSdCardDelay(m_prompter, m_state, path);
            emit questionClosed();
        }
        if (!m_running)
            return; // cancelled while the question was open
        if (code == 1000) {
            endBatch(); // this file and every later one are left out
            return;
        }
    }
    m_planned[index].cleared = true;
    addOneFile(index);
}

void IntakeBatch::checkFile(Planned &file)
{
    file.problem = SourceFileCheck::problem(file.path);
    file.checked = true;
    if (!file.problem.isEmpty())
        return;
    // A copy still coming in would be probed as cut off or damaged.
    const CopyInProgress::FirstLook first = CopyInProgress::firstLook(file.path);
    file.look = first.look;
    file.beingWritten = first.held;
    file.needsLook = first.needsLook;
}

bool IntakeBatch::answerReusable() const
{
    return m_state.checkStatusForSdCardDelay && m_state.resultStoredForSdCardDelay != 1000;
}

// Starts probes of the files after the current one while there is room. It
// stops at a card file whose question has not been answered yet: such a file
// is not read before, and the files after it wait with it.
void IntakeBatch::fillAhead()
{
    if (!m_running || m_filling || m_head < 0)
        return;
    m_filling = true;
    // Answers kept waiting are bounded: a few rounds of probes past the current file.
    const int horizon = m_head + 4 * m_probes.limit();
    while (m_running && m_probes.hasRoom() && !m_probes.encoderFailed() && m_nextToPlan < m_planned.size()
           && m_nextToPlan <= horizon) {
        Planned &file = m_planned[m_nextToPlan];
        if (!file.looked) {
            file.removable = volumeQuery(QFileInfo(file.path).path()).removable;
            file.looked = true;
        }
        if (file.removable && !file.cleared && !answerReusable())
            break;
        if (!file.checked)
            checkFile(file);
        const int index = m_nextToPlan++;
        // A file that changed a moment ago is probed ahead all the same: its look
        // at its turn compares with the state from before this probe began.
        if (file.problem.isEmpty() && !file.beingWritten)
            m_probes.start(index, encoderPath(), file.path);
    }
    m_filling = false;
}

void IntakeBatch::addOneFile(int index)
{
    const QString path = m_planned.at(index).path;
    const bool removable = m_planned.at(index).removable;
    const JobRow row = newJobRow(qint32(m_state.itemId), path, m_state.outputFolder, m_choices);
    m_jobs.append(row);
    m_currentId = row.record.id;
    m_currentRemovable = removable;
    m_notedVideo.clear();

    if (!m_probes.isStarted(index))
        m_probes.start(index, encoderPath(), path);
    m_nextToPlan = qMax(m_nextToPlan, index + 1);
    fillAhead();
    const quint64 batch = m_batch;
    m_probes.collect(index, [this, batch](const ParallelProbes::Outcome &outcome) {
        if (batch == m_batch && m_running)
            delivered(outcome);
    });
}

void IntakeBatch::delivered(const ParallelProbes::Outcome &outcome)
{
    switch (outcome.kind) {
    case ParallelProbes::Outcome::Finished:
        collected(outcome.text);
        break;
    case ParallelProbes::Outcome::FailedToStart:
        encoderMissing(outcome.program, outcome.reason);
        break;
    case ParallelProbes::Outcome::TimedOut:
        probeTimedOut();
        break;
    }
}

void IntakeBatch::collected(const QString &text)
{
    if (!m_running)
        return;
    const int row = currentRow();
    if (row < 0) {
        judge(); // the row went while it was examined: go on with the next file
        return;
    }
    m_jobs.modify(row, [&](JobRow &jr) {
        const ProbeParser::Result found = ProbeParser::parse(text, jr.record, m_state);
        if (found.hevc) {
            const ResolutionOffer offer = ResolutionOffers::offerFor(m_choices, found.geometry);
            jr.record.resolutionID = offer.id;
            jr.resolutionForTable = offer.defaultResolution;
            jr.record.resolution = offer.defaultResolution;
            jr.record.geometry = found.geometry;
        }
        m_notedVideo = jr.record.video;
    });
    emit rowsChanged();

    // A damaged movie is named with its reason, not taken for a file of another kind.
    if (m_notedVideo != QLatin1String("HEVC")) {
        const QString damage = SourceDamage::probeProblem(text, m_jobs.at(row).record.srcpath);
        if (!damage.isEmpty()) {
            dropAsUnreadable(damage);
            return;
        }
    }

    // A card that answered slowly may not have shown the length yet: ask once more.
    if (m_currentRemovable && m_jobs.at(row).record.duration.size() < 8) {
        if (m_probe)
            m_probe->deleteLater();
        m_probe = new MediaProbe(this);
        connect(m_probe, &MediaProbe::block, this, &IntakeBatch::streamBlock);
        connect(m_probe, &MediaProbe::finished, this, &IntakeBatch::judge);
        connect(m_probe, &MediaProbe::failedToStart, this, &IntakeBatch::judge);
        // The first answer stands when the second read gets no answer.
        connect(m_probe, &MediaProbe::timedOut, this, &IntakeBatch::judge);
        m_probe->start(encoderPath(), m_jobs.at(row).record.srcpath);
        return;
    }
    judge();
}

void IntakeBatch::streamBlock(const QString &text)
{
    const int row = currentRow();
    if (row < 0 || !m_probe)
        return;
    bool closeAfter = false;
    bool interrupt = false;
    m_jobs.modify(row, [&](JobRow &jr) {
        interrupt = !ProbeParser::takeDuration(text, jr.record);
        ProbeParser::takeAudio(text, jr.record, m_state);
        // The tracks were read whole the first time; a block names only the first.
        if (!jr.record.tracks.audio.isEmpty())
            jr.record.audio = TrackWording::audioSummary(jr.record.tracks);
        if (ProbeParser::videoTag(text) >= 0) {
            ProbeParser::takeVideoCodec(text, jr.record, m_state);
            closeAfter = true;
        }
    });
    if (interrupt)
        m_probe->interrupt();
    if (closeAfter)
        m_probe->closeStream();
}

void IntakeBatch::judge()
{
    if (!m_running)
        return;
    if (m_probe)
        m_probe->deleteLater();
    m_probe = nullptr;
    if (currentRow() >= 0 && m_notedVideo != QLatin1String("HEVC"))
        refuseCurrent();
    if (!m_running)
        return; // ended while the notice was open
    if (const int row = currentRow(); row >= 0)
        emit rowKept(m_currentId, m_jobs.at(row).record.srcpath);
    m_currentId = 0;
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
    QTimer::singleShot(0, this, &IntakeBatch::nextFile);
}

void IntakeBatch::refuseCurrent()
{
    if (const int row = currentRow(); row >= 0)
        m_refused.append(QFileInfo(m_jobs.at(row).record.srcpath).fileName());
    dropCurrentRow();
}

QString IntakeBatch::namedList(const QString &head, const QStringList &names)
{
    // Up to ten names; a card's hundred refused clips do not fill the screen.
    constexpr int shown = 10;
    QStringList lines{head};
    lines += names.mid(0, shown);
    if (names.size() > shown)
        lines << getLocalString("IDS_TXT_AND_MORE").arg(names.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

void IntakeBatch::probeTimedOut()
{
    if (!m_running)
        return;
    dropAsUnreadable(getLocalString("IDS_TXT_SOURCE_TIMEOUT"));
}

void IntakeBatch::dropAsUnreadable(const QString &reason)
{
    if (m_probe)
        m_probe->deleteLater();
    m_probe = nullptr;
    const int row = currentRow();
    unreadable(row >= 0 ? m_jobs.at(row).record.srcpath : QString(), reason);
    dropCurrentRow();
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
    QTimer::singleShot(0, this, &IntakeBatch::nextFile); // the rest of the batch goes on
}

void IntakeBatch::unreadable(const QString &path, const QString &reason)
{
    qCInfo(lcIntake) << "not read:" << path << reason;
    m_unreadable.append(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
    emit fileUnreadable(path, reason);
}

void IntakeBatch::encoderMissing(const QString &program, const QString &reason)
{
    qCWarning(lcIntake) << "encoder not started" << program << reason;
    if (!m_running)
        return;
    // Without the encoder no file can be judged: nothing is added.
    dropCurrentRow();
    if (!m_encoderMessageShown) {
        m_encoderMessageShown = true;
        notice(getLocalString("IDS_TXT_ENCODER_MISSING").arg(program));
    }
    endBatch();
}

void IntakeBatch::cancel()
{
    endBatch();
}

void IntakeBatch::dropCurrentRow()
{
    if (const int row = currentRow(); row >= 0)
        m_jobs.removeAt(row);
    m_currentId = 0;
}

void IntakeBatch::notice(const QString &message)
{
    emit questionOpening();
    m_prompter.popUpMesg({message, getLocalString("IDS_BTN_POPUP_OK")});
    emit questionClosed();
}

void IntakeBatch::endBatch()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_probe) {
        m_probe->abort();
        m_probe->deleteLater();
        m_probe = nullptr;
    }
    m_probes.clear(); // probes of the files after this one end too
    dropCurrentRow(); // the file being examined, if any, is not added
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
    // One notice for the whole batch of each kind, however many files a card failed on.
    if (!m_refused.isEmpty())
        notice(namedList(getLocalString("IDS_TXT_UNSUPPORTED"), std::exchange(m_refused, {})));
    if (listUnreadable && !m_unreadable.isEmpty())
        notice(namedList(getLocalString("IDS_TXT_FILES_NOT_READ"), std::exchange(m_unreadable, {})));
    emit finished();
}

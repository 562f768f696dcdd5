// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProbeCommand.h"

#include "CliChecks.h"
#include "Console.h"
#include "LocalizedStrings.h"
#include "ResolutionOffer.h"
#include "intake/MediaProbe.h"
#include "intake/SourceDamage.h"
#include "intake/SourceFileCheck.h"
#include "intake/TrackWording.h"
#include "platform/EncoderLocator.h"
#include "platform/VolumeInfo.h"

#include <QFileInfo>
#include <QTimer>

#include <cerrno>

// Examines the given files and prints one result for each in the given order, while first looks at
// later files already run. next() takes a file, the collected answer goes through collected() to
// report(), and report() prints it and queues next() again; a path with a known problem goes
// straight to report(). A file on a removable volume whose length did not show gets a second,
// streaming look before it is reported. m_done is set before finished() is emitted and the
// handlers return once it is set, so the run ends once, whether by the last file, a signal, a
// missing encoder or a closed output.
ProbeCommand::ProbeCommand(QStringList files, bool json, QObject *parent)
    : QObject(parent), m_files(std::move(files)), m_json(json)
{
    volumeQuery = [](const QString &folder) { return VolumeInfo().query(folder); };
    m_problems = QStringList(m_files.size(), QString());
    m_checked = QList<bool>(m_files.size(), false);
    connect(&m_probes, &ParallelProbes::roomFreed, this, &ProbeCommand::fillAhead);
}

ProbeCommand::~ProbeCommand()
{
    // The probe is a child object and would otherwise be deleted by QObject's destructor, after
    // the members of this class are gone.
    delete m_probe;
}

void ProbeCommand::start()
{
    // Begun from the event loop, so finished() cannot be emitted inside start(), even for an empty
    // list.
    QTimer::singleShot(0, this, &ProbeCommand::next);
}

void ProbeCommand::interrupt(int signalNumber)
{
    if (m_done)
        return;
    // Set before the probes are stopped, so a signal caused by stopping them finds the run already
    // over.
    m_done = true;
    if (m_probe)
        m_probe->abort();
    m_probes.clear();
    emit finished(128 + signalNumber);
}

QString ProbeCommand::problemOf(int index)
{
    // fillAhead() often asks before next() does, and the answer is kept for both. A separate flag
    // is needed because an empty text means "no problem", not "not looked at yet".
    if (!m_checked.at(index)) {
        m_problems[index] = SourceFileCheck::problem(SourceFileCheck::absoluteSource(m_files.at(index)));
        m_checked[index] = true;
    }
    return m_problems.at(index);
}

// Starts first looks at the files after the current one while there is room;
// at most a few rounds of answers wait for their turn.
void ProbeCommand::fillAhead()
{
    // With m_next at 1 and a limit of 4, files up to index 17 may be planned.
    const int horizon = m_next + 4 * m_probes.limit();
    while (!m_done && m_probes.hasRoom() && !m_probes.encoderFailed() && m_nextToPlan < m_files.size()
           && m_nextToPlan <= horizon) {
        const int index = m_nextToPlan++;
        if (problemOf(index).isEmpty())
            m_probes.start(index, EncoderLocator::encoderPath(), SourceFileCheck::absoluteSource(m_files.at(index)));
    }
}

void ProbeCommand::newProbe()
{
    if (m_probe)
        m_probe->deleteLater();
    m_probe = new MediaProbe(this);
    connect(m_probe, &MediaProbe::failedToStart, this, &ProbeCommand::encoderMissing);
}

void ProbeCommand::timedOut()
{
    if (m_done)
        return;
    m_current.reason = getLocalString("IDS_TXT_SOURCE_TIMEOUT");
    report();
}

void ProbeCommand::next()
{
    if (m_done)
        return;
    if (m_next >= m_files.size()) {
        m_done = true;
        m_probes.clear();
        emit finished(m_refused > 0 ? 1 : 0);
        return;
    }
    const int index = m_next++;
    const QString path = SourceFileCheck::absoluteSource(m_files.at(index));
    m_current = FileReport();
    m_current.path = m_files.at(index); // as given
    m_current.record.name = QFileInfo(path).fileName();
    m_current.record.srcpath = path;
    m_current.reason = problemOf(index);
    // If planning has not come this far, it is moved past this file, so that fillAhead() does not
    // start it a second time.
    m_nextToPlan = qMax(m_nextToPlan, index + 1);
    if (!m_current.reason.isEmpty()) {
        fillAhead();
        report();
        return;
    }
    m_removable = volumeQuery(QFileInfo(path).path()).removable;
    // Cleared so that a refusal cannot name the codec of the file before.
    m_state.videoCodec.clear();
    // fillAhead() may have started this file already. If not, it is started before the later ones,
    // so that they do not take its room.
    if (!m_probes.isStarted(index))
        m_probes.start(index, EncoderLocator::encoderPath(), path);
    fillAhead();
    m_probes.collect(index, [this](const ParallelProbes::Outcome &outcome) {
        switch (outcome.kind) {
        case ParallelProbes::Outcome::Finished:
            collected(outcome.text);
            break;
        case ParallelProbes::Outcome::FailedToStart:
            encoderMissing(outcome.program, outcome.reason);
            break;
        case ParallelProbes::Outcome::TimedOut:
            timedOut();
            break;
        }
    });
}

void ProbeCommand::collected(const QString &text)
{
    if (m_done)
        return;
    FileInfo &r = m_current.record;
    const ProbeParser::Result found = ProbeParser::parse(text, r, m_state);
    if (found.hevc) {
        m_current.size = found.size;
        const ResolutionOffer offer = ResolutionOffers::offerFor(m_choices, found.geometry);
        m_current.resolutionId = offer.id;
        m_current.defaultResolution = offer.defaultResolution;
        m_current.choices = offer.choices;
        r.resolutionID = offer.id;
        r.resolution = offer.defaultResolution;
        r.geometry = found.geometry;
    }
    // Kept from the first look: report() accepts or refuses by this value, whatever the streaming
    // look puts in the record.
    m_notedVideo = r.video;
    if (m_notedVideo != QLatin1String("HEVC"))
        m_current.reason = SourceDamage::probeProblem(text, r.srcpath); // damaged, rather than no movie
    // As the intake: a card that answered slowly may not have shown the length yet.
    if (m_removable && r.duration.size() < 8) {
        // Eight characters are "HH:MM:SS", so a shorter text holds no full length. The file is not
        // reported yet; the end or the timeout of this second probe does that.
        newProbe();
        connect(m_probe, &MediaProbe::block, this, &ProbeCommand::streamBlock);
        connect(m_probe, &MediaProbe::finished, this, &ProbeCommand::report);
        connect(m_probe, &MediaProbe::timedOut, this, &ProbeCommand::report); // the first answer stands
        m_probe->start(EncoderLocator::encoderPath(), r.srcpath);
        return;
    }
    report();
}

void ProbeCommand::streamBlock(const QString &text)
{
    if (m_done || !m_probe)
        return;
    FileInfo &r = m_current.record;
    const bool interrupt = !ProbeParser::takeDuration(text, r);
    ProbeParser::takeAudio(text, r, m_state);
    // The tracks were read whole the first time; a block names only the first.
    if (!r.tracks.audio.isEmpty())
        r.audio = TrackWording::audioSummary(r.tracks);
    const bool videoSeen = ProbeParser::videoTag(text) >= 0;
    if (videoSeen)
        ProbeParser::takeVideoCodec(text, r, m_state);
    if (interrupt)
        m_probe->interrupt();
    if (videoSeen)
        m_probe->closeStream();
}

void ProbeCommand::report()
{
    if (m_done)
        return;
    // An empty reason means that no earlier step refused the file, so the codec decides.
    if (m_current.reason.isEmpty()) {
        m_current.accepted = m_notedVideo == QLatin1String("HEVC");
        if (!m_current.accepted)
            m_current.reason = RefusalReason::notHevc(m_state.videoCodec);
    }
    if (!m_current.accepted)
        ++m_refused;
    Console::outLine(m_json ? m_current.jsonLine() : m_current.textLine());
    // report() may be running from this probe's own signal, so the probe must not be deleted at
    // once. With the pointer cleared, a late block is ignored by streamBlock().
    if (m_probe)
        m_probe->deleteLater();
    m_probe = nullptr;
    // Nobody reads the answers any more (| head): the rest are not looked at.
    if (Console::outputError() == EPIPE) {
        m_done = true;
        m_probes.clear();
        emit finished(m_refused > 0 ? 1 : 0);
        return;
    }
    // Going through the event loop keeps a long run of refused files from nesting next() and
    // report() ever deeper.
    QTimer::singleShot(0, this, &ProbeCommand::next);
}

void ProbeCommand::encoderMissing(const QString &program, const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    m_probes.clear();
    // Line breaks are replaced before the program is filled in, so the message stays on one line
    // and the program's name is left as it is.
    Console::error(getLocalString("IDS_TXT_ENCODER_MISSING").replace(QLatin1Char('\n'), QLatin1Char(' ')).arg(program)
                   + QStringLiteral(" (") + reason + QLatin1Char(')'));
    emit finished(1);
}

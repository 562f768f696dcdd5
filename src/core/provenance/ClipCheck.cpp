// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipCheck.h"

#include "Mp4Tags.h"
#include "OutputContentCheck.h"
#include "OutputPlace.h"
#include "PriorOutputs.h"
#include "SourceRead.h"
#include "TimedRun.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

// Decides what became of one clip by working through a queue of candidate outputs. start() reads
// the clip's fingerprint, fingerprinted() fills the queue from the index and the scanned folder,
// and nextCandidate() takes one entry at a time: a record that still holds settles it at once,
// otherwise the file's content is checked against the clip's own streams, which are probed at most
// once. The first converted candidate ends the search; failed ones only leave their reason in
// m_worst, which is reported when the queue is empty. m_done is set by cancel() and by the first
// finding, and late callbacks stop at it.
Q_DECLARE_LOGGING_CATEGORY(lcIndex)

namespace {
// Which of two failed candidates' reasons the clip is reported with.
int rank(ClipCheck::State s)
{
    // A higher number wins and callers compare with >, so of two equal reasons the first stays. A
    // missing output (2) gives way to a changed one (3), and that to a salvaged one (4).
    switch (s) {
    case ClipCheck::State::Salvaged: return 4;
    case ClipCheck::State::Changed: return 3;
    case ClipCheck::State::Missing: return 2;
    default: return 0;
    }
}

// Compares text only, so it also works for a recorded file that no longer exists. The added slash
// keeps /out2/a.mp4 from counting as inside /out.
bool textuallyWithin(const QString &path, const QString &folder)
{
    return folder.isEmpty() || QDir::cleanPath(path).startsWith(folder + QLatin1Char('/'));
}
}

ClipCheck::ClipCheck(QString sourcePath, QString folder, std::shared_ptr<const FolderFiles> folderFiles, bool thorough,
                     QObject *parent)
    : QObject(parent), m_source(std::move(sourcePath)),
      m_folder(folder.isEmpty() ? QString() : OutputPlace::canonical(folder)),
      m_folderFiles(std::move(folderFiles)), m_thorough(thorough)
{
    // An empty m_folder means no restriction at all, so a folder that has no canonical path must
    // keep its text here, or outputs anywhere would count.
    if (!folder.isEmpty() && m_folder.isEmpty())
        m_folder = QDir::cleanPath(folder); // not there: nothing inside it counts
}

ClipCheck::~ClipCheck()
{
    cancel();
}

// Groups the files by the fingerprint they name, so one clip can have several. A record that still
// holds saves opening the file to search its movie box.
ClipCheck::FolderFiles ClipCheck::scan(const QString &folder)
{
    FolderFiles files;
    OutputIndex index;
    for (const QString &file : PriorOutputFiles::under(folder)) {
        const QString path = OutputPlace::canonical(file);
        if (path.isEmpty())
            continue;
        // A file the index knows as it is now names what it named then.
        QString fingerprint;
        if (const std::optional<OutputIndex::Output> record = index.output(path);
            record && OutputIndex::stillHolds(*record))
            fingerprint = record->fingerprint;
        else
            fingerprint = Mp4Tags::fingerprintIn(path);
        if (!fingerprint.isEmpty())
            files[fingerprint].append(path);
    }
    return files;
}

void ClipCheck::start()
{
    m_read = new SourceRead(this);
    connect(m_read, &SourceRead::finished, this, &ClipCheck::fingerprinted);
    m_read->start(m_source, SourceRead::What::Fingerprint);
}

// The flag goes first so that nothing arriving during the deletions is acted on. The QPointers
// clear themselves, which lets the destructor call this again after an explicit cancel().
void ClipCheck::cancel()
{
    m_done = true;
    delete m_read;
    delete m_probe;
    delete m_check;
}

void ClipCheck::fingerprinted(const QString &fingerprint, const QString &problem)
{
    if (m_done)
        return;
    // The reader is still emitting the signal that led here, so it is deleted later and not at
    // once.
    m_read->deleteLater();
    if (fingerprint.isEmpty()) {
        finish({State::Unreadable, {}, problem});
        return;
    }
    m_fingerprint = fingerprint;
    QStringList seen;
    OutputIndex index;
    for (const OutputIndex::Output &record : index.recordsOf(fingerprint)) {
        if (!textuallyWithin(record.path, m_folder))
            continue;
        // exists() follows links and is false for a dangling one; the second test keeps such a
        // link from being reported as missing and leaves it to the checks below. Only the first
        // missing path is remembered.
        if (!QFileInfo::exists(record.path) && !QFileInfo(record.path).isSymLink()) {
            if (m_missing.isEmpty())
                m_missing = record.path;
            continue;
        }
        // A row is a path like any other: a regular file, named canonically,
        // inside the output folder, or it is passed over.
        if (!OutputPlace::isOutputFile(record.path, m_folder) || !Mp4Tags::isMp4(record.path)) {
            qCInfo(lcIndex) << "index row passed over:" << record.path;
            continue;
        }
        m_candidates.append({record.path, record});
        seen << record.path;
    }
    // Adds files that name the clip but that no usable index row led to; seen keeps a file found
    // both ways from being checked twice. The record may be absent, or belong to another
    // fingerprint.
    if (m_folderFiles)
        for (const QString &path : m_folderFiles->value(fingerprint))
            if (!seen.contains(path) && OutputPlace::isOutputFile(path, m_folder)) {
                m_candidates.append({path, index.output(path)});
                seen << path;
            }
    // The starting reason, which a changed or salvaged candidate outranks.
    if (m_missing.isEmpty() == false)
        m_worst = {State::Missing, m_missing, {}};
    QTimer::singleShot(0, this, &ClipCheck::nextCandidate);
}

void ClipCheck::nextCandidate()
{
    if (m_done)
        return;
    if (m_candidates.isEmpty()) {
        finish(m_worst);
        return;
    }
    // A copy, because removeFirst() below destroys the list's own entry while c is still in use.
    const Candidate c = m_candidates.first();
    // Proven unchanged since it was verified, and still naming the clip.
    if (!m_thorough && c.record && c.record->verdict != OutputIndex::Verdict::Unknown
        && c.record->fingerprint == m_fingerprint && OutputIndex::stillHolds(*c.record)
        && Mp4Tags::fingerprintIn(c.path) == m_fingerprint) {
        m_candidates.removeFirst();
        switch (c.record->verdict) {
        case OutputIndex::Verdict::Converted:
            converted(c.path, {});
            return;
        case OutputIndex::Verdict::Salvaged:
            if (rank(State::Salvaged) > rank(m_worst.state))
                m_worst = {State::Salvaged, c.path, c.record->detail};
            break;
        default:
            if (rank(State::Changed) > rank(m_worst.state))
                m_worst = {State::Changed, c.path, c.record->detail};
            break;
        }
        QTimer::singleShot(0, this, &ClipCheck::nextCandidate);
        return;
    }
    // The candidate stays in the queue here: readClip() calls nextCandidate() again once m_clip is
    // set, and the same entry is then taken up. Removing it earlier would lose it.
    if (!m_clip) {
        readClip();
        return;
    }
    m_candidates.removeFirst();
    // A conversion's own output, unchanged since the encoder wrote it and
    // checked it: its content is checked, it need not be decoded again.
    const bool madeHere = c.record && c.record->verdict == OutputIndex::Verdict::Unknown
        && c.record->fingerprint == m_fingerprint && OutputIndex::stillHolds(*c.record);
    // Decoding is skipped only for a file with an unjudged record that still holds for this clip;
    // a thorough check decodes regardless.
    checkContent(c, m_thorough || !madeHere);
}

void ClipCheck::readClip()
{
    // The clip's own streams, read now: what every candidate is judged against.
    m_probe = new TimedRun(this);
    connect(m_probe, &TimedRun::finished, this, [this](int code, const QByteArray &out, const QByteArray &, bool timedOut) {
        m_probe->deleteLater();
        if (m_done)
            return;
        // Without the clip's streams no candidate can be judged, so this ends the whole check and
        // not just one candidate.
        if (timedOut || code != 0) {
            finish({State::Unreadable, {},
                    timedOut ? QStringLiteral("could not be read in time") : QStringLiteral("cannot be read")});
            return;
        }
        m_clip = StreamTable::parse(out);
        nextCandidate();
    });
    m_probe->start(TimedRun::prober(), StreamTable::proberArguments(m_source, false), SourceRead::stallLimitMs());
}

void ClipCheck::checkContent(const Candidate &c, bool decode)
{
    // Taken before the check starts and compared with the file's identity afterwards, so a verdict
    // is not stored for a file that was replaced or written to meanwhile.
    const FileIdentity before = FileIdentity::of(c.path);
    m_check = new OutputContentCheck(c.path, m_fingerprint, *m_clip, decode, this);
    connect(m_check, &OutputContentCheck::finished, this,
            [this, c, before](const OutputContentRule::Verdict &v, bool decoded) {
                m_check->deleteLater();
                contentChecked(c, before, v, decoded);
            });
    m_check->start();
}

void ClipCheck::contentChecked(const Candidate &c, const FileIdentity &before, const OutputContentRule::Verdict &v,
                               bool decoded)
{
    if (m_done)
        return;
    using OutputContentRule::State;
    // Recorded only when the file stood still while it was read.
    if (FileIdentity::of(c.path) == before && v.state != State::OtherClip) {
        OutputIndex::Output entry;
        entry.path = c.path;
        entry.identity = before;
        entry.fingerprint = m_fingerprint;
        // Any state other than Converted and Salvaged is stored as Failed; OtherClip does not get
        // this far.
        entry.verdict = v.state == State::Converted ? OutputIndex::Verdict::Converted
            : v.state == State::Salvaged           ? OutputIndex::Verdict::Salvaged
                                                   : OutputIndex::Verdict::Failed;
        entry.detail = v.detail;
        entry.decoded = decoded;
        // The content check does not yield these two values, so they are carried over from the
        // earlier record.
        if (c.record) {
            entry.resolution = c.record->resolution;
            entry.seconds = c.record->seconds;
        }
        OutputIndex().put(entry);
    }
    if (v.state == State::Converted) {
        converted(c.path, v.contentHash);
        return;
    }
    const ClipCheck::State mine = v.state == State::Salvaged ? ClipCheck::State::Salvaged : ClipCheck::State::Changed;
    if (rank(mine) > rank(m_worst.state))
        m_worst = {mine, c.path,
                   v.state == State::OtherClip ? QStringLiteral("the file no longer names this clip") : v.detail};
    // Goes back through the event loop, so a long run of failing candidates does not nest calls.
    QTimer::singleShot(0, this, &ClipCheck::nextCandidate);
}

void ClipCheck::converted(const QString &output, const QString &contentHash)
{
    // An ordinary check ends here, which is why the shortcut in nextCandidate() can pass an empty
    // hash: it is taken only when m_thorough is false.
    if (!m_thorough) {
        finish({State::Converted, output, {}});
        return;
    }
    if (contentHash.isEmpty()) {
        finish({State::Converted, output, QStringLiteral("no hash of the clip's whole content was recorded")});
        return;
    }
    // The clip read whole, against the hash recorded as it was converted.
    m_read = new SourceRead(this);
    connect(m_read, &SourceRead::finished, this, [this, output, contentHash](const QString &hash, const QString &problem) {
        m_read->deleteLater();
        if (hash.isEmpty())
            finish({State::Unreadable, output, problem});
        else if (hash != contentHash)
            finish({State::SourceChanged, output, QStringLiteral("the clip's content is not what was converted")});
        else
            finish({State::Converted, output, {}});
    });
    m_read->start(m_source, SourceRead::What::WholeContent);
}

void ClipCheck::finish(Finding f)
{
    if (m_done)
        return;
    m_done = true;
    emit found(f);
}

#include "IntakeBatch.h"

#include "JobList.h"
#include "LocalizedStrings.h"
#include "ProfileChoices.h"
#include "Prompter.h"
#include "ResolutionOffer.h"
#include "RunState.h"
#include "intake/MediaProbe.h"
#include "intake/ProbeParser.h"
#include "intake/SlowCardPrompt.h"
#include "platform/EncoderLocator.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcIntake, "reelvane.intake")

IntakeBatch::IntakeBatch(JobList &jobs, RunState &state, Prompter &prompter, const ProfileChoices &choices,
                         QObject *parent)
    : QObject(parent), m_jobs(jobs), m_state(state), m_prompter(prompter), m_choices(choices)
{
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
    m_paths = paths;
    m_next = 0;
    m_noticeShown = false;
    m_encoderMessageShown = false;
    m_currentId = 0;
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
        finish();
        return;
    }
    const QString path = m_paths.at(m_next++);
    emit progress(m_next, m_paths.size());
    ++m_state.itemId; // used up even if the file is refused or never looked at
    const QString folder = QFileInfo(path).path();
    const bool removable = volumeQuery(folder).removable;
    if (removable) {
        const qint64 code = m_state.checkStatusForSdCardDelay ? m_state.resultStoredForSdCardDelay
                                                              : popUpforSdCardDelay(m_prompter, m_state);
        if (!m_running)
            return; // cancelled while the question was open
        if (code == 1000) {
            finish(); // this file and every later one are left out
            return;
        }
    }
    addOneFile(path, removable);
}

void IntakeBatch::addOneFile(const QString &path, bool removable)
{
    const QFileInfo info(path);
    JobRow row;
    row.check = 1;
    row.cmb = m_choices.defaultDisplayName();
    FileInfo &r = row.record;
    r.id = qint32(m_state.itemId);
    r.name = info.fileName();
    r.srcpath = path;
    r.path = m_state.outputFolder + QLatin1Char('/') + r.name;
    r.check = 1;
    r.profile = DEFAULT_PROFILE;
    r.profileForCol = m_choices.defaultDisplayName();
    r.cmb = m_choices.defaultDisplayName();
    r.status = STATWT;
    r.progress = getLocalString("IDS_TXT_STATUS_WAITING");
    r.image = IMG_CLOSE;
    r.conversionstat = CONRUNNING;
    m_jobs.append(row);
    m_currentId = r.id;
    m_currentRemovable = removable;

    delete m_probe;
    m_probe = new MediaProbe(this);
    connect(m_probe, &MediaProbe::finished, this, &IntakeBatch::collected);
    connect(m_probe, &MediaProbe::failedToStart, this, &IntakeBatch::encoderMissing);
    m_probe->start(encoderPath(), path);
}

void IntakeBatch::collected(const QString &text)
{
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

    // A card that answered slowly may not have shown the length yet: ask once more.
    if (m_currentRemovable && m_jobs.at(row).record.duration.size() < 8) {
        m_probe->deleteLater();
        m_probe = new MediaProbe(this);
        connect(m_probe, &MediaProbe::block, this, &IntakeBatch::streamBlock);
        connect(m_probe, &MediaProbe::finished, this, &IntakeBatch::judge);
        connect(m_probe, &MediaProbe::failedToStart, this, &IntakeBatch::judge);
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
    if (currentRow() >= 0 && m_notedVideo != QLatin1String("HEVC"))
        refuseCurrent();
    m_currentId = 0;
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
    if (m_probe)
        m_probe->deleteLater();
    m_probe = nullptr;
    QTimer::singleShot(0, this, &IntakeBatch::nextFile);
}

void IntakeBatch::refuseCurrent()
{
    m_jobs.removeAt(currentRow());
    if (!m_noticeShown) {
        m_noticeShown = true;
        m_prompter.popUpMesg({getLocalString("IDS_TXT_UNSUPPORTED"), getLocalString("IDS_BTN_POPUP_OK")});
    }
}

void IntakeBatch::encoderMissing(const QString &program, const QString &reason)
{
    qCWarning(lcIntake) << "encoder not started" << program << reason;
    // Without the encoder no file can be judged: nothing is added.
    if (const int row = currentRow(); row >= 0)
        m_jobs.removeAt(row);
    m_currentId = 0;
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
    if (!m_encoderMessageShown) {
        m_encoderMessageShown = true;
        m_prompter.popUpMesg({getLocalString("IDS_TXT_ENCODER_MISSING").arg(program), getLocalString("IDS_BTN_POPUP_OK")});
    }
    finish();
}

void IntakeBatch::cancel()
{
    if (!m_running)
        return;
    if (m_probe) {
        m_probe->abort();
        m_probe->deleteLater();
        m_probe = nullptr;
    }
    if (const int row = currentRow(); row >= 0)
        m_jobs.removeAt(row); // the file being examined is not added
    m_currentId = 0;
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
    finish();
}

void IntakeBatch::finish()
{
    if (!m_running)
        return;
    m_running = false;
    m_currentId = 0;
    if (m_probe) {
        m_probe->deleteLater();
        m_probe = nullptr;
    }
    emit finished();
}

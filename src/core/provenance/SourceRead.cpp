// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceRead.h"

#include "ContentHash.h"
#include "LocalizedStrings.h"
#include "SourceFingerprint.h"
#include "intake/MediaProbe.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <thread>

Q_LOGGING_CATEGORY(lcSourceRead, "reelvane.provenance.read")

// What the reading thread and this object share; the thread keeps it alive
// for as long as it runs, this object may be gone by then.
struct SourceRead::Shared {
    std::atomic<qint64> progress{0};
    std::atomic<bool> stop{false};
};

SourceRead::SourceRead(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    connect(&m_stall, &RunnableTimeout::expired, this, &SourceRead::checkProgress);
}

SourceRead::~SourceRead()
{
    m_shared->stop = true;
}

int SourceRead::stallLimitMs()
{
    return MediaProbe::silenceLimitMs();
}

void SourceRead::start(const QString &path, What what)
{
    m_stall.start(stallLimitMs());
    const std::shared_ptr<Shared> shared = m_shared;
    const QPointer<SourceRead> self(this);
    // The answer travels back as a queued call to a relay on this object's
    // thread, which the reading thread keeps alive: this object may be gone by
    // then, and the guard is only read on its own thread.
    const std::shared_ptr<QObject> relay(new QObject, [](QObject *o) { o->deleteLater(); });
    std::thread([path, what, shared, self, relay] {
        const QString value = what == What::Fingerprint
            ? SourceFingerprint::of(path)
            : ContentHash::ofFile(path, &shared->progress, &shared->stop);
        if (shared->stop)
            return;
        QMetaObject::invokeMethod(relay.get(), [self, value] {
            if (!self || self->m_done)
                return;
            self->m_done = true;
            self->m_stall.stop();
            emit self->finished(value, value.isEmpty() ? getLocalString("IDS_TXT_SOURCE_NOT_READABLE") : QString());
        }, Qt::QueuedConnection);
    }).detach();
}

void SourceRead::checkProgress()
{
    if (m_done)
        return;
    // A whole-content read that still moves is given more time.
    const qint64 now = m_shared->progress;
    if (now != m_lastProgress && now > 0) {
        m_lastProgress = now;
        m_stall.start(stallLimitMs());
        return;
    }
    qCWarning(lcSourceRead) << "a read of a source made no progress for" << stallLimitMs() << "ms; given up";
    m_done = true;
    m_shared->stop = true;
    emit finished(QString(), getLocalString("IDS_TXT_SOURCE_TIMEOUT"));
}

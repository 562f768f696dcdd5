// SPDX-License-Identifier: GPL-3.0-or-later
#include "intake/PriorOutputLookout.h"

#include "provenance/OutputIndex.h"
#include "provenance/PriorOutputs.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {
struct Look {
    quint64 generation = 0;
    qint32 id = 0;
    QString source, folder, program;
};
}

// Lives on the lookout's thread; everything it does blocks only that thread.
// Its answers reach the lookout as a queued signal, which Qt drops safely
// once the lookout is gone.
class PriorOutputLookoutWorker : public QObject {
    Q_OBJECT
public:
signals:
    // output empty: none found.
    void answered(quint64 generation, qint32 id, const QString &source, const QString &output);

public:
    void add(const Look &look)
    {
        m_queue.append(look);
        if (!m_busy)
            next();
    }
    // Looks of earlier generations are dropped, the one being made is ended.
    void forgetBefore(quint64 generation)
    {
        m_current = generation;
        QList<Look> kept;
        for (const Look &l : std::as_const(m_queue))
            if (l.generation >= generation)
                kept.append(l);
        m_queue = kept;
        if (m_search && m_searchGeneration < generation) {
            m_search->cancel(); // emits nothing: the look is over here
            m_search->deleteLater();
            m_search = nullptr;
            m_busy = false;
            m_taught.clear(); // it may have been the folder's teaching, cut short
            QTimer::singleShot(0, this, [this] { next(); });
        }
    }
    void stop()
    {
        m_queue.clear();
        if (m_search) {
            m_search->cancel();
            delete m_search.data();
        }
    }

private:
    void next()
    {
        if (m_busy)
            return;
        if (m_queue.isEmpty()) {
            m_taught.clear(); // idle: outputs may come and go before the next look
            return;
        }
        const Look look = m_queue.first();
        m_busy = true;
        // Once per folder and busy spell, as `check` does: the folder's files the
        // index does not know as they are now are opened and recorded; the looks
        // after it need the index only.
        if (!look.folder.isEmpty() && !m_taught.contains(look.folder)) {
            m_taught.insert(look.folder);
            search(look.generation, QString(), look.folder, look.program, PriorOutputs::Scan::Folder,
                   [](const PriorOutputs::Finding &) {});
            return;
        }
        m_queue.removeFirst();
        const QString fingerprint = OutputIndex().sourceFingerprint(look.source);
        if (fingerprint.isEmpty()) {
            done(look, QString());
            QTimer::singleShot(0, this, [this] { next(); });
            return;
        }
        search(look.generation, fingerprint, look.folder, look.program, PriorOutputs::Scan::IndexOnly,
               [this, look](const PriorOutputs::Finding &f) {
                   done(look, f.state == PriorOutputs::State::Converted ? f.output : QString());
               });
    }

    void search(quint64 generation, const QString &fingerprint, const QString &folder, const QString &program,
                PriorOutputs::Scan scan, std::function<void(const PriorOutputs::Finding &)> then)
    {
        auto *s = new PriorOutputs(fingerprint, folder, program, scan, this);
        m_search = s;
        m_searchGeneration = generation;
        connect(s, &PriorOutputs::found, this, [this, s, then](const PriorOutputs::Finding &f) {
            s->deleteLater();
            if (m_search != s)
                return; // given up meanwhile
            m_search = nullptr;
            m_busy = false;
            then(f);
            next();
        });
        s->start();
    }

    void done(const Look &look, const QString &output)
    {
        m_busy = false;
        if (look.generation >= m_current)
            emit answered(look.generation, look.id, look.source, output);
    }

    QList<Look> m_queue;
    QSet<QString> m_taught;
    QPointer<PriorOutputs> m_search;
    quint64 m_searchGeneration = 0;
    quint64 m_current = 0;
    bool m_busy = false;
};

PriorOutputLookout::PriorOutputLookout(QObject *parent) : QObject(parent)
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("prior-outputs"));
    m_worker = new PriorOutputLookoutWorker;
    m_worker->moveToThread(m_thread);
    connect(m_worker, &PriorOutputLookoutWorker::answered, this, &PriorOutputLookout::answered, Qt::QueuedConnection);
    m_thread->start();
}

PriorOutputLookout::~PriorOutputLookout()
{
    disconnect(m_worker, nullptr, this, nullptr);
    PriorOutputLookoutWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] {
        worker->stop();
        delete worker;
    }, Qt::QueuedConnection);
    m_thread->quit();
    // A look stuck on a card that no longer answers must not hold the window's
    // end: the thread is then left to end on its own.
    constexpr int kEndWaitMs = 3000;
    if (!m_thread->wait(kEndWaitMs)) {
        m_thread->setParent(nullptr);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

void PriorOutputLookout::look(qint32 id, const QString &source, const QString &folder, const QString &program)
{
    ++m_pending;
    const Look l{m_generation, id, source, folder, program};
    PriorOutputLookoutWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, l] { worker->add(l); }, Qt::QueuedConnection);
}

void PriorOutputLookout::forgetAll()
{
    ++m_generation;
    m_pending = 0;
    const quint64 generation = m_generation;
    PriorOutputLookoutWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, generation] { worker->forgetBefore(generation); }, Qt::QueuedConnection);
}

void PriorOutputLookout::answered(quint64 generation, qint32 id, const QString &source, const QString &output)
{
    if (generation != m_generation)
        return;
    --m_pending;
    if (!output.isEmpty())
        emit found(id, source, output);
    emit looked(id);
}

#include "PriorOutputLookout.moc"

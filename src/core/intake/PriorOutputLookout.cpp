// SPDX-License-Identifier: GPL-3.0-or-later
#include "intake/PriorOutputLookout.h"

#include "provenance/ClipCheck.h"

#include <QList>
#include <QPointer>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
struct Look {
    quint64 generation = 0;
    qint32 id = 0;
    QString source, folder;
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
        if (m_check && m_checkGeneration < generation) {
            m_check->cancel(); // emits nothing: the look is over here
            m_check->deleteLater();
            m_check = nullptr;
            m_busy = false;
            QTimer::singleShot(0, this, [this] { next(); });
        }
    }
    void stop()
    {
        m_queue.clear();
        if (m_check) {
            m_check->cancel();
            delete m_check.data();
        }
    }

private:
    void next()
    {
        if (m_busy)
            return;
        if (m_queue.isEmpty()) {
            m_scanned.clear(); // idle: outputs may come and go before the next look
            return;
        }
        const Look look = m_queue.takeFirst();
        m_busy = true;
        // The output folder's files are read once per busy spell, as `check`
        // reads them once for a card: the looks after it use what was read.
        std::shared_ptr<const ClipCheck::FolderFiles> &files = m_scanned[look.folder];
        if (!files)
            files = std::make_shared<const ClipCheck::FolderFiles>(ClipCheck::scan(look.folder));
        auto *c = new ClipCheck(look.source, look.folder, files, false, this);
        m_check = c;
        m_checkGeneration = look.generation;
        connect(c, &ClipCheck::found, this, [this, c, look](const ClipCheck::Finding &f) {
            c->deleteLater();
            if (m_check != c)
                return; // given up meanwhile
            m_check = nullptr;
            done(look, f.state == ClipCheck::State::Converted ? f.output : QString());
            next();
        });
        c->start();
    }

    void done(const Look &look, const QString &output)
    {
        m_busy = false;
        if (look.generation >= m_current)
            emit answered(look.generation, look.id, look.source, output);
    }

    QList<Look> m_queue;
    QHash<QString, std::shared_ptr<const ClipCheck::FolderFiles>> m_scanned;
    QPointer<ClipCheck> m_check;
    quint64 m_checkGeneration = 0;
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

void PriorOutputLookout::look(qint32 id, const QString &source, const QString &folder)
{
    ++m_pending;
    const Look l{m_generation, id, source, folder};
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

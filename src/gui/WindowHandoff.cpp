// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHandoff.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

// Decides which of several starts with the same key becomes the window, and carries file lists
// from the later ones to it. claim() tries in turn to take the lock and listen, or to send its
// files through handOver(); on the listening side serve() reads them, answers with one byte and
// emits filesArrived. Both ends depend on the same socket name, magic number and stream version.
Q_LOGGING_CATEGORY(lcHandoff, "reelvane.handoff")

namespace {
constexpr quint32 kMagic = 0x52564831; // "RVH1"
// Applies to each wait in handOver() separately, not to the whole exchange.
constexpr int kAnswerMs = 5000;
// A first window may be between taking the lock and listening.
constexpr int kAttempts = 40;
// 40 attempts make 4 seconds of pauses in claim(), besides the waits inside handOver().
constexpr int kAttemptPauseMs = 100;
constexpr char kAccepted = 'k';
}

// The same key gives the same 16 hex digits, and so the same socket and lock file. Without a
// runtime folder the name stays empty, which claim() checks first.
WindowHandoff::WindowHandoff(const QString &key, QObject *parent) : QObject(parent)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    if (!runtime.isEmpty())
        m_socketName = runtime + QStringLiteral("/reelvane-") + QString::fromLatin1(digest);
    // Has to be set before listen() creates the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

WindowHandoff::~WindowHandoff()
{
    // The server closes while m_lock is still held, so a new start cannot take the lock and listen
    // on this name before the old socket is gone.
    m_server.close();
}

WindowHandoff::Role WindowHandoff::claim(const QStringList &files)
{
    if (m_socketName.isEmpty()) {
        // Nowhere to meet another start: this window is the only one it knows of.
        qCWarning(lcHandoff) << "no runtime folder: a second start opens a window of its own";
        return Role::First;
    }
    m_lock = std::make_unique<QLockFile>(m_socketName + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // stale only when its process is gone, however long it has run
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Removing the socket file is right only with the lock held: without it, this could be the
        // socket of a running window.
        if (m_lock->tryLock(0)) {
            QLocalServer::removeServer(m_socketName); // a killed window's socket
            if (m_server.listen(m_socketName))
                return Role::First;
            qCWarning(lcHandoff) << "cannot listen on" << m_socketName << m_server.errorString();
            return Role::Alone;
        }
        // On failure both ways are tried again, so this start also takes over if the other window
        // ends meanwhile.
        if (handOver(files))
            return Role::HandedOver;
        QThread::msleep(kAttemptPauseMs);
    }
    qCWarning(lcHandoff) << "the open window does not answer; opening another one";
    m_lock.reset();
    return Role::Alone;
}

// Blocks without an event loop, and succeeds only once the answer byte is back: files merely
// written do not count as taken.
bool WindowHandoff::handOver(const QStringList &files) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << files;
    socket.write(message);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kAnswerMs))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kAccepted;
}

void WindowHandoff::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto *stream = new QDataStream(socket);
    stream->setVersion(QDataStream::Qt_6_0);
    connect(socket, &QObject::destroyed, socket, [stream] { delete stream; });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, stream] {
        // The message may come in pieces. A failed commit rolls the socket back, so the next
        // readyRead reads again from the magic number.
        stream->startTransaction();
        quint32 magic = 0;
        QStringList files;
        *stream >> magic >> files;
        if (!stream->commitTransaction())
            return; // the rest is still on its way
        // Closed without an answer, so the sender's handOver() returns false.
        if (magic != kMagic) {
            socket->abort();
            return;
        }
        // The answer goes out before the signal, so the sender need not wait for what the
        // receivers do with the files.
        socket->putChar(kAccepted);
        socket->flush();
        socket->disconnectFromServer();
        emit filesArrived(files);
    });
}

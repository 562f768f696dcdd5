// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
// Answers HTTP requests on the loopback address from a table of prepared responses. A new
// connection gets its handlers in onConnection, onReadable gathers bytes until the request head is
// complete, and respond writes the reply and closes. A response can stop partway; release then
// sends the rest. All of it runs on the event loop, so the test must keep events going.
constexpr int kMaxConnections = 64;
constexpr int kMaxRequestBytes = 16 * 1024;
constexpr int kConnectionLifetimeMs = 20000;
constexpr int kServerLifetimeMs = 120000;
}

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, which url() reads back.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("LocalHttpServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
    // However a test ends, the server does not outlive it by much.
    QTimer::singleShot(kServerLifetimeMs, this, [this] { m_server.close(); });
}

LocalHttpServer::~LocalHttpServer()
{
    m_server.close();
}

QUrl LocalHttpServer::url(const QByteArray &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(path));
}

void LocalHttpServer::route(const QByteArray &path, const Response &response)
{
    m_routes.insert(path, response);
}

void LocalHttpServer::redirect(const QByteArray &path, const QByteArray &location, int status)
{
    Response r;
    r.status = status;
    r.reason = "Found";
    r.headers.append({"Location", location});
    m_routes.insert(path, r);
}

void LocalHttpServer::release()
{
    // The list is emptied before anything is sent, so no remainder can go out twice.
    const auto held = m_held;
    m_held.clear();
    for (const auto &entry : held) {
        // The QPointer is null once its socket was deleted, for example after the client hung up.
        if (!entry.first)
            continue;
        entry.first->write(entry.second);
        entry.first->disconnectFromHost();
    }
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // The count goes up with each connection and not down when one ends: the 65th is dropped
        // even if the others are closed.
        if (++m_connections > kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
        QTimer::singleShot(kConnectionLifetimeMs, socket, [socket] { socket->abort(); });
    }
}

void LocalHttpServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    // A request may arrive in pieces; until the blank line is there, the buffer waits for the next
    // readyRead.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    // This ends the life of buffer, so the request line was copied out first.
    m_pending.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // "GET /a?x=1 HTTP/1.1" gives "/a?x=1"; the query is part of the path looked up.
    respond(socket, parts.size() >= 2 ? parts.at(1) : QByteArray());
}

void LocalHttpServer::respond(QTcpSocket *socket, const QByteArray &path)
{
    requests.append(path);
    Response r = m_routes.value(path, Response{404, "Not Found", "not found\n"});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    for (const auto &header : r.headers)
        head += header.first + ": " + header.second + "\r\n";
    if (r.sendLength)
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // With a body of 10 bytes and holdAfter 4, the head announces 10, 4 are sent and 6 wait for
    // release().
    if (r.holdAfter >= 0 && r.holdAfter < r.body.size()) {
        socket->write(r.body.left(r.holdAfter));
        m_held.append({QPointer<QTcpSocket>(socket), r.body.mid(r.holdAfter)});
        return;
    }
    socket->write(r.body);
    // Data still queued is sent before the connection closes.
    socket->disconnectFromHost();
}

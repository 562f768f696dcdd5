// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small HTTP/1.1 server for tests: loopback only, one response per connection,
// bounded in connections, request size and lifetime (it stops by itself).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        Response(int status = 200, QByteArray reason = "OK", QByteArray body = QByteArray())
            : status(status), reason(std::move(reason)), body(std::move(body)) {}
        int status;
        QByteArray reason;
        QByteArray body;
        bool sendLength = true;   // false: no Content-Length, the end is the connection's close
        qint64 holdAfter = -1;    // >= 0: send this many body bytes, then wait for release()
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    // Address of path (as sent on the wire, percent escapes included) on this server.
    QUrl url(const QByteArray &path) const;
    void route(const QByteArray &path, const Response &response);
    void serve(const QByteArray &path, const QByteArray &body) { route(path, Response{200, "OK", body}); }
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302);
    // The body routed at path (empty when none is).
    QByteArray bodyOf(const QByteArray &path) const { return m_routes.value(path).body; }
    // Lets every held response send the rest of its body.
    void release();

    // Request paths in the order they arrived.
    QList<QByteArray> requests;
    int count(const QByteArray &path) const { return int(requests.count(path)); }

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QByteArray &path);

    QTcpServer m_server;
    QHash<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending; // request bytes read so far
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held; // socket, rest of its body
    int m_connections = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Network rules shared by the manifest, installer and signature requests:
// HTTPS only (plain HTTP for loopback addresses alone), redirects checked one by
// one and never from HTTPS to anything else, and bounded small bodies.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// https, or http to 127.0.0.0/8, ::1 or "localhost". why (if given) receives the reason for a refusal.
bool isAllowedUpdateUrl(const QUrl &url, QString *why = nullptr);
// A redirect from -> to: to must be allowed by itself, and HTTPS never leads anywhere but HTTPS.
bool isAllowedRedirect(const QUrl &from, const QUrl &to, QString *why = nullptr);

// A GET request with redirects left to guardRedirects, a bounded number of them,
// no compression (so a Content-Length is the file's length) and a stall timeout.
QNetworkRequest updateRequest(const QUrl &url, int stallTimeoutMs);

// Follows the reply's redirects that isAllowedRedirect accepts; on the first one it
// refuses, calls refused with the reason and aborts the reply.
void guardRedirects(QNetworkReply *reply, std::function<void(const QString &why)> refused);

// Fetches a small body (manifest, signature) and reports once through done(). A body
// above maxBytes, a refused address or redirect, and every network error end in
// done(false, {}, description).
class SmallFetch : public QObject {
    Q_OBJECT
public:
    SmallFetch(QNetworkAccessManager *network, const QUrl &url, qint64 maxBytes, int stallTimeoutMs,
               QObject *parent = nullptr);

signals:
    void done(bool ok, const QByteArray &body, const QString &error);

private:
    void finish(bool ok, const QByteArray &body, const QString &error);

    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    QString m_refusal;
    bool m_done = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateNetwork.h"

#include "UpdateLog.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {
// Fetches small files over the network under strict address rules. isAllowedUpdateUrl judges one
// address, isAllowedRedirect adds a rule for the step between two, and guardRedirects applies both
// to each redirect of a reply. SmallFetch combines these with a size limit and reports its result
// once through done. A refusal is stored in m_refusal before the reply is aborted, so the finished
// handler can give the real reason.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}
}

// Plain HTTP is accepted only for a loopback host, where the traffic does not leave the machine.
// The why pointer may be null.
bool isAllowedUpdateUrl(const QUrl &url, QString *why)
{
    auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("not an absolute address: %1").arg(url.toString()));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return true;
    return refuse(QStringLiteral("not HTTPS: %1").arg(url.toDisplayString()));
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to, QString *why)
{
    if (!isAllowedUpdateUrl(to, why))
        return false;
    // The first check alone would let an HTTPS address redirect to plain HTTP on localhost; this
    // one refuses that step.
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        if (why)
            *why = QStringLiteral("redirect leaves HTTPS: %1 -> %2").arg(from.toDisplayString(), to.toDisplayString());
        return false;
    }
    return true;
}

QNetworkRequest updateRequest(const QUrl &url, int stallTimeoutMs)
{
    QNetworkRequest request(url);
    // With this policy Qt holds every redirect until redirectAllowed is emitted, so a request made
    // here needs guardRedirects on its reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Asks for the body uncompressed, so that byte counts and content match the file as it is
    // stored.
    request.setRawHeader("Accept-Encoding", "identity");
    // Limits the time without any progress, not the total time, so a slow but steady transfer is
    // not cut off.
    request.setTransferTimeout(stallTimeoutMs);
    return request;
}

void guardRedirects(QNetworkReply *reply, std::function<void(const QString &)> refused)
{
    // Holds the last accepted address, so in a chain A, B, C the second step is judged from B, not
    // from A. The shared pointer lets the handler update it between calls.
    auto current = std::make_shared<QUrl>(reply->url());
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, current, refused](const QUrl &target) {
        QString why;
        if (isAllowedRedirect(*current, target, &why)) {
            qCDebug(lcUpdate) << "following redirect" << current->toDisplayString() << "->" << target.toDisplayString();
            *current = target;
            emit reply->redirectAllowed();
            return;
        }
        // The reason must be handed over before abort, because abort can emit finished at once.
        refused(QStringLiteral("refused %1").arg(why));
        reply->abort();
    });
}

SmallFetch::SmallFetch(QNetworkAccessManager *network, const QUrl &url, qint64 maxBytes, int stallTimeoutMs,
                       QObject *parent)
    : QObject(parent)
{
    QString why;
    // m_reply is not set on this path. The delay gives the creator time to connect to done.
    if (!isAllowedUpdateUrl(url, &why)) {
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this, why] { finish(false, {}, QStringLiteral("refused %1").arg(why)); });
        return;
    }
    m_reply = network->get(updateRequest(url, stallTimeoutMs));
    m_reply->setParent(this);
    guardRedirects(m_reply, [this](const QString &reason) { m_refusal = reason; });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, maxBytes] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // A response may announce no length; then the count of received bytes below is the limit
        // that applies.
        if (length.isValid() && length.toLongLong() > maxBytes && m_refusal.isEmpty()) {
            m_refusal = QStringLiteral("%1 announces %2 bytes, above the limit of %3")
                            .arg(m_reply->url().toDisplayString())
                            .arg(length.toLongLong())
                            .arg(maxBytes);
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, [this, maxBytes] {
        // Reads at most one byte past the limit: with a limit of 100 and 90 bytes held, up to 11
        // are read, and a total of 101 proves the excess without storing more.
        m_body += m_reply->read(maxBytes + 1 - m_body.size());
        if (m_body.size() > maxBytes && m_refusal.isEmpty()) {
            m_refusal = QStringLiteral("%1 sent more than %2 bytes").arg(m_reply->url().toDisplayString(), QString::number(maxBytes));
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        // Tested before the reply's own error, which after an abort would only say that the
        // operation was cancelled.
        if (!m_refusal.isEmpty())
            finish(false, {}, m_refusal);
        else if (m_reply->error() != QNetworkReply::NoError)
            finish(false, {}, m_reply->errorString());
        else
            finish(true, m_body, QString());
    });
}

void SmallFetch::finish(bool ok, const QByteArray &body, const QString &error)
{
    if (m_done)
        return;
    // Set before the signal goes out, so a handler that causes another finish cannot make done
    // fire twice.
    m_done = true;
    emit done(ok, body, error);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ed25519TestKey.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

namespace {
// Makes an Ed25519 key pair and signs data by running openssl, with files in one folder as the
// exchange. The constructor writes the private key to a PEM file and derives the public key from
// it; sign reads that same file, so the folder must last as long as the key is used. A failed step
// in the constructor leaves the public key empty and the reason in m_error.
bool runOpenssl(const QStringList &arguments, QByteArray *out, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2 %3")
                     .arg(arguments.join(QLatin1Char(' ')), process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}
}

Ed25519TestKey::Ed25519TestKey(const QString &folder) : m_folder(folder)
{
    // A fresh id in each name lets several keys, and several signatures, share one folder.
    m_pemPath = folder + QStringLiteral("/key-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pem");
    if (!runOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                     QStringLiteral("-out"), m_pemPath},
                    nullptr, &m_error))
        return;
    // The usual DER form has 44 bytes, a 12-byte header and then the key, so right(32) skips the
    // header.
    QByteArray der;
    if (!runOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), m_pemPath, QStringLiteral("-pubout"),
                     QStringLiteral("-outform"), QStringLiteral("DER")},
                    &der, &m_error))
        return;
    // The DER form ends with the 32 raw key bytes.
    if (der.size() >= 32)
        m_publicKey = der.right(32);
    else
        m_error = QStringLiteral("unexpected public key of %1 bytes").arg(der.size());
}

QByteArray Ed25519TestKey::sign(const QByteArray &data) const
{
    const QString base = m_folder + QStringLiteral("/data-") + QUuid::createUuid().toString(QUuid::Id128);
    QFile in(base);
    if (!in.open(QIODevice::WriteOnly) || in.write(data) != data.size())
        return QByteArray();
    // Closing flushes the buffered bytes; openssl opens the file by name and must find all of
    // them.
    in.close();
    QString error;
    // Ed25519 signs the message itself and not a digest made beforehand, hence -rawin.
    if (!runOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-inkey"), m_pemPath,
                     QStringLiteral("-rawin"), QStringLiteral("-in"), base, QStringLiteral("-out"),
                     base + QStringLiteral(".sig")},
                    nullptr, &error))
        return QByteArray();
    QFile sig(base + QStringLiteral(".sig"));
    if (!sig.open(QIODevice::ReadOnly))
        return QByteArray();
    return sig.readAll();
}

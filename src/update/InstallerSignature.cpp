// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallerSignature.h"

#include <QCryptographicHash>

#include <QFile>
#include <openssl/evp.h>

namespace {
// Checks downloaded bytes against an Ed25519 signature or a SHA-256 value. The public verify
// functions all end in verifyBytes, which tests the keys and the signature length and then tries
// the keys one by one through verifyWithKey. The file overloads map the content first, and the
// path overload only opens the file before handing it on. The why pointer is written without a
// null check and is left alone on success.
constexpr int kSignatureBytes = 64;
constexpr int kPublicKeyBytes = 32;

// The data pointer must stay valid for the whole call, because OpenSSL reads the message in one
// pass.
bool verifyWithKey(const uchar *data, size_t size, const QByteArray &signature, const QByteArray &key)
{
    EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const uchar *>(key.constData()), size_t(key.size()));
    if (!pkey)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool valid = false;
    // Ed25519 signs the whole message at once: no digest, one-shot verify.
    if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1)
        valid = EVP_DigestVerify(ctx, reinterpret_cast<const uchar *>(signature.constData()), size_t(signature.size()),
                                 data, size) == 1;
    // Reached with a null ctx too when its allocation failed; OpenSSL's free functions accept
    // null, so one exit path releases both objects.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return valid;
}

bool verifyBytes(const uchar *data, size_t size, const QByteArray &signature, const QList<QByteArray> &publicKeys,
                 QString *why)
{
    if (publicKeys.isEmpty()) {
        *why = QStringLiteral("no trusted release key is configured");
        return false;
    }
    if (signature.size() != kSignatureBytes) {
        *why = QStringLiteral("signature is %1 bytes, not %2").arg(signature.size()).arg(kSignatureBytes);
        return false;
    }
    for (const QByteArray &key : publicKeys) {
        // A key of the wrong length is skipped, not reported, so one malformed entry does not stop
        // a later key from matching.
        if (key.size() == kPublicKeyBytes && verifyWithKey(data, size, signature, key))
            return true;
    }
    *why = QStringLiteral("signature does not match any of the %1 trusted key(s)").arg(publicKeys.size());
    return false;
}
}

QUrl installerSignatureUrl(const QString &installerAddress)
{
    const QUrl installer(installerAddress, QUrl::TolerantMode);
    return QUrl(installer.toString(QUrl::FullyEncoded | QUrl::RemoveFragment) + QLatin1String(".sig"),
                QUrl::TolerantMode);
}

QByteArray decodeInstallerSignature(const QByteArray &body)
{
    // The raw form is tested first and returned untouched, since trimming could cut signature
    // bytes that happen to look like white space. Base64 text of 64 characters would decode to
    // only 48 bytes, so the two forms cannot be confused.
    if (body.size() == kSignatureBytes)
        return body;
    // 64 bytes make 88 base64 characters. A line break at the end is trimmed, but one inside the
    // text makes the strict decoding fail.
    const auto decoded = QByteArray::fromBase64Encoding(body.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == kSignatureBytes)
        return decoded.decoded;
    return QByteArray();
}

bool verifyEd25519(const QByteArray &data, const QByteArray &signature, const QList<QByteArray> &publicKeys,
                   QString *why)
{
    return verifyBytes(reinterpret_cast<const uchar *>(data.constData()), size_t(data.size()), signature, publicKeys,
                       why);
}

bool verifyInstallerSignature(const QString &filePath, const QByteArray &signature,
                              const QList<QByteArray> &publicKeys, QString *why)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString());
        return false;
    }
    return verifyInstallerSignature(file, signature, publicKeys, why);
}

bool verifyInstallerSignature(QFileDevice &file, const QByteArray &signature, const QList<QByteArray> &publicKeys,
                              QString *why)
{
    // An empty file cannot be mapped, so it is checked as a zero-length message through a valid
    // pointer.
    const qint64 size = file.size();
    if (size == 0)
        return verifyBytes(reinterpret_cast<const uchar *>(""), 0, signature, publicKeys, why);
    // Mapped, not read: an installer can be large and the one-shot check needs it whole.
    const uchar *data = file.map(0, size);
    if (!data) {
        *why = QStringLiteral("cannot map %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    const bool valid = verifyBytes(data, size_t(size), signature, publicKeys, why);
    // The mapping is released only after the check has read it; unmap needs the exact address that
    // map returned.
    file.unmap(const_cast<uchar *>(data));
    return valid;
}

bool fileHasSha256(QFileDevice &file, const QByteArray &sha256, QString *why)
{
    // Hashing reads from the current position, so a file just written or partly read must be
    // rewound first. Mapping by offset does not need this.
    if (!file.seek(0)) {
        *why = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        *why = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    const QByteArray found = hash.result();
    // Compares raw bytes: sha256 given as hex text, or empty, never equals the 32-byte result.
    if (found != sha256) {
        *why = QStringLiteral("installer's SHA-256 %1 is not the signed %2")
                   .arg(QString::fromLatin1(found.toHex()), QString::fromLatin1(sha256.toHex()));
        return false;
    }
    return true;
}

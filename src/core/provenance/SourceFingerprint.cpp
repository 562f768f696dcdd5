// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceFingerprint.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace SourceFingerprint {

// Identifies a file by its size, modification time and a hash of its two ends. of() reads the ends
// and hands the result to compose(), which alone fixes the text format.
QString compose(qint64 size, qint64 mtimeSeconds, const QByteArray &sha256)
{
    return QStringLiteral("1:%1:%2:%3").arg(size).arg(mtimeSeconds).arg(QString::fromLatin1(sha256.toHex()));
}

QString of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QFileInfo info(path);
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray head = file.read(qMin(size, kEdgeBytes));
    if (head.size() != qMin(size, kEdgeBytes))
        return {};
    hash.addData(head);
    // The two ends overlap below 2 MiB: at 1.5 MiB the tail starts at 0.5 MiB, and up to 1 MiB the
    // whole file is hashed twice.
    const qint64 tailStart = qMax<qint64>(0, size - kEdgeBytes);
    if (!file.seek(tailStart))
        return {};
    const QByteArray tail = file.read(size - tailStart);
    if (tail.size() != size - tailStart)
        return {};
    hash.addData(tail);
    return compose(size, info.lastModified().toSecsSinceEpoch(), hash.result());
}

}

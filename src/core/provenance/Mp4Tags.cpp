// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mp4Tags.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

namespace Mp4Tags {

namespace {
// A movie box larger than this is not read (hours of footage stay far below it).
constexpr qint64 kMaxMovieBox = 64 * 1024 * 1024;

// Returns the whole moov box, header included, by hopping between box headers: after a 32-byte box
// at 0 the next header is read at 32. Empty when the chain breaks, the box is too large, or 4096
// boxes pass without one.
QByteArray movieBox(QFile &file)
{
    const qint64 size = file.size();
    qint64 at = 0;
    for (int boxes = 0; at + 8 <= size && boxes < 4096; ++boxes) {
        if (!file.seek(at))
            return {};
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return {};
        qint64 length = qFromBigEndian<quint32>(head.constData());
        qint64 headLength = 8;
        // A 32-bit length of 1 means the real length follows the type as 64 bits, making the
        // header 16 bytes long.
        if (length == 1) {
            if (head.size() < 16)
                return {};
            length = qint64(qFromBigEndian<quint64>(head.constData() + 8));
            headLength = 16;
        } else if (length == 0) {
            length = size - at; // to the end of the file
        }
        // A length shorter than its own header would stall the walk or turn it back.
        if (length < headLength || at + length > size)
            return {};
        if (head.mid(4, 4) == "moov") {
            if (length > kMaxMovieBox || !file.seek(at))
                return {};
            return file.read(length);
        }
        at += length;
    }
    return {};
}
}

bool isMp4(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8).mid(4) == "ftyp";
}

QString fingerprintIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray moov = movieBox(file);
    if (moov.isEmpty())
        return {};
    static const QRegularExpression fingerprint(QStringLiteral("1:[0-9]+:-?[0-9]+:[0-9a-f]{64}"));
    // Latin-1 maps each byte to one character, so the binary data around the text cannot break the
    // conversion.
    const QRegularExpressionMatch m = fingerprint.match(QString::fromLatin1(moov));
    return m.hasMatch() ? m.captured(0) : QString();
}

}

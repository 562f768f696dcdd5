// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mp4AvcConfig.h"

#include <QFile>
#include <QtEndian>

namespace Mp4AvcConfig {

namespace {
// The movie box of a conversion stays small (its sample tables); a larger one is no file of ours.
constexpr qint64 kMaxMovieBytes = 512LL * 1024 * 1024;

// Offsets count from the start of the whole buffer, also for nested boxes, so a Box is only
// meaningful together with the buffer it was found in.
struct Box {
    QByteArray type;
    qsizetype payload = 0; // offset of the payload in the buffer
    qsizetype end = 0;     // offset just past the box
};

// The box at offset pos of data (inside [pos, limit)); nothing when it does not fit.
std::optional<Box> boxAt(const QByteArray &data, qsizetype pos, qsizetype limit)
{
    // The shortest header is 8 bytes: a 32-bit big-endian size, then the four-character type.
    if (pos + 8 > limit)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    quint64 size = qFromBigEndian<quint32>(bytes + pos);
    Box box;
    box.type = data.mid(pos + 4, 4);
    box.payload = pos + 8;
    // Size 1 means that the real size follows the type as 64 bits, which makes the header 16 bytes
    // long.
    if (size == 1) {
        if (pos + 16 > limit)
            return std::nullopt;
        size = qFromBigEndian<quint64>(bytes + pos + 8);
        box.payload = pos + 16;
    } else if (size == 0) {
        // Size 0 means that the box runs to the end of what encloses it.
        size = quint64(limit - pos);
    }
    // The lower bound makes every box at least as long as its header, so the loops that step from
    // box to box always advance. The upper bound is tested before the size is narrowed to a signed
    // type, and against the space left, so no sum can overflow.
    if (size < quint64(box.payload - pos) || size > quint64(limit - pos))
        return std::nullopt;
    box.end = pos + qsizetype(size);
    return box;
}

// The first child box of that type in [from, to).
std::optional<Box> child(const QByteArray &data, qsizetype from, qsizetype to, const char *type)
{
    // Looks at direct children only. A box that does not fit ends the search, because the start of
    // the next one is then unknown.
    for (qsizetype pos = from; pos < to;) {
        const std::optional<Box> box = boxAt(data, pos, to);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        pos = box->end;
    }
    return std::nullopt;
}

std::optional<Declared> fromTrack(const QByteArray &moov, const Box &trak)
{
    std::optional<Box> box = trak;
    // Each box found becomes the parent for the next name, so the names must stay in nesting
    // order.
    for (const char *type : {"mdia", "minf", "stbl", "stsd"}) {
        box = child(moov, box->payload, box->end, type);
        if (!box)
            return std::nullopt;
    }
    // stsd: version and flags, the entry count, then the sample entries.
    constexpr qsizetype kVisualSampleEntryBytes = 78;
    // The 8 bytes skipped are the version with flags and the entry count. The count is not used;
    // the end of the box bounds the loop.
    for (qsizetype pos = box->payload + 8; pos < box->end;) {
        const std::optional<Box> entry = boxAt(moov, pos, box->end);
        if (!entry)
            return std::nullopt;
        // Advanced before the type test, so that the continue below moves on to the next entry.
        pos = entry->end;
        if (entry->type != "avc1" && entry->type != "avc3")
            continue;
        // The child boxes of a video sample entry come after its fixed fields. In an entry shorter
        // than those, the search range is empty and nothing is found.
        const std::optional<Box> avcC = child(moov, entry->payload + kVisualSampleEntryBytes, entry->end, "avcC");
        if (!avcC || avcC->end - avcC->payload < 4)
            return std::nullopt;
        // configurationVersion, AVCProfileIndication, profile_compatibility, AVCLevelIndication.
        return Declared{uchar(moov.at(avcC->payload + 1)), uchar(moov.at(avcC->payload + 3))};
    }
    return std::nullopt;
}
}

std::optional<Declared> fromMovie(const QByteArray &moov)
{
    for (qsizetype pos = 0; pos < moov.size();) {
        const std::optional<Box> box = boxAt(moov, pos, moov.size());
        if (!box)
            return std::nullopt;
        // A track without H.264, such as an audio track, gives nothing and the scan goes on to the
        // next.
        if (box->type == "trak")
            if (const std::optional<Declared> found = fromTrack(moov, *box))
                return found;
        pos = box->end;
    }
    return std::nullopt;
}

std::optional<Declared> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 length = file.size();
    // Only the headers of the top-level boxes are read and the payloads are skipped by seeking, so
    // a moov box after gigabytes of media data is found without loading them.
    for (qint64 pos = 0; pos + 8 <= length;) {
        if (!file.seek(pos))
            return std::nullopt;
        // Enough for the long header. Near the end of the file fewer bytes may come, and 8 will do
        // unless the size is 1.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return std::nullopt;
        const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
        quint64 size = qFromBigEndian<quint32>(bytes);
        qint64 headerBytes = 8;
        if (size == 1) {
            if (head.size() < 16)
                return std::nullopt;
            size = qFromBigEndian<quint64>(bytes + 8);
            headerBytes = 16;
        } else if (size == 0) {
            size = quint64(length - pos);
        }
        if (size < quint64(headerBytes) || size > quint64(length - pos))
            return std::nullopt;
        if (head.mid(4, 4) == "moov") {
            const qint64 payload = qint64(size) - headerBytes;
            // The limit is tested before the read, so a damaged size cannot ask for a huge buffer.
            if (payload > kMaxMovieBytes || !file.seek(pos + headerBytes))
                return std::nullopt;
            return fromMovie(file.read(payload));
        }
        pos += qint64(size);
    }
    return std::nullopt;
}

QString levelName(int levelIdc)
{
    // A whole level is written without ".0", which matches the names in the level table: 60 gives
    // "6", while 62 gives "6.2".
    return levelIdc % 10 == 0 ? QString::number(levelIdc / 10)
                              : QStringLiteral("%1.%2").arg(levelIdc / 10).arg(levelIdc % 10);
}

}

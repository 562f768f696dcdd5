// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentHash.h"

#include <QFile>

#include <xxhash.h>

// Feeds bytes in any number of pieces into one XXH3 streaming state and turns its digest into
// prefixed hex text. State owns the library's handle, so it is freed along with the ContentHash;
// ofFile() drives the same add() and result() over a whole file.
struct ContentHash::State {
    XXH3_state_t *xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

ContentHash::ContentHash()
    : m_state(std::make_unique<State>())
{
    XXH3_128bits_reset(m_state->xxh);
}

ContentHash::~ContentHash() = default;

void ContentHash::add(const char *data, qint64 size)
{
    XXH3_128bits_update(m_state->xxh, data, size_t(size));
}

QString ContentHash::result() const
{
    const XXH128_hash_t h = XXH3_128bits_digest(m_state->xxh);
    // The canonical form has a fixed byte order, so the text is the same on machines of either
    // endianness.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, h);
    const QByteArray bytes(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest);
    return prefix() + QString::fromLatin1(bytes.toHex());
}

QString ContentHash::ofFile(const QString &path, std::atomic<qint64> *progress, const std::atomic<bool> *stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    ContentHash hash;
    QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // Looked at once per 4 MiB block; a stopped read returns empty, just like a failed one.
        if (stop && *stop)
            return {};
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        hash.add(buffer.constData(), got);
        total += got;
        if (progress)
            *progress = total;
    }
    return hash.result();
}

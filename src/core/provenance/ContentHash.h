// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hash of a file's whole content, recorded when a clip is converted and
// compared by a thorough check: XXH3 with 128 bits ("xxh3-128:" and 32 hex
// digits). Chosen for its speed: a few percent of one core at the speed of a
// fast SSD, so it costs nothing beside an encoder or a decoder that use every
// core, and nothing a card reader would notice. It tells a changed or a
// different clip from the one converted; it is no signature.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash &) = delete;
    ContentHash &operator=(const ContentHash &) = delete;

    void add(const char *data, qint64 size);
    // "xxh3-128:HEX"
    QString result() const;

    static QString prefix() { return QStringLiteral("xxh3-128:"); }
    // The hash of the file at path read whole; empty when it cannot be read.
    // progress (when given) counts the bytes read so far; stop ends the read early.
    static QString ofFile(const QString &path, std::atomic<qint64> *progress = nullptr,
                          const std::atomic<bool> *stop = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

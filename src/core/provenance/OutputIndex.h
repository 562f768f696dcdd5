// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// This machine's index of outputs and sources, so that a rerun or a check
// need not open every output again: per output file its size and time when it
// was last looked at, the source fingerprint it carries and whether it passed
// the output check; per source its fingerprint at a size and time. An SQLite
// file in $XDG_DATA_HOME/reelvane/ (WAL mode: several runs at once). It is
// only a cache: an entry whose file changed size or time is looked at again,
// and the file's own tags decide. Without the index (it cannot be opened)
// everything works, only slower.
//
// Usable from any thread: each thread has its own connection.

#include <QList>
#include <QString>
#include <optional>

struct Provenance;

class OutputIndex {
public:
    struct Output {
        QString path;          // absolute
        qint64 size = -1;
        qint64 mtimeMs = 0;
        QString fingerprint;   // empty: the file carries none (not one of ours)
        QString resolution;
        double seconds = 0;
        bool ok = false;       // passed the output check when last looked at
    };
    // Size and time of the file at path now; size -1 when it is not a file.
    struct Stamp {
        qint64 size = -1;
        qint64 mtimeMs = 0;
        bool exists() const { return size >= 0; }
        bool operator==(const Stamp &o) const { return size == o.size && mtimeMs == o.mtimeMs; }
    };
    static Stamp stampOf(const QString &path);
    // The entry for the output at path as it stands (stamp), with the tags it carries; not yet checked.
    static Output outputOf(const QString &path, const Stamp &stamp, const Provenance &tags);

    // The index file; REELVANE_INDEX overrides (tests and benchmarks).
    static QString location();

    OutputIndex();
    bool isOpen() const { return !m_connection.isEmpty(); }

    std::optional<Output> output(const QString &path) const;
    QList<Output> outputsOf(const QString &fingerprint) const;
    void put(const Output &entry);

    // The source's fingerprint, computed again only when its size or time changed.
    QString sourceFingerprint(const QString &sourcePath);

private:
    QString m_connection;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// This machine's record of outputs it has verified, so that a rerun or a check
// need not decode every output again: per output file the identity it had
// when it was verified (device, inode, size, modification and status-change
// time: FileIdentity), the source fingerprint its tags carry and the verdict.
// A record counts only while the file's identity is the same: any write, a
// `touch -r` included, moves the status-change time and the file is verified
// again in full. Who a source is, is never taken from here: it is read from
// the source each time (SourceFingerprint).
//
// An SQLite file in $XDG_DATA_HOME/reelvane/ (WAL: several runs at once). It is
// only a cache, and it fails safe: when it cannot be used (its driver missing,
// not a database, its folder not makable, not writable, locked past a short
// wait) every answer comes from the files themselves, the reason is told once
// (setTroubleReporter) and a file that is not a database is set aside and
// made anew.
//
// Usable from any thread: each thread has its own connection.

#include "platform/FileIdentity.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct Provenance;

class OutputIndex {
public:
    // Unknown: recorded by a conversion whose output passed its own check,
    // its content not yet checked; the others: the content check's verdict.
    enum class Verdict { Unknown = 0, Converted = 1, Salvaged = 2, Failed = 3 };
    struct Output {
        QString path;          // canonical
        FileIdentity identity; // when the verdict was reached
        QString fingerprint;   // from its tags; empty: the file carries none (not one of ours)
        QString resolution;
        double seconds = 0;
        Verdict verdict = Verdict::Unknown;
        QString detail;        // why not converted
        bool decoded = false;  // decoded in full without an error when verified
        // Size and time, as callers compare them with stampOf().
        qint64 size = -1;
        qint64 mtimeMs = 0;
        // outputsOf: the verdict is Converted (or Unknown: passed the
        // conversion's own check) and the file is as it was then
        // (provably unchanged), a regular file at its canonical path.
        bool ok = false;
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
    // What is wrong with the index in this process; empty while it works.
    static QString trouble();
    // Told once per process, the first time the index turns out unusable: one
    // sentence that names the index file and what is wrong with it.
    static void setTroubleReporter(std::function<void(const QString &)> reporter);

    OutputIndex();
    bool isOpen() const;

    // The record of the file at path, as stored (not compared with the file).
    std::optional<Output> output(const QString &path) const;
    // The records naming fingerprint, each with ok set as explained above.
    QList<Output> outputsOf(const QString &fingerprint) const;
    // The records naming fingerprint, as stored (ok unset).
    QList<Output> recordsOf(const QString &fingerprint) const;
    // Records entry; the path is made canonical and, when the entry carries no
    // identity, the file's identity now is taken. A record whose write fails is
    // simply not there: the next look verifies the file again.
    void put(Output entry);

    // The source's fingerprint, read from the source now (never from here).
    QString sourceFingerprint(const QString &sourcePath);
    // The file sourceFingerprint last read fingerprint from, in this process;
    // empty when none was.
    static QString sourceReadAs(const QString &fingerprint);

    // True when the record still describes the file at its path: same identity,
    // a regular file at its canonical path.
    static bool stillHolds(const Output &record);

private:
    QString m_connection;
};

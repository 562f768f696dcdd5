// SPDX-License-Identifier: GPL-3.0-or-later
#include "MountTable.h"

#include <QFile>
#include <QList>

namespace {
// Turns mountinfo text into entries and picks the one that holds a path. parse() splits a line at
// blanks first and unescapes the fields afterwards, so an escaped blank inside a mount point
// cannot split it. mountFor() then goes through the entries in the order of their lines, which it
// relies on to settle ties.
bool isOctal(char c) { return c >= '0' && c <= '7'; }

bool isUnderMountPoint(const QString &path, const QString &mountPoint)
{
    // The root needs its own case: for "/home" the character after the prefix "/" is "h", so the
    // test below would fail.
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The slash test keeps "/media/usb2" out of "/media/usb". Equality comes first, so at() has a
    // character to read.
    return path == mountPoint
        || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}
}

QString MountTable::unescapeField(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size() && isOctal(field.at(i + 1))
            && isOctal(field.at(i + 2)) && isOctal(field.at(i + 3))) {
            // Each digit supplies three bits: \040 is 4 << 3 = 32, a blank.
            bytes.append(char(((field.at(i + 1) - '0') << 6) | ((field.at(i + 2) - '0') << 3)
                              | (field.at(i + 3) - '0')));
            i += 3;
        } else {
            bytes.append(field.at(i));
        }
    }
    // Paths are bytes; decode them the way QFile does so they round-trip.
    return QFile::decodeName(bytes);
}

QVector<MountEntry> MountTable::parse(const QByteArray &mountinfo)
{
    // Line: id parent MAJ:MIN root mountpoint options [optional fields...] - type source superoptions
    QVector<MountEntry> mounts;
    for (const QByteArray &line : mountinfo.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // The number of optional fields varies, so type and source are counted from the dash,
        // which cannot come before index 6.
        const int dash = f.indexOf(QByteArray("-"), 6);
        if (f.size() < 6 || dash < 0 || dash + 2 >= f.size())
            continue;
        MountEntry m;
        m.majorMinor = QString::fromLatin1(f.at(2));
        m.root = unescapeField(f.at(3));
        m.mountPoint = unescapeField(f.at(4));
        m.options = QString::fromLatin1(f.at(5));
        m.fsType = unescapeField(f.at(dash + 1));
        m.source = unescapeField(f.at(dash + 2));
        if (dash + 3 < f.size())
            m.superOptions = unescapeField(f.at(dash + 3));
        if (!m.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        mounts.append(m);
    }
    return mounts;
}

std::optional<MountEntry> MountTable::mountFor(const QVector<MountEntry> &mounts, const QString &realPath)
{
    std::optional<MountEntry> best;
    for (const MountEntry &m : mounts) {
        if (!isUnderMountPoint(realPath, m.mountPoint))
            continue;
        if (!best || m.mountPoint.size() >= best->mountPoint.size())
            best = m;
    }
    return best;
}

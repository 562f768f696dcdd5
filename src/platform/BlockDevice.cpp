// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {
// Device-mapper stacks are shallow; the limit only guards against a looping tree.
constexpr int kMaxStackDepth = 8;

QString readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

// The kernel name (sdb, mmcblk0) from the uevent file, or the folder's name.
QString kernelName(const QString &node)
{
    const QStringList lines = readTrimmed(node + QStringLiteral("/uevent")).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("DEVNAME=")))
            return line.mid(8).trimmed();
    }
    return QFileInfo(node).fileName();
}

bool diskIsRemovable(const QString &disk)
{
    if (readTrimmed(disk + QStringLiteral("/removable")) == QLatin1String("1"))
        return true;
    static const QRegularExpression mmcDisk(QStringLiteral("^mmcblk\\d+$"));
    if (mmcDisk.match(kernelName(disk)).hasMatch()) {
        // Built-in card slots report removable=0; the card's type tells an SD
        // card from soldered eMMC ("MMC").
        const QString type = readTrimmed(disk + QStringLiteral("/device/type"));
        if (type == QLatin1String("SD") || type == QLatin1String("SDcombo"))
            return true;
    }
    // The bus does not matter: an external USB or FireWire SSD or hard disk
    // reports removable=0 and is a fixed disk, like an internal one.
    return false;
}

bool nodeIsRemovable(const QString &node, int depth, QSet<QString> &seen)
{
    if (node.isEmpty() || depth > kMaxStackDepth || seen.contains(node))
        return false;
    seen.insert(node);
    // A partition's folder lies inside its disk's folder, which holds the attributes.
    const QString disk = QFileInfo::exists(node + QStringLiteral("/partition"))
        ? QFileInfo(node).absolutePath()
        : node;
    if (diskIsRemovable(disk))
        return true;
    // Device-mapper (LUKS, LVM): judge the devices underneath.
    const QDir slaves(disk + QStringLiteral("/slaves"));
    const QStringList names = slaves.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : names) {
        if (nodeIsRemovable(canonical(slaves.filePath(name)), depth + 1, seen))
            return true;
    }
    return false;
}
}

bool BlockDevice::isRemovable(const QString &sysRoot, const QString &majorMinor)
{
    const QString root = canonical(sysRoot);
    if (root.isEmpty() || majorMinor.isEmpty())
        return false;
    QSet<QString> seen;
    return nodeIsRemovable(canonical(root + QStringLiteral("/dev/block/") + majorMinor), 0, seen);
}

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

// A sysfs device path that passes through a USB root hub (usb1) or a
// FireWire node (fw0, fw0.0) belongs to a hot-pluggable bus.
bool onHotplugBus(const QString &sysRoot, const QString &devicePath)
{
    if (devicePath.isEmpty())
        return false;
    QString inside = devicePath;
    if (inside.startsWith(sysRoot + QLatin1Char('/')))
        inside = inside.mid(sysRoot.size());
    static const QRegularExpression busNode(QStringLiteral("^(usb\\d*|firewire|fw\\d+(\\.\\d+)?)$"));
    const QStringList parts = inside.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (busNode.match(part).hasMatch())
            return true;
    }
    return false;
}

bool diskIsRemovable(const QString &sysRoot, const QString &disk)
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
    // A disk's folder lies under the folder of the device that carries it.
    return onHotplugBus(sysRoot, disk);
}

bool nodeIsRemovable(const QString &sysRoot, const QString &node, int depth, QSet<QString> &seen)
{
    if (node.isEmpty() || depth > kMaxStackDepth || seen.contains(node))
        return false;
    seen.insert(node);
    // A partition's folder lies inside its disk's folder, which holds the attributes.
    const QString disk = QFileInfo::exists(node + QStringLiteral("/partition"))
        ? QFileInfo(node).absolutePath()
        : node;
    if (diskIsRemovable(sysRoot, disk))
        return true;
    // Device-mapper (LUKS, LVM): judge the devices underneath.
    const QDir slaves(disk + QStringLiteral("/slaves"));
    const QStringList names = slaves.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : names) {
        if (nodeIsRemovable(sysRoot, canonical(slaves.filePath(name)), depth + 1, seen))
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
    return nodeIsRemovable(root, canonical(root + QStringLiteral("/dev/block/") + majorMinor), 0, seen);
}

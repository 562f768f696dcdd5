// SPDX-License-Identifier: GPL-3.0-or-later
// The volume query against fake /proc, /sys and udev trees modelled on real
// machines, plus one look at the real root file system.

#include "TestSupport.h"
#include "platform/MountTable.h"
#include "platform/VolumeInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
// Runs a tool to its end; its exit code, or -1 when it could not run.
int run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    // Both channels are merged so that a tool's error text lands in the output, which the callers
    // put into their skip messages.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // False means either that the program never started or that it ran past 30 seconds. The second
    // wait after the kill lets the process end before p is destroyed. On this path the caller's
    // output string is left as it was.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // The trimming matters to callers that use the text as a value: losetup prints a device name
    // with a line end, and that name is later passed on as an argument and compared.
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A tool that died from a signal counts as -1 as well, so its exit code is never mistaken for
    // a result.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString tool(const char *name)
{
    // The search path of the process comes first, then the two sbin folders, where mkfs and
    // losetup often live without being on the path. An empty result means found nowhere, and
    // callers test for that before they run anything.
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return found.isEmpty()
        ? QStandardPaths::findExecutable(QString::fromLatin1(name), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
        : found;
}

const char kPci[] = "devices/pci0000:00";

// Octal escapes as the kernel writes them into mountinfo.
QString escaped(const QString &field)
{
    // Each of the four characters becomes a backslash and three octal digits, padded with zeros: a
    // space is 32, so "My Stick" turns into "My\040Stick", and a tab turns into \011. The
    // backslash itself must be escaped (\134), or one in a folder name would read as the start of
    // an escape.
    QString out;
    for (const QChar c : field) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\\'))
            out += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
}

// One fake machine serves all rows. initTestCase runs first and builds device folders, udev data
// and a mount table under m_tmp; then query runs once for each row of query_data. The three places
// must agree: a row names a mount point from the table, whose device number leads to a folder made
// by disk() or partition(). A new case therefore usually needs an entry in each. missingFiles
// borrows only the mount table, while the last two tests query the real system and use none of the
// fake trees.
class TestVolumeInfo : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Canonical absolute path without a trailing slash, empty until initTestCase sets it.
    QString m_fs; // the fake machine's folders ("@" in the tables)
    // Passed to VolumeInfo in place of the real system folders. It also carries the statfsMagic
    // hook, so a test can decide what a path's file system reports.
    VolumeInfo::Roots m_roots;

    QString at(const QString &path) const
    {
        // Only a leading "@" is replaced: "@/home" becomes the fake folder's path plus "/home",
        // while "/", "/dev/sdb1" and "host:/srv" come back unchanged. That lets query() pass every
        // expected mount point and description through here.
        return path.startsWith(QLatin1Char('@')) ? m_fs + path.mid(1) : path;
    }
    void write(const QString &path, const QByteArray &content)
    {
        // A failed QVERIFY returns from this helper only; the test is marked as failed but the
        // caller goes on. The macro needs a void function, which is why disk() and partition(),
        // which return a path, leave the file work to write() and link().
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A relative symlink, as sysfs has them.
    void link(const QString &linkPath, const QString &target)
    {
        QVERIFY(QDir().mkpath(QFileInfo(linkPath).absolutePath()));
        // A relative link is resolved from the folder it lies in, so the target is computed from
        // there: dev/block/8:17 gets "../../devices/..." and not a path relative to the sysfs
        // root. Creating a link that already exists fails, so each device number can be used only
        // once.
        const QString relative = QDir(QFileInfo(linkPath).absolutePath()).relativeFilePath(target);
        QVERIFY2(QFile::link(relative, linkPath), qPrintable(linkPath));
    }
    QString sys(const QString &rel) const { return m_roots.sys + QLatin1Char('/') + rel; }
    // <sys>/<devicePath>/block/<name> with its removable attribute, and /sys/dev/block/<number>.
    QString disk(const QString &devicePath, const QString &name, const QString &number, const char *removable)
    {
        // The returned folder is the handle for the other helpers: partition() nests below it,
        // mmcType() adds its device link, and the mapper devices get their slaves links in it.
        const QString dir = sys(devicePath + QStringLiteral("/block/") + name);
        write(dir + QStringLiteral("/removable"), QByteArray(removable) + '\n');
        write(dir + QStringLiteral("/dev"), number.toLatin1() + '\n');
        link(sys(QStringLiteral("dev/block/") + number), dir);
        return dir;
    }
    QString partition(const QString &diskDir, const QString &name, const QString &number)
    {
        // As in sysfs, a partition lies inside its disk's folder and has no removable attribute of
        // its own. For a mounted partition such as 8:17 the answer has to come from the parent
        // folder, here sdb with removable=1.
        const QString dir = diskDir + QLatin1Char('/') + name;
        write(dir + QStringLiteral("/partition"), "1\n");
        write(dir + QStringLiteral("/dev"), number.toLatin1() + '\n');
        link(sys(QStringLiteral("dev/block/") + number), dir);
        return dir;
    }
    void mmcType(const QString &diskDir, const QString &hostPath, const char *type)
    {
        // The type file belongs to the card's folder, two levels above the disk's. The device link
        // bridges them: for mmcblk0 it is "../..", so device/type below the disk folder reads
        // "SD".
        write(sys(hostPath + QStringLiteral("/type")), QByteArray(type) + '\n');
        link(diskDir + QStringLiteral("/device"), sys(hostPath));
    }

private slots:
    void initTestCase()
    {
        TestSupport::installTexts();
        QVERIFY(m_tmp.isValid());
        // The temporary folder may itself be reached through a symlink. With the canonical form,
        // the mount points in the table match paths whose links have been resolved.
        const QString base = QFileInfo(m_tmp.path()).canonicalFilePath();
        m_fs = base + QStringLiteral("/fs");
        m_roots.proc = base + QStringLiteral("/proc");
        m_roots.sys = base + QStringLiteral("/sys");
        m_roots.udevData = base + QStringLiteral("/udev");
        const QString pci = QString::fromLatin1(kPci);

        // NVMe system disk: root on p2, LVM over p3.
        const QString nvme = disk(pci + QStringLiteral("/0000:00:1d.0/0000:3d:00.0/nvme/nvme0"), QStringLiteral("nvme0n1"), QStringLiteral("259:0"), "0");
        partition(nvme, QStringLiteral("nvme0n1p2"), QStringLiteral("259:2"));
        // This partition is never mounted itself. It is kept only as the layer below dm-1, which
        // carries the mount on "@/home".
        const QString nvmeP3 = partition(nvme, QStringLiteral("nvme0n1p3"), QStringLiteral("259:3"));
        // USB card reader (removable=1) with a FAT card.
        const QString reader = disk(pci + QStringLiteral("/0000:00:14.0/usb2/2-1/2-1:1.0/host3/target3:0:0/3:0:0:0"), QStringLiteral("sdb"), QStringLiteral("8:16"), "1");
        partition(reader, QStringLiteral("sdb1"), QStringLiteral("8:17"));
        // SATA disk with an exFAT exchange partition, an ext4 one and an NTFS one.
        const QString sata = disk(pci + QStringLiteral("/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0"), QStringLiteral("sda"), QStringLiteral("8:0"), "0");
        partition(sata, QStringLiteral("sda1"), QStringLiteral("8:1"));
        partition(sata, QStringLiteral("sda2"), QStringLiteral("8:2"));
        partition(sata, QStringLiteral("sda3"), QStringLiteral("8:3"));
        // External USB SSD: removable=0, a fixed disk although it hangs on USB.
        const QString stick = disk(pci + QStringLiteral("/0000:00:14.0/usb1/1-2/1-2:1.0/host4/target4:0:0/4:0:0:0"), QStringLiteral("sdc"), QStringLiteral("8:32"), "0");
        partition(stick, QStringLiteral("sdc1"), QStringLiteral("8:33"));
        // USB hard disk with exFAT mounted through FUSE; udev knows the real type.
        const QString fuseStick = disk(pci + QStringLiteral("/0000:00:14.0/usb1/1-3/1-3:1.0/host6/target6:0:0/6:0:0:0"), QStringLiteral("sde"), QStringLiteral("8:64"), "0");
        partition(fuseStick, QStringLiteral("sde1"), QStringLiteral("8:65"));
        write(m_roots.udevData + QStringLiteral("/b8:65"), "S:disk/by-uuid/1234-ABCD\nE:ID_FS_USAGE=filesystem\nE:ID_FS_TYPE=exfat\nE:ID_FS_VERSION=1.0\n");
        // Built-in SD slot with an SD card, and soldered eMMC: both report removable=0.
        const QString sdHost = pci + QStringLiteral("/0000:00:14.5/mmc_host/mmc0/mmc0:aaaa");
        const QString sd = disk(sdHost, QStringLiteral("mmcblk0"), QStringLiteral("179:0"), "0");
        // With removable=0 on both, this type is the only thing that tells the two apart: the SD
        // card is expected to be removable, the MMC one fixed.
        mmcType(sd, sdHost, "SD");
        partition(sd, QStringLiteral("mmcblk0p1"), QStringLiteral("179:1"));
        const QString emmcHost = pci + QStringLiteral("/0000:00:1a.0/mmc_host/mmc1/mmc1:0001");
        const QString emmc = disk(emmcHost, QStringLiteral("mmcblk1"), QStringLiteral("179:8"), "0");
        mmcType(emmc, emmcHost, "MMC");
        partition(emmc, QStringLiteral("mmcblk1p2"), QStringLiteral("179:10"));
        // Entries that are plain folders instead of symlinks: a hot-swap SATA
        // bay (removable=1) and an unpartitioned SD card in a built-in slot.
        write(sys(QStringLiteral("dev/block/8:48/removable")), "1\n");
        write(sys(QStringLiteral("dev/block/179:16/removable")), "0\n");
        // A plain folder named 179:16 has no link target to take the disk's name from, so DEVNAME
        // supplies mmcblk2. The entry has removable=0, yet its row expects true because of the
        // SDcombo type below.
        write(sys(QStringLiteral("dev/block/179:16/uevent")), "MAJOR=179\nMINOR=16\nDEVNAME=mmcblk2\nDEVTYPE=disk\n");
        write(sys(QStringLiteral("dev/block/179:16/device/type")), "SDcombo\n");
        // Device mapper: LUKS over a USB disk (removable=0), LVM over the NVMe disk.
        const QString usbDisk = disk(pci + QStringLiteral("/0000:00:14.0/usb3/3-1/3-1:1.0/host5/target5:0:0/5:0:0:0"), QStringLiteral("sdf"), QStringLiteral("8:80"), "0");
        const QString usbDiskP2 = partition(usbDisk, QStringLiteral("sdf2"), QStringLiteral("8:82"));
        const QString dm0 = disk(QStringLiteral("devices/virtual"), QStringLiteral("dm-0"), QStringLiteral("254:0"), "0");
        // The mapper device's own removable attribute says nothing about the hardware. The slaves
        // link leads to the partition and from there to its disk: dm-0 ends at sdf with 0 and
        // stays fixed, while dm-2 has 0 itself but ends at sdh with 1 and is expected to be
        // removable.
        link(dm0 + QStringLiteral("/slaves/sdf2"), usbDiskP2);
        const QString dm1 = disk(QStringLiteral("devices/virtual"), QStringLiteral("dm-1"), QStringLiteral("254:1"), "0");
        link(dm1 + QStringLiteral("/slaves/nvme0n1p3"), nvmeP3);
        // LUKS over a USB stick that reports removable=1: removable through the stack.
        const QString usbStick = disk(pci + QStringLiteral("/0000:00:14.0/usb3/3-2/3-2:1.0/host8/target8:0:0/8:0:0:0"), QStringLiteral("sdh"), QStringLiteral("8:112"), "1");
        const QString usbStickP1 = partition(usbStick, QStringLiteral("sdh1"), QStringLiteral("8:113"));
        const QString dm2 = disk(QStringLiteral("devices/virtual"), QStringLiteral("dm-2"), QStringLiteral("254:2"), "0");
        link(dm2 + QStringLiteral("/slaves/sdh1"), usbStickP1);
        // btrfs on a USB disk: the mount reports an anonymous device number.
        const QString btrfsDisk = disk(pci + QStringLiteral("/0000:00:14.0/usb4/4-1/4-1:1.0/host7/target7:0:0/7:0:0:0"), QStringLiteral("sdg"), QStringLiteral("8:96"), "0");
        const QString btrfsPart = partition(btrfsDisk, QStringLiteral("sdg2"), QStringLiteral("8:98"));
        link(sys(QStringLiteral("class/block/sdg2")), btrfsPart);

        // Real folders, for the nearest-existing-folder rule: a link to a mount point.
        QVERIFY(QDir().mkpath(m_fs + QStringLiteral("/real/target")));
        // The row asks for "@/real/link/DCIM/100CANON", which does not exist. The nearest existing
        // folder is the link, and resolving it gives "@/real/target", an SD card mount. Matching
        // the unresolved text would end at "/" instead.
        QVERIFY(QFile::link(QStringLiteral("target"), m_fs + QStringLiteral("/real/link")));

        // Head (id, parent, device, root), mount point, tail (options - type source options).
        const struct { const char *head, *mountPoint, *tail; } lines[] = {
            {"21 1 259:2 /", "/", "rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro"},
            {"this line is", "not", "a mount"},
            {"30 21 8:17 /", "@/media/u/CARD", "rw,nosuid,nodev,relatime shared:50 - vfat /dev/sdb1 rw,fmask=0022"},
            {"31 21 8:17 /DCIM", "@/srv/footage", "rw,relatime shared:50 - vfat /dev/sdb1 rw,fmask=0022"},
            {"32 30 259:2 /home/u/backup", "@/media/u/CARD/backup", "rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw"},
            {"33 21 179:1 /", "@/media/u/SDCARD", "rw,nosuid,nodev shared:51 - exfat /dev/mmcblk0p1 rw"},
            {"34 21 8:1 /", "@/data/exchange", "rw,relatime shared:52 - exfat /dev/sda1 rw"},
            {"35 21 8:2 /", "@/mnt/old\tdisk\\x", "rw,relatime - ext4 /dev/sda2 rw"},
            {"36 21 8:3 /", "@/mnt/ntfs", "rw,relatime - fuseblk /dev/sda3 rw,user_id=0,group_id=0"},
            {"37 21 8:33 /", "@/media/u/My Stick", "rw,nosuid,nodev shared:53 - ext4 /dev/sdc1 rw"},
            {"38 21 8:65 /", "@/media/u/EXFATSTICK", "rw,nosuid,nodev shared:54 - fuseblk /dev/sde1 rw,user_id=1000"},
            {"39 21 179:10 /", "@/var/emmc", "ro,relatime - ext4 /dev/mmcblk1p2 ro"},
            {"40 21 8:48 /", "@/media/u/BAY", "rw,relatime - ext4 /dev/sdd rw"},
            {"41 21 179:16 /", "@/media/u/RAWSD", "rw,nosuid - vfat /dev/mmcblk2 rw"},
            {"42 21 254:0 /", "@/media/u/crypt", "rw,nosuid - ext4 /dev/mapper/luks-1f2e rw"},
            {"43 21 254:1 /", "@/home", "rw,relatime - ext4 /dev/mapper/vg-home rw"},
            {"44 21 0:35 /@footage", "@/srv/btrfs", "rw,relatime - btrfs /dev/sdg2 rw,space_cache=v2"},
            {"45 21 8:17 /", "@/mnt/stack", "rw - vfat /dev/sdb1 rw"},
            {"46 45 0:40 /", "@/mnt/stack", "rw - tmpfs tmpfs rw,size=1024k"},
            {"47 21 179:1 /", "@/real/target", "rw - exfat /dev/mmcblk0p1 rw"},
            {"48 21 254:2 /", "@/media/u/cryptstick", "rw,nosuid - ext4 /dev/mapper/luks-77aa rw"},
            // FUSE as desktop automounters leave it: the driver in the subtype, or
            // only in the volume's boot sector (here an image file that can be read).
            {"49 21 0:41 /", "@/media/u/FUSEFAT", "rw,nosuid,nodev - fuse.fusefat fusefat rw,user_id=1000"},
            {"50 21 7:0 /", "@/media/u/FAT32IMG", "rw,nosuid,nodev - fuseblk @/images/fat32.img rw,user_id=1000"},
            {"51 21 7:1 /", "@/media/u/FAT16IMG", "rw,nosuid,nodev - fuse @/images/fat16.img rw,user_id=1000"},
            {"52 21 7:2 /", "@/media/u/EXFATIMG", "rw,nosuid,nodev - fuseblk @/images/exfat.img rw,user_id=1000"},
            {"53 21 8:17 /", "@/media/u/EXFATSUB", "rw,nosuid,nodev - fuseblk.exfat /dev/sdb1 rw,user_id=1000"},
            {"54 21 0:43 /", "@/media/u/SSHFS", "rw,nosuid,nodev - fuse.sshfs host:/srv rw,user_id=1000"},
            // The mount table names an overlay; the file system itself says FAT.
            {"55 21 0:44 /", "@/media/u/MAGICFAT", "rw - overlay overlay rw"},
        };
        // Boot sectors: FAT32 names itself at 0x52, FAT16 at 0x36, exFAT at 3.
        const auto sector = [](int offset, const char *name) {
            // Everything but the name and the two closing bytes is zero. The replacement has the
            // length of the part it replaces, so the sector stays at 512 bytes and the signature
            // stays at 510 and 511.
            QByteArray s(512, '\0');
            s.replace(offset, int(qstrlen(name)), name);
            s[510] = char(0x55);
            s[511] = char(0xAA);
            return s;
        };
        // The names are padded with spaces to eight characters, the width of the field. The zeros
        // behind the sector make each image 4608 bytes long, so a reader that asks for somewhat
        // more than one sector still gets it.
        write(m_fs + QStringLiteral("/images/fat32.img"), sector(0x52, "FAT32   ") + QByteArray(4096, '\0'));
        write(m_fs + QStringLiteral("/images/fat16.img"), sector(0x36, "FAT16   ") + QByteArray(4096, '\0'));
        write(m_fs + QStringLiteral("/images/exfat.img"), sector(3, "EXFAT   ") + QByteArray(4096, '\0'));
        // These two mount points must really exist: their rows ask for missing entries below them
        // ("out" and "x"), and the hook below compares exact paths.
        QVERIFY(QDir().mkpath(m_fs + QStringLiteral("/media/u/MAGICFAT")));
        QVERIFY(QDir().mkpath(m_fs + QStringLiteral("/media/u/SSHFS")));
        const QString magicFat = m_fs + QStringLiteral("/media/u/MAGICFAT");
        const QString sshfs = m_fs + QStringLiteral("/media/u/SSHFS");
        m_roots.statfsMagic = [magicFat, sshfs](const QString &path) -> std::optional<quint32> {
            if (path == magicFat)
                return 0x4d44;
            if (path == sshfs)
                return 0x65735546;
            // No answer for any other path, so the remaining rows get their type from the mount
            // table, udev data or boot sector and do not depend on the file system that holds the
            // temporary folder.
            return std::nullopt;
        };
        QByteArray mountinfo;
        for (const auto &line : lines) {
            mountinfo += QByteArray(line.head) + ' ' + escaped(at(QString::fromUtf8(line.mountPoint))).toUtf8()
                + ' ' + QByteArray(line.tail).replace('@', m_fs.toUtf8()) + '\n';
        }
        write(m_roots.proc + QStringLiteral("/self/mountinfo"), mountinfo);
    }

    void query_data()
    {
        // Names and types here must match the QFETCH lines in query(). Path, mount point and
        // description may start with "@"; the type is compared literally. FAT is expected as
        // "msdos" even where the table says vfat, while exFAT keeps its own name.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("description");

        // "home2" is chosen because "@/home" is a mount point: comparing mere text would wrongly
        // pick it. The path belongs to "/".
        QTest::newRow("ext4 on NVMe, fixed") << "@/home2/u/Movies" << "/" << "ext4" << false << true << "/dev/nvme0n1p2";
        QTest::newRow("mount point is the path itself") << "@/media/u/CARD" << "@/media/u/CARD" << "msdos" << true << true << "/dev/sdb1";
        QTest::newRow("vfat on USB card reader") << "@/media/u/CARD/DCIM/100CANON" << "@/media/u/CARD" << "msdos" << true << true << "/dev/sdb1";
        QTest::newRow("prefix must end at a component") << "@/media/u/CARDREADER/x" << "/" << "ext4" << false << true << "/dev/nvme0n1p2";
        QTest::newRow("bind mount of the card's DCIM") << "@/srv/footage/clip.mp4" << "@/srv/footage" << "msdos" << true << true << "/dev/sdb1";
        // Two mounts contain this path, the card and the folder bound onto it. The deeper one
        // wins, and with it the NVMe disk's answer: ext4 and fixed, although the card around it is
        // removable.
        QTest::newRow("fixed folder bound onto the card") << "@/media/u/CARD/backup/x" << "@/media/u/CARD/backup" << "ext4" << false << true << "/dev/nvme0n1p2";
        QTest::newRow("exFAT on SD slot, not msdos") << "@/media/u/SDCARD/DCIM" << "@/media/u/SDCARD" << "exfat" << true << true << "/dev/mmcblk0p1";
        QTest::newRow("exFAT on fixed disk") << "@/data/exchange/out" << "@/data/exchange" << "exfat" << false << true << "/dev/sda1";
        QTest::newRow("tab and backslash in mount point") << "@/mnt/old\tdisk\\x/y" << "@/mnt/old\tdisk\\x" << "ext4" << false << true << "/dev/sda2";
        QTest::newRow("USB SSD with removable=0 is fixed, space in mount point") << "@/media/u/My Stick/a b" << "@/media/u/My Stick" << "ext4" << false << true << "/dev/sdc1";
        QTest::newRow("FUSE exFAT on a USB disk, type from udev") << "@/media/u/EXFATSTICK/DCIM" << "@/media/u/EXFATSTICK" << "exfat" << false << true << "/dev/sde1";
        // The counterpart of the row above: device 8:3 has no udev file, so nothing better than
        // the mount table's own type is expected.
        QTest::newRow("FUSE without udev data") << "@/mnt/ntfs/x" << "@/mnt/ntfs" << "fuseblk" << false << true << "/dev/sda3";
        QTest::newRow("eMMC (MMC) fixed, read-only") << "@/var/emmc/x" << "@/var/emmc" << "ext4" << false << false << "/dev/mmcblk1p2";
        QTest::newRow("sysfs folder, removable=1 on SATA") << "@/media/u/BAY/x" << "@/media/u/BAY" << "ext4" << true << true << "/dev/sdd";
        QTest::newRow("sysfs folder, SDcombo named by uevent") << "@/media/u/RAWSD/x" << "@/media/u/RAWSD" << "msdos" << true << true << "/dev/mmcblk2";
        QTest::newRow("device mapper over a fixed USB disk") << "@/media/u/crypt/x" << "@/media/u/crypt" << "ext4" << false << true << "/dev/mapper/luks-1f2e";
        QTest::newRow("device mapper over a removable USB stick") << "@/media/u/cryptstick/x" << "@/media/u/cryptstick" << "ext4" << true << true << "/dev/mapper/luks-77aa";
        QTest::newRow("device mapper over NVMe") << "@/home/u/x" << "@/home" << "ext4" << false << true << "/dev/mapper/vg-home";
        QTest::newRow("btrfs on a USB disk, device found from source") << "@/srv/btrfs/x" << "@/srv/btrfs" << "btrfs" << false << true << "/dev/sdg2";
        QTest::newRow("later mount covers earlier one") << "@/mnt/stack/x" << "@/mnt/stack" << "tmpfs" << false << true << "tmpfs";
        QTest::newRow("missing path under a symlinked folder") << "@/real/link/DCIM/100CANON" << "@/real/target" << "exfat" << true << true << "/dev/mmcblk0p1";
        QTest::newRow("FUSE fusefat, by its subtype") << "@/media/u/FUSEFAT/DCIM" << "@/media/u/FUSEFAT" << "msdos" << false << true << "fusefat";
        QTest::newRow("fuseblk FAT32, by its boot sector") << "@/media/u/FAT32IMG/out" << "@/media/u/FAT32IMG" << "msdos" << false << true << "@/images/fat32.img";
        QTest::newRow("fuse FAT16, by its boot sector") << "@/media/u/FAT16IMG" << "@/media/u/FAT16IMG" << "msdos" << false << true << "@/images/fat16.img";
        QTest::newRow("fuseblk exFAT, by its boot sector") << "@/media/u/EXFATIMG/x" << "@/media/u/EXFATIMG" << "exfat" << false << true << "@/images/exfat.img";
        // Device 8:17 is the same card that other rows see as msdos. The type has to come from
        // this mount's subtype, the removable flag from the shared card reader.
        QTest::newRow("fuseblk.exfat on a card reader") << "@/media/u/EXFATSUB/x" << "@/media/u/EXFATSUB" << "exfat" << true << true << "/dev/sdb1";
        QTest::newRow("sshfs stays what it is") << "@/media/u/SSHFS/x" << "@/media/u/SSHFS" << "fuse.sshfs" << false << true << "host:/srv";
        QTest::newRow("statfs says FAT under another name") << "@/media/u/MAGICFAT/out" << "@/media/u/MAGICFAT" << "msdos" << false << true << "overlay";
        // "nothing" does not exist, so the system could not resolve this path. The ".." has to
        // cancel it by name, which leaves "@/media/u/CARD/x".
        QTest::newRow("dot-dot after a missing folder") << "@/media/u/nothing/../CARD/x" << "@/media/u/CARD" << "msdos" << true << true << "/dev/sdb1";
    }

    void query()
    {
        QFETCH(QString, path);
        QFETCH(QString, mountPoint);
        QFETCH(QString, type);
        QFETCH(bool, removable);
        QFETCH(bool, writable);
        QFETCH(QString, description);

        // A fresh object for each row, so no row can profit from an answer remembered for an
        // earlier one.
        const VolumeQueryResult r = VolumeInfo(m_roots).query(at(path));
        QVERIFY(r.success);
        QCOMPARE(r.mountPoint, at(mountPoint));
        QCOMPARE(r.type, type);
        QCOMPARE(r.removable, removable);
        QCOMPARE(r.writable, writable);
        // Not a column, because it follows from the mount point: whatever is not "/" is expected
        // to be unmountable.
        QCOMPARE(r.unmountable, mountPoint != QLatin1String("/"));
        QCOMPARE(r.description, at(description));
    }

    void missingFiles()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        VolumeInfo::Roots nothing{empty.path() + "/proc", empty.path() + "/sys", empty.path() + "/udev"};
        // Even "/" has no answer without a mount table. The flags and texts must then be false and
        // empty, so a caller who reads them without checking success does not get a half-filled
        // result.
        const VolumeQueryResult none = VolumeInfo(nothing).query(QStringLiteral("/"));
        QVERIFY(!none.success);
        QVERIFY(!none.removable);
        QVERIFY(!none.writable);
        QVERIFY(!none.unmountable);
        QVERIFY(none.type.isEmpty());
        QVERIFY(none.description.isEmpty());
        QVERIFY(none.mountPoint.isEmpty());

        // Mount table present, sysfs and udev data absent: the mount's own type, fixed.
        VolumeInfo::Roots onlyProc = nothing;
        // The same mount gives exfat in query(), where udev data exists. Here only the table is
        // left, so the query must still succeed and fall back to fuseblk and fixed.
        onlyProc.proc = m_roots.proc;
        const VolumeQueryResult bare = VolumeInfo(onlyProc).query(at(QStringLiteral("@/media/u/EXFATSTICK/x")));
        QVERIFY(bare.success);
        QCOMPARE(bare.type, QStringLiteral("fuseblk"));
        QVERIFY(!bare.removable);
    }

    // Real FUSE mounts, as a desktop's helper makes them: a FAT image through
    // fusefat (fuse.fusefat, no device) and an exFAT volume through exfat-fuse
    // (fuseblk on a loop device). Each is known for what it is, and the command
    // line refuses the FAT one as its output folder.
    void realFuseMounts()
    {
        const QString fusefat = tool("fusefat"), mkfsFat = tool("mkfs.vfat"), fusermount = tool("fusermount");
        if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")) || fusefat.isEmpty()
            || mkfsFat.isEmpty() || fusermount.isEmpty())
            QSKIP("needs root, /dev/fuse, fusefat and dosfstools");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString image = dir.filePath(QStringLiteral("card.img")), mount = dir.filePath(QStringLiteral("card"));
        QFile file(image);
        // Resizing an empty file gives 40 MiB of zeros without writing them. The file is closed
        // before mkfs.vfat opens it.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(40 * 1024 * 1024));
        file.close();
        QString out;
        QCOMPARE(run(mkfsFat, {image}, &out), 0);
        QVERIFY(QDir().mkpath(mount));
        // Failing to format is an error, but failing to mount only skips the test: containers
        // often forbid FUSE even to root.
        if (run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, mount}, &out) != 0)
            QSKIP(qPrintable(QStringLiteral("this machine allows no FUSE mount: ") + out));
        // The guard also runs when a check below fails and returns early. It is declared after
        // dir, so it is destroyed first, and the image is unmounted before the temporary folder is
        // deleted.
        const auto unmount = qScopeGuard([&] { run(fusermount, {QStringLiteral("-u"), mount}); });
        QVERIFY(QDir().mkpath(mount + QStringLiteral("/OUT")));

        const VolumeQueryResult fat = VolumeInfo().query(mount + QStringLiteral("/OUT"));
        QVERIFY(fat.success);
        // The kernel lists the resolved path, so the expected one is made canonical too.
        QCOMPARE(fat.mountPoint, QFileInfo(mount).canonicalFilePath());
        QCOMPARE(fat.type, QStringLiteral("msdos"));

        QProcess cli;
        cli.setProcessEnvironment(TestSupport::cliEnvironment(dir.filePath(QStringLiteral("home"))));
        cli.start(TestSupport::cliPath(), {QStringLiteral("convert"), QStringLiteral("-o"), mount + QStringLiteral("/OUT"),
                                           TestSupport::fixture(QStringLiteral("hevc_640x480.MP4"))});
        QVERIFY(cli.waitForFinished(120000));
        const QString errors = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 1); // the output folder was refused
        // Exit code 1 alone could have many causes. The message shows that the FAT folder was the
        // reason, and the check below, which includes hidden files, shows that no partial output
        // was left behind.
        QVERIFY2(errors.contains(TestSupport::text("IDS_TXT_FAT32_UNSUPPORTED")), qPrintable(errors));
        QVERIFY(QDir(mount + QStringLiteral("/OUT")).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // exFAT through fuseblk: the loop device's boot sector names it.
        const QString mkfsExfat = tool("mkfs.exfat"), exfatFuse = tool("mount.exfat-fuse"), losetup = tool("losetup");
        // The FAT checks above have already run at this point; a skip from here on leaves out only
        // the exFAT half.
        if (mkfsExfat.isEmpty() || exfatFuse.isEmpty() || losetup.isEmpty())
            QSKIP("needs exfatprogs and exfat-fuse for the fuseblk mount");
        const QString exImage = dir.filePath(QStringLiteral("ex.img")), exMount = dir.filePath(QStringLiteral("ex"));
        QFile exFile(exImage);
        QVERIFY(exFile.open(QIODevice::WriteOnly) && exFile.resize(40 * 1024 * 1024));
        exFile.close();
        QCOMPARE(run(mkfsExfat, {exImage}, &out), 0);
        QString loop;
        // Standard error is merged into the text, so it must also start with /dev/ before it is
        // used as a device name.
        if (run(losetup, {QStringLiteral("-f"), QStringLiteral("--show"), exImage}, &loop) != 0 || !loop.startsWith(QLatin1String("/dev/")))
            QSKIP(qPrintable(QStringLiteral("no loop device here: ") + loop));
        // Guards run in reverse order: the exFAT volume is unmounted first, then this one detaches
        // the loop device it was using, and the image file is deleted last, along with dir.
        const auto detach = qScopeGuard([&] { run(losetup, {QStringLiteral("-d"), loop}); });
        QVERIFY(QDir().mkpath(exMount));
        if (run(exfatFuse, {loop, exMount}, &out) != 0)
            QSKIP(qPrintable(QStringLiteral("exfat-fuse cannot mount here: ") + out));
        const auto unmountEx = qScopeGuard([&] { run(fusermount, {QStringLiteral("-u"), exMount}); });
        const VolumeQueryResult ex = VolumeInfo().query(exMount);
        QVERIFY(ex.success);
        // The description is the mount's source. Matching the loop device proves that this mount
        // was found and not the one around it.
        QCOMPARE(ex.description, loop);
        QCOMPARE(ex.type, QStringLiteral("exfat"));
    }

    // The real machine's "/" is answered from the mount that holds it. In a
    // chroot whose root is no mount point (or without /proc), the mount table
    // shows no mount at or above "/": then the query says it found none.
    void realRoot()
    {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        const QVector<MountEntry> mounts =
            table.open(QIODevice::ReadOnly) ? MountTable::parse(table.readAll()) : QVector<MountEntry>{};
        // The expectation is worked out from the machine's own table, so the test holds on any
        // system. An unreadable table gives an empty list, which leads to the same branch as a
        // table without a mount for "/".
        const std::optional<MountEntry> holder = MountTable::mountFor(mounts, QStringLiteral("/"));
        const VolumeQueryResult r = VolumeInfo().query(QStringLiteral("/"));
        if (!holder) {
            qInfo("no mount holds / here (a chroot?): the query must report none");
            QVERIFY(!r.success);
            return;
        }
        QVERIFY(r.success);
        QCOMPARE(r.mountPoint, QStringLiteral("/"));
        QVERIFY(!r.type.isEmpty());
        QVERIFY(!r.unmountable);
    }
};

// The tests need an event-loop application for QProcess but no display, so the main function
// without a GUI is enough. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestVolumeInfo)
#include "test_volume_info.moc"

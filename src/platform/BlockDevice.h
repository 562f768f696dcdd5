// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a block device is removable media, judged from sysfs the way the
// desktop's disk services judge it.

#include <QString>

namespace BlockDevice {
// `sysRoot` stands for /sys; `majorMinor` is the device number, e.g. "8:17".
// Removable media: the disk says removable=1 (card readers, most USB sticks),
// or it is an SD card in a built-in slot (mmcblkN whose device/type is SD or
// SDcombo), or, for device-mapper volumes, any device beneath it is removable.
// A USB or FireWire disk with removable=0 (an external SSD or hard disk) is
// fixed. Unknown devices and unreadable files count as fixed.
bool isRemovable(const QString &sysRoot, const QString &majorMinor);
}

#pragma once
// Whether a block device is removable media, judged from sysfs the way the
// desktop's disk services judge it.

#include <QString>

namespace BlockDevice {
// `sysRoot` stands for /sys; `majorMinor` is the device number, e.g. "8:17".
// Removable when the disk says removable=1, when it is an SD card in a
// built-in slot (mmcblkN whose device/type is SD or SDcombo), when it hangs on
// a USB or FireWire bus (many USB sticks report removable=0), or, for
// device-mapper volumes, when any device beneath it is removable.
// Unknown devices and unreadable files count as fixed.
bool isRemovable(const QString &sysRoot, const QString &majorMinor);
}

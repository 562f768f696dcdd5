// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionsSetting.h"

#include <QSettings>
#include <QThread>

#include <algorithm>

namespace ConversionsSetting {

int maximum()
{
    return std::max(1, QThread::idealThreadCount());
}

int atOnce()
{
    bool ok = false;
    const int value = QSettings().value(QLatin1String(kKey), 1).toString().trimmed().toInt(&ok);
    if (!ok || value < 0)
        return 1; // a hand-edited value that is no number: the default
    return std::min(value, maximum());
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "MetadataSetting.h"

#include <QSettings>
#include <QString>

namespace MetadataSetting {

bool keep()
{
    const QVariant value = QSettings().value(QStringLiteral("metadata/keep"));
    if (!value.isValid())
        return true;
    // Hand-edited files say false, 0, off or no as often as the form Qt writes.
    const QString word = value.toString().trimmed().toLower();
    return !(word == QLatin1String("false") || word == QLatin1String("0") || word == QLatin1String("off")
             || word == QLatin1String("no"));
}

}

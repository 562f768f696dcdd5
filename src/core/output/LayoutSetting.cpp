// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayoutSetting.h"

#include "provenance/CardNames.h"

#include <QSettings>

namespace LayoutSetting {

// Reads the setting afresh on each call and ignores case and surrounding spaces, so " Mirror "
// counts as "mirror".
QString layout()
{
    const QString word = QSettings().value(QLatin1String(kKey)).toString().trimmed().toLower();
    return CardNames::isLayoutWord(word) ? word : QStringLiteral("flat");
}

}

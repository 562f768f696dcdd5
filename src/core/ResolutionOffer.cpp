// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResolutionOffer.h"

#include "ProfileChoices.h"

namespace ResolutionOffers {

namespace {
// Swaps the two numbers, so "1920x1080" becomes "1080x1920". A text that does not split into
// exactly two parts at the x comes back unchanged.
QString turned(const QString &resolution)
{
    const QStringList parts = resolution.split(QLatin1Char('x'));
    return parts.size() == 2 ? parts.at(1) + QLatin1Char('x') + parts.at(0) : resolution;
}
}

ResolutionOffer offerFor(const ProfileChoices &lists, const VideoGeometry &geometry)
{
    ResolutionOffer offer;
    const QSize landscape = geometry.landscapeDisplaySize();
    offer.id = ProfileChoices::resolutionIdForFrameSize(landscape.width(), landscape.height());
    // Without a frame size the id was looked up for an invalid QSize, and the table's own default
    // and list are used as they are.
    if (!geometry.known()) {
        offer.defaultResolution = lists.getDefaultResolution(offer.id);
        offer.choices = lists.resolutionList(offer.id);
        return offer;
    }
    QStringList choices = lists.resolutionList(offer.id);
    const QString own = sizeText(landscape);
    // Removing the source's own size before putting it first keeps it from being listed twice.
    if (!ProfileChoices::isTableFrameSize(landscape.width(), landscape.height())) {
        choices.removeAll(own);
        choices.prepend(own);
    }
    // Turning comes last because the lookup and the comparison above work on landscape sizes.
    if (geometry.onSide())
        for (QString &c : choices)
            c = turned(c);
    offer.choices = choices;
    // first() needs a non-empty list, so the list of a table size must hold at least one entry.
    offer.defaultResolution = choices.first();
    return offer;
}

QStringList choicesFor(const ProfileChoices &lists, const VideoGeometry &geometry, qint32 id)
{
    if (!geometry.known())
        return lists.resolutionList(id);
    return offerFor(lists, geometry).choices;
}

}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output sizes a source is offered, from the size it is shown at.
//
// A display size of the frame-size table gets its list. A source shown on its
// side (turned 90 or 270 degrees) gets the list of its landscape size with
// every entry turned on its side too. Any other size is offered itself first
// (rounded to even numbers), then the largest list of the same aspect that
// fits inside it.

#include "VideoGeometry.h"

#include <QStringList>

class ProfileChoices;

struct ResolutionOffer {
    qint32 id = -1;             // the record's "resolutionID": the list the choices come from
    QStringList choices;        // in order; the first is the default
    QString defaultResolution;
};

namespace ResolutionOffers {

ResolutionOffer offerFor(const ProfileChoices &lists, const VideoGeometry &geometry);

// A row's choices: from its geometry when the probe found one, else the list of its id.
QStringList choicesFor(const ProfileChoices &lists, const VideoGeometry &geometry, qint32 id);

}

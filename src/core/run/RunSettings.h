// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run is asked to do, in one value: given by a front-end (the window's
// settings, reelvane-cli's options) to the RunScheduler, which hands it to
// each Conversion.

#include "engine/DamagedSources.h"
#include "provenance/CardNames.h"

#include <QString>
#include <algorithm>

struct RunSettings {
    // The most encoders a run ever has at once, whatever is asked (the window's
    // setting, --jobs, auto).
    static constexpr int kMostAtOnce = 16;

    int atOnce = 1;                  // encoders at once; 0: auto (as many as the machine takes)
    QString outputFolder;            // absolute, existing when the run begins
    bool keepMetadata = true;        // the source's metadata and file time kept in the output
    // A converted output that could not keep its source's time is said as a notice.
    bool noticeTimeNotKept = true;
    CardNames::Layout layout = CardNames::Layout::Flat;
    DamagedSources damagedSources = DamagedSources::Ask;

    // The encoders at once a number asks for, within 1 .. kMostAtOnce (auto: kMostAtOnce, the admission decides below it).
    int mostAtOnce() const { return atOnce <= 0 ? kMostAtOnce : std::min(atOnce, kMostAtOnce); }
};

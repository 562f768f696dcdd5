// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a source's tracks are put in words: the Audio column ("AAC",
// "PCM -> AAC", "AC-3 5.1 -> AAC", "4 tracks -> AAC") and what a conversion
// leaves out ("left out: 1 data track (gpmd)").

#include <QString>

struct StreamInventory;
struct AudioTrack;

namespace TrackWording {
// A codec's common name: "PCM" for every pcm_ format, "AC-3", "E-AC-3", "MP3", ...
QString codecName(const QString &codec);
// One track: its codec, with the layout when it has more than two channels.
QString trackName(const AudioTrack &track);
// The Audio column's text for a source with audio (the record keeps "None" without).
QString audioSummary(const StreamInventory &tracks);
// "left out: ..." naming what the output cannot hold; empty when nothing is left out.
QString leftOutText(const StreamInventory &tracks);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which card a clip comes from, and where its output goes below the output
// folder. A card is found from the clip's path alone, so every run and every
// machine that sees the same folders computes the same names: the folder
// above a camera's DCIM or PRIVATE folder (DCIM/100MSDCF/C0001.MP4,
// PRIVATE/M4ROOT/CLIP/C0001.MP4); a clip outside such a layout belongs to the
// folder that holds it.

#include <QString>

namespace CardNames {

enum class Layout {
    Flat,     // every output in the output folder (the names as always)
    PerCard,  // OUT/CARD/C0001_HQ_1920x1080.mp4
    Mirror,   // OUT/CARD/DCIM/100MSDCF/C0001_HQ_1920x1080.mp4
};

// "flat", "per-card", "mirror"; anything else is Flat.
Layout layoutOf(const QString &word);
// The words layoutOf takes, for messages and the command line.
bool isLayoutWord(const QString &word);

// The card's root folder for the clip at sourcePath (absolute).
QString cardRoot(const QString &sourcePath);
// True when the clip lies in a camera layout (a DCIM or PRIVATE folder above it).
bool isOnCameraCard(const QString &sourcePath);
// The card's name: its root folder's name, made safe as one folder name.
QString cardName(const QString &sourcePath);

// The folder the clip's output goes into.
QString outputFolderFor(const QString &outputFolder, const QString &sourcePath, Layout layout);

}

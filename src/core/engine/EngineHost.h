// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the conversion engine asks of the window (or the command line) that
// runs it. Everything the engine tells it goes through the engine's signals.

#include "DamagedSources.h"
#include "provenance/CardNames.h"

#include <QString>
#include <functional>

struct EngineHost {
    // The text of the output-folder field: checked when a run starts, opened by the summary.
    std::function<QString()> outputFolderFieldText = [] { return QString(); };
    // The output folder the files are written to (the remembered and chosen folder).
    std::function<QString()> outputFolderPath = [] { return QString(); };
    // The "open the output folder when finished" check box.
    std::function<bool()> openFolderWhenFinished = [] { return false; };
    // Keep the source's metadata and file time in the output.
    std::function<bool()> keepMetadata = [] { return true; };
    // Where outputs go below the output folder: all in it, a folder per card, the card's folders again.
    std::function<CardNames::Layout()> outputLayout = [] { return CardNames::Layout::Flat; };
    // What to do with a source that does not decode in full.
    std::function<DamagedSources()> damagedSources = [] { return DamagedSources::Ask; };
};

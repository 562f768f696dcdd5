// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is done with a source that turns out to be damaged while it is
// converted (the decoder reports errors: a bad sector, a recording cut short):
// ask each time, convert it as far as it decodes, skip it, or stop the run.
// The window keeps the choice under kSettingsKey; reelvane-cli takes --damaged.

#include <QString>
#include <optional>

enum class DamagedSources { Ask, Salvage, Skip, Stop };

// An output converted from a damaged source as far as it decodes.
struct SalvagedOutput {
    double seconds = 0;      // the output's length
    double totalSeconds = 0; // the source's length
};

namespace DamagedSourcesChoice {

inline const QString kSettingsKey = QStringLiteral("conversion/damagedSources");

// The window's choice, stored under kSettingsKey; Ask when it is unset or no known word.
DamagedSources fromSettings();

// "ask", "salvage", "skip", "stop" (any case); nothing for any other word.
std::optional<DamagedSources> fromWord(const QString &word);
QString word(DamagedSources choice);

// The button codes of the damaged-source question, in the order of its buttons.
constexpr qint64 kSalvageCode = 1000;
constexpr qint64 kSkipCode = 1001;
constexpr qint64 kStopCode = 1002;

// "0:04", "1:02:03": a position in the movie as the damaged-source texts show it.
QString positionText(double seconds);
// "4.2": seconds of movie with one decimal.
QString secondsText(double seconds);

}

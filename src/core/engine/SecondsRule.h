// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning the encoder's time texts into seconds and positions into percentages.

#include <QString>
#include <QStringView>

namespace SecondsRule {

// Reads a number the lenient way: leading blanks skipped, an optional sign,
// digits and an optional decimal fraction; reading stops at the first other
// character, and a field with no number is 0.
double lenientNumber(QStringView text);

// "hh:mm:ss.xx": hours from characters 0-1, minutes from 3-4, seconds from 6 on,
// each read leniently. "00:03:25.47" is 205.47, "N/A bitrate" is 0.
double secondsOf(const QString &text);

// position * 100 / total. A length that is zero, negative or not a number and a
// negative position give 0, never a division by zero or a full bar. A position
// beyond the length gives more than 100, passed on unchanged.
double percentageOf(double positionSeconds, double totalSeconds);

// The percentage truncated towards zero.
qint64 wholePercent(double percentage);
// "37 %": the truncated number, a blank and a percent sign.
QString percentageText(double percentage);

}

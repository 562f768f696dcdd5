// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pieces of the JSON output: one object as one line, and lengths as
// numbers of seconds beside the "HH:MM:SS.xx" texts.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace JsonValues {

// The object compact, on one line (no line end).
QString line(const QJsonObject &object);

// "00:01:02.50" as 62.5; null when the text is no length (an unknown one).
QJsonValue seconds(const QString &durationText);
// Seconds to the millisecond: 2.37, never 2.3699999999999997.
QJsonValue seconds(double value);

// The text, or null for an empty one (a code or reason that does not apply).
inline QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); }

// The version of the event objects' layout, given in the summary event.
// Raised whenever a field is removed or changes its meaning or unit.
constexpr int kSchema = 1;

}

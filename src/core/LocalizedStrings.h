// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every user-visible text is looked up by its IDS_ key at the moment of use.

#include <QString>

class QCoreApplication;

// The text of key in the user's language; a key without an entry comes back as itself.
QString getLocalString(const char *key);
inline QString getLocalString(const QString &key) { return getLocalString(key.toLatin1().constData()); }

// Installs the English table and, above it, the table of the user's language
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), and Qt's own table for that language
// (dialogs, standard buttons). Call once before any text is looked up.
void installLocalizedStrings(QCoreApplication &app);

// Whether the environment asks for the C (or POSIX) locale's messages, in the
// C library's order of LC_ALL, LC_MESSAGES and LANG. Then the texts are
// English and LANGUAGE is not read, as in every program using gettext.
bool messagesInCLocale();

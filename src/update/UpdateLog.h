// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Debug lines of the version check and the installer download; never shown to the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

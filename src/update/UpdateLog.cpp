// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateLog.h"

// Defines the one category object that the header's declaration refers to.
Q_LOGGING_CATEGORY(lcUpdate, "reelvane.update")

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The row a file gets when it is taken in: waiting, ticked, the default
// quality, its output named in the output folder. The probe fills in the rest.

#include "JobList.h"

class ProfileChoices;

JobRow newJobRow(qint32 id, const QString &sourcePath, const QString &outputFolder, const ProfileChoices &choices);

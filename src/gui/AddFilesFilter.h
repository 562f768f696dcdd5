// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The add-files dialog's filters: movies (MP4 and MOV in any letter case,
// since file dialogs match patterns case-sensitively on Linux), then all files.

#include <QString>

QString addFilesFilter();

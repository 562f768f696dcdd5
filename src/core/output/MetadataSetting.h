// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a conversion keeps the source's metadata (recording date, place,
// camera, title) and its file time: the setting "metadata/keep", on by default.

namespace MetadataSetting {

bool keep();

}

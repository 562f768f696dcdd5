// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source fingerprint an MP4 file names, read from its movie box without
// starting a process: the top-level boxes are walked by their sizes (a few
// reads, wherever the movie box lies) and the fingerprint's text is looked for
// in it. Cheap enough for every file of a large folder; what it finds is only
// a claim, which the content check then tests.

#include <QString>

namespace Mp4Tags {

// The first fingerprint ("1:SIZE:MTIME:HEX") in the file's movie box; empty
// when the file is no MP4 or names none.
QString fingerprintIn(const QString &path);
// The file begins as an MP4 (or QuickTime) file does, with its file-type box.
bool isMp4(const QString &path);

}

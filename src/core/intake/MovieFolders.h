// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folders and cards given where files are expected: each folder is walked
// recursively in name order and gives the movie files inside (MP4 and MOV in
// any letter case). Hidden folders and files (".Trashes", "._C0001.MP4"),
// camera sidecars (THM, XML, JPG, BIN, LRV) and every other file are passed
// over without a word. Only names are read here: no file is opened, so a
// card's files are still read only after its slow-card question.

#include <QString>
#include <QStringList>

namespace MovieFolders {

// True for a name a movie file of ours carries (".mp4" or ".mov", any case).
bool isMovieName(const QString &fileName);

// The movie files under folder, in name order (folders in their place among
// the files), each as an absolute path. A folder reached twice through links
// is walked once.
QStringList moviesIn(const QString &folder);

// paths with every folder among them replaced by its movie files; anything
// else (files, names that do not exist, a folder without movies, which is
// then refused as a folder) stays as given, in its place.
QStringList expand(const QStringList &paths);

}

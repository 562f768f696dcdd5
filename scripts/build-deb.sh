#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from this tree: dpkg-buildpackage -us -uc -b, with
# the package files written to the folder above the tree. Extra arguments go
# to dpkg-buildpackage. The file times inside the package, and any time a
# build step records, are those of the last commit (SOURCE_DATE_EPOCH; in a
# copy without git, dpkg takes the date of debian/changelog), so the same tree
# gives the same package, byte for byte.
#   DEB_BUILD_OPTIONS=nocheck scripts/build-deb.sh    without building and running the tests
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  export SOURCE_DATE_EPOCH=$epoch
fi
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)"
exec dpkg-buildpackage -us -uc -b "$@"

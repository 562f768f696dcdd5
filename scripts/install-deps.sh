#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages of one purpose:
#   install-deps.sh app     building and running the application only; the
#                           package lists are fetched only when missing or
#                           older than a day
#   install-deps.sh tests   that and everything the tests and the packaging
#                           need (sshd, Xvfb, lintian, reuse, debhelper, ...);
#                           the package lists are always fetched first
#   install-deps.sh --list app|tests   prints the packages, one a line
# debian/control's Build-Depends are checked against the app list by a test.
set -euo pipefail

# To build: compiler, CMake, Qt (with its tools and translations), OpenSSL, xxHash,
# the icon renderer and the man page maker. To run: the encoder, Qt's display
# plugins and SQLite driver, xdg-open, certificates for the update check.
app=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
  libssl-dev libxxhash-dev librsvg2-bin go-md2man
  ffmpeg qt6-qpa-plugins qt6-wayland libqt6sql6-sqlite xdg-utils ca-certificates fonts-dejavu-core
)
# The tests: a private session bus, X servers, two hosts reached by ssh in
# network namespaces, GNU parallel, the package tools and checkers, FUSE FAT and
# exFAT mounts (and the file systems' tools), pv for throttled copies.
tests=(
  "${app[@]}"
  openssl sqlite3 dbus-daemon xvfb xauth x11-utils bash-completion
  openssh-server openssh-client rsync jq iproute2 parallel
  build-essential dpkg-dev debhelper lintian appstream desktop-file-utils file man-db mandoc reuse
  fuse fusefat exfat-fuse dosfstools exfatprogs mount pv
)

purpose=${1:-}
if [ "$purpose" = --list ]; then
  purpose=${2:-}
  case "$purpose" in
    app) printf '%s\n' "${app[@]}" ;;
    tests) printf '%s\n' "${tests[@]}" ;;
    *) echo "usage: $0 [--list] app|tests" >&2; exit 2 ;;
  esac
  exit 0
fi
case "$purpose" in
  app) packages=("${app[@]}") ;;
  tests) packages=("${tests[@]}") ;;
  *) echo "usage: $0 [--list] app|tests" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root (or with sudo): it installs Debian packages" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive

# Lists that are there and less than a day old are good enough for the
# application; the tests always start from fresh ones. apt keeps the server's
# times on the lists themselves, but every `apt-get update` downloads through
# lists/partial/, whose time is that of the last update.
lists_are_fresh() {
  [ -n "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null)" ] &&
    [ -n "$(find /var/lib/apt/lists/partial -maxdepth 0 -mmin -1440 2>/dev/null)" ]
}
if [ "$purpose" = tests ] || ! lists_are_fresh; then
  apt-get update -q
fi
apt-get install -y -q --no-install-recommends "${packages[@]}"

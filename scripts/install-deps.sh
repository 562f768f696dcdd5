#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian 12 package that building, running and testing need.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root (or with sudo): it installs Debian packages" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
  g++ cmake ninja-build pkg-config \
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev \
  ffmpeg libssl-dev openssl xdg-utils ca-certificates fonts-dejavu-core \
  librsvg2-bin go-md2man \
  dpkg-dev lintian appstream desktop-file-utils file man-db bash-completion \
  dbus-daemon parallel xvfb xauth x11-utils libqt6sql6-sqlite libxxhash-dev sqlite3 \
  openssh-server openssh-client rsync jq iproute2 \
  fuse fusefat exfat-fuse dosfstools exfatprogs mount pv

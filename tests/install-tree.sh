#!/usr/bin/env bash
# The installed tree carries the encoder link next to the executables and the desktop entry.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/reelvane"
test -x "$prefix/bin/reelvane-cli"
"$prefix/bin/reelvane-cli" --help >/dev/null
test -L "$prefix/bin/resources/ffmpeg"
"$prefix/bin/resources/ffmpeg" -hide_banner -version >/dev/null
grep -q '^Exec=reelvane %F$' "$prefix/share/applications/reelvane.desktop"
grep -q 'video/mp4' "$prefix/share/applications/reelvane.desktop"
grep -q 'video/quicktime' "$prefix/share/applications/reelvane.desktop"
echo "install tree ok"

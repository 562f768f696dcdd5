#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Intake benchmark: `reelvane-cli probe` on every clip of a folder against
# `ffmpeg -i` on each of them back to back, alternating which goes first.
# Prints one line per round:  round N  reelvane SECONDS  ffmpeg SECONDS
#   cli_intake.sh BUILD_DIR CLIP_FOLDER ROUNDS
set -euo pipefail
build=$1 folder=$2 rounds=$3
cli="$build/bin/reelvane-cli"
ff="$build/bin/resources/ffmpeg"
files=("$folder"/*.MP4)
now() { date +%s.%N; }
reelvane() {
  local s; s=$(now)
  "$cli" probe "${files[@]}" > /dev/null
  echo "$(now) - $s" | bc
}
plain() {
  local s f; s=$(now)
  for f in "${files[@]}"; do "$ff" -i "$f" < /dev/null 2> /dev/null || true; done
  echo "$(now) - $s" | bc
}
# One round to warm the page cache and the dynamic loader.
reelvane > /dev/null; plain > /dev/null
for ((r = 1; r <= rounds; r++)); do
  if (( r % 2 )); then a=$(reelvane); b=$(plain); else b=$(plain); a=$(reelvane); fi
  echo "round $r  reelvane $a  ffmpeg $b"
done

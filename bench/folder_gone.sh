#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How soon a deleted output folder is noticed: `reelvane-cli convert` of a
# long upscaled clip, the folder deleted once the encoder writes, and the time
# from the deletion to the file's result line (the encoder ended, the folder
# named). Goal: within 2 seconds. Prints one line per round and the worst:
#   round N  SECONDS
#   folder_gone.sh [BUILD_DIR (default: build)] [ROUNDS (default: 5)]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds=${2:-5}
cli="$build/bin/reelvane-cli"
clip="$build/fixtures/hevc_long.MP4"
[ -x "$cli" ] && [ -f "$clip" ] || { echo "build the tree and its fixtures first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
now() { date +%s.%N; }
worst=0
for ((r = 1; r <= rounds; r++)); do
  out="$work/out"
  mkdir -p "$out"
  "$cli" convert --json -r 1920x1080 -o "$out" "$clip" > "$work/result.json" 2> /dev/null &
  pid=$!
  partial="$out/hevc_long_HQ_1920x1080.partial.mp4"
  until [ -s "$partial" ]; do sleep 0.02; done
  gone=$(now)
  rm -rf "$out"
  until grep -q '"event":"result"' "$work/result.json"; do sleep 0.01; done
  said=$(now)
  wait "$pid" || true
  grep -q '"code":"folder-gone"' "$work/result.json" || { echo "round $r: no folder-gone result" >&2; exit 1; }
  took=$(echo "$said - $gone" | bc)
  printf 'round %d  %.3f\n' "$r" "$took"
  worst=$(echo "if ($took > $worst) $took else $worst" | bc)
done
printf 'worst  %.3f  (goal: 2 s)\n' "$worst"

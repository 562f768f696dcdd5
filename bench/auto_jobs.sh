#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How `convert --jobs auto` uses the machine it runs on, against the same
# ffmpeg command lines run back to back and under GNU parallel -j 2, 3, 4
# (-j 1 is back to back). Per round, every run once, in an order rotated from
# round to round and reversed every second round:
#   auto     reelvane-cli convert --jobs auto on the mixed batch (4K, 1440p, 1080p, 720p)
#   b2b      the engine's ffmpeg lines for that batch, one after another
#   parN     the same lines under parallel -j N (N = 2, 3, 4)
#   auto40   reelvane-cli convert --jobs auto on forty one-second 1080p clips
#   ff40     the engine's ffmpeg lines for those, one after another
# Prints "round R NAME SECONDS LOAD1 [ENCODERS]": LOAD1 is the machine's
# one-minute load average as the run began (everyone's work on a shared
# machine), ENCODERS (auto only) the most encoders auto ran at once.
# With CPUS set (e.g. CPUS=0,1) everything runs under taskset -c CPUS; BATCH
# names other clips of CLIP_DIR for the mixed batch (e.g. shorter ones there).
# The forty clips are copies of one clip, which the engine would otherwise find
# already converted after the first: both programs' runs pass --again.
#   auto_jobs.sh BUILD_DIR CLIP_DIR WORK_DIR ROUNDS
set -euo pipefail
build=$1 clips=$2 work=$3 rounds=$4
cli="$build/bin/reelvane-cli"
ff="$build/bin/resources/ffmpeg"
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
read -r -a batch <<< "${BATCH:-uhd_10s.MP4 qhd_15s.MP4 fhd_20s.MP4 hd_15s.MP4}"
mkdir -p "$work"

# shellcheck source=bench/engine_lines.sh
source "$(dirname "$0")/engine_lines.sh"
: > "$work/batch_ff.txt"
for n in "${batch[@]}"; do
  ffmpeg_line "$clips/$n" "$(size_of "$clips/$n")" "$work/out" >> "$work/batch_ff.txt"
done
shorts=("$clips"/short/short_*.MP4)
wh=$(size_of "${shorts[0]}")
: > "$work/short_ff.txt"
for s in "${shorts[@]}"; do ffmpeg_line "$s" "$wh" "$work/out" >> "$work/short_ff.txt"; done

load1() { cut -d' ' -f1 /proc/loadavg; }
# The most encoders at once that auto said it ran (1 when it never added one).
encoders() { local n; n=$(sed -n 's/.*converting \([0-9]*\) files at once.*/\1/p' "$work/err" | tail -1); echo "${n:-1}"; }

names=(auto b2b par2 par3 par4 auto40 ff40)
for r in $(seq 1 "$rounds"); do
  order=()
  for q in $(seq 0 $((${#names[@]} - 1))); do order+=("${names[(q + r - 1) % ${#names[@]}]}"); done
  if (( r % 2 == 0 )); then
    reversed=(); for ((i = ${#order[@]} - 1; i >= 0; i--)); do reversed+=("${order[i]}"); done; order=("${reversed[@]}")
  fi
  for name in "${order[@]}"; do
    fresh; l=$(load1)
    case $name in
      auto) echo "round $r auto $(seconds "$cli" convert --again --jobs auto -o "$work/out" "${batch[@]/#/$clips/}") $l $(encoders)" ;;
      b2b) echo "round $r b2b $(seconds bash "$work/batch_ff.txt") $l" ;;
      par*) echo "round $r $name $(seconds parallel -j "${name#par}" < "$work/batch_ff.txt") $l" ;;
      auto40) echo "round $r auto40 $(seconds "$cli" convert --again --jobs auto -o "$work/out" "${shorts[@]}") $l $(encoders)" ;;
      ff40) echo "round $r ff40 $(seconds bash "$work/short_ff.txt") $l" ;;
    esac
  done
done
rm -rf "$work/out"

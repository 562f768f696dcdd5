#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window converting several files at once against the command line on the
# same mixed batch (4K, 1440p, 1080p, 720p): per round the window with
# "Conversions at once" Auto (bench_window_run, offscreen, intake included)
# and `reelvane-cli convert --jobs auto`, in one order or the other by turns.
# Prints "round R window SECONDS cli SECONDS ratio WINDOW/CLI load L" lines,
# then the median ratio and the spread.
#   bench/window_jobs.sh BUILD_DIR CLIP_DIR WORK_DIR ROUNDS
set -euo pipefail
build=$1 clips=$2 work=$3 rounds=$4
batch=()
for n in uhd_10s.MP4 qhd_15s.MP4 fhd_20s.MP4 hd_15s.MP4; do batch+=("$clips/$n"); done
mkdir -p "$work"

run_window() {
  rm -rf "$work/window"; mkdir -p "$work/window"
  "$build/bin/bench_window_run" "$work/window" auto "${batch[@]}" 2> "$work/window.log" | awk '/^window /{print $2}'
}
run_cli() {
  rm -rf "$work/cli"; mkdir -p "$work/cli"
  local start end
  start=$(date +%s.%N)
  "$build/bin/reelvane-cli" convert --jobs auto -o "$work/cli" "${batch[@]}" > "$work/cli.log" 2>&1 || true
  end=$(date +%s.%N)
  echo "scale=3; ($end - $start) / 1" | bc
}

ratios=()
for r in $(seq 1 "$rounds"); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  if [ $((r % 2)) -eq 1 ]; then w=$(run_window); c=$(run_cli); else c=$(run_cli); w=$(run_window); fi
  ratio=$(echo "scale=3; $w / $c" | bc)
  ratios+=("$ratio")
  echo "round $r window $w cli $c ratio $ratio load $load outputs $(ls "$work/window" | wc -l)/$(ls "$work/cli" | wc -l)"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "median ratio %.3f (spread %.3f to %.3f), goal 1.05 or less\n", m, v[1], v[NR] }'

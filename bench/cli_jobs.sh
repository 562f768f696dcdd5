#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Simultaneous conversions. Per round, the pairs compared in an order rotated
# from round to round, each pair's two runs in one order or the other by turns:
#   auto      reelvane-cli convert --jobs auto on the mixed batch
#   jobsN     reelvane-cli convert --jobs N (N: the most encoders auto ran at once in its first run)
#   parallel  the same ffmpeg command lines under GNU parallel -j N
#   handbrake HandBrakeCLI on each clip, back to back
# and on the forty one-second clips:
#   short1    reelvane-cli convert --jobs 1
#   shortff   the same ffmpeg command lines back to back
#   looks     one `ffmpeg -i` of each of the forty outputs (the output check's share)
# Prints "round R NAME SECONDS" lines; for auto also the peak memory of the
# whole process tree (KB), MemAvailable at its start and its lowest during the
# run (KB), and the pages swapped out meanwhile:
#   round R auto SECONDS TREE_PEAK_KB MEMAVAIL_START_KB MEMAVAIL_MIN_KB PSWPOUT
#   cli_jobs.sh BUILD_DIR CLIP_DIR WORK_DIR ROUNDS
set -euo pipefail
build=$1 clips=$2 work=$3 rounds=$4
cli="$build/bin/reelvane-cli"
ff="$build/bin/resources/ffmpeg"
batch=(uhd_10s.MP4 qhd_15s.MP4 fhd_20s.MP4 hd_15s.MP4)
mkdir -p "$work"

# shellcheck source=bench/engine_lines.sh
source "$(dirname "$0")/engine_lines.sh"
handbrake_line() {
  local base; base=$(basename "$1"); base=${base%.*}
  printf 'HandBrakeCLI -i %q -o %q --format av_mp4 -e x264 --encoder-preset veryfast --encoder-level 5.1 -q 15 -x keyint=15 -w %s -l %s --crop 0:0:0:0 --non-anamorphic --cfr -a 1 -E copy:aac < /dev/null > /dev/null 2>&1\n' \
    "$1" "$3/${base}_HB_$2.mp4" "${2%x*}" "${2#*x}"
}
: > "$work/batch_ff.txt"; : > "$work/batch_hb.txt"
for n in "${batch[@]}"; do
  wh=$(size_of "$clips/$n")
  ffmpeg_line "$clips/$n" "$wh" "$work/out" >> "$work/batch_ff.txt"
  handbrake_line "$clips/$n" "$wh" "$work/out" >> "$work/batch_hb.txt"
done
: > "$work/short_ff.txt"
shorts=("$clips"/short/short_*.MP4)
wh=$(size_of "${shorts[0]}")
for s in "${shorts[@]}"; do ffmpeg_line "$s" "$wh" "$work/out" >> "$work/short_ff.txt"; done

memavail() { awk '/^MemAvailable/{print $2}' /proc/meminfo; }
pswpout() { awk '/^pswpout/{print $2}' /proc/vmstat; }

tree_rss() { # resident KB of a process and all its descendants
  local pids=$1 all=$1 kids
  while [ -n "$pids" ]; do
    kids=$(for p in $pids; do pgrep -P "$p" || true; done | tr '\n' ' ')
    all="$all $kids"; pids=${kids// /}; [ -n "$pids" ] && pids=$kids
  done
  for p in $all; do awk '/^VmRSS/{print $2}' "/proc/$p/status" 2>/dev/null || true; done | awk '{s += $1} END {print s + 0}'
}

run_auto() {
  fresh
  local start_avail min_avail swap0 peak=0 v a
  start_avail=$(memavail); min_avail=$start_avail; swap0=$(pswpout)
  /usr/bin/time -f %e -o "$work/t" "$cli" convert --jobs auto -o "$work/out" "${batch[@]/#/$clips/}" > /dev/null 2> "$work/auto.err" &
  local tp=$!
  while kill -0 "$tp" 2> /dev/null; do
    v=$(tree_rss "$tp"); [ "$v" -gt "$peak" ] && peak=$v
    a=$(memavail); [ "$a" -lt "$min_avail" ] && min_avail=$a
    sleep 0.2
  done
  wait "$tp" || { cat "$work/auto.err" >&2; exit 1; }
  echo "$(cat "$work/t") $peak $start_avail $min_avail $(( $(pswpout) - swap0 ))"
}

fresh
"$cli" convert --jobs auto -o "$work/out" "${batch[@]/#/$clips/}" > /dev/null 2> "$work/auto.err"
jobs=$(sed -n 's/.*converting \([0-9]*\) files at once.*/\1/p' "$work/auto.err" | tail -1)
jobs=${jobs:-1}
echo "auto ran at most $jobs at once"

# The measures come in the pairs that are compared; CLI_JOBS_MEASURES picks
# some of them (default: all), pair by pair.
read -r -a names <<< "${CLI_JOBS_MEASURES:-auto handbrake jobsN parallel short1 shortff}"
pairs=$(( ${#names[@]} / 2 ))
for r in $(seq 1 "$rounds"); do
  order=()
  for q in $(seq 0 $((pairs - 1))); do
    p=$(( (q + r - 1) % pairs ))
    # Each pair in both orders, every second round the other: a run pays for
    # what the one before it left behind (its outputs still being written).
    if (( r % 2 )); then order+=("${names[2 * p]}" "${names[2 * p + 1]}")
    else order+=("${names[2 * p + 1]}" "${names[2 * p]}"); fi
  done
  for name in "${order[@]}"; do
    case $name in
      auto) echo "round $r auto $(run_auto)" ;;
      jobsN) fresh; echo "round $r jobsN $(seconds "$cli" convert --jobs "$jobs" -o "$work/out" "${batch[@]/#/$clips/}")" ;;
      parallel) fresh; echo "round $r parallel $(seconds parallel -j "$jobs" < "$work/batch_ff.txt")" ;;
      handbrake) fresh; echo "round $r handbrake $(seconds bash "$work/batch_hb.txt")" ;;
      short1) fresh; echo "round $r short1 $(seconds "$cli" convert --again --jobs 1 -o "$work/out" "${shorts[@]}")"
              outs=("$work"/out/*.mp4)
              echo "round $r looks $(seconds bash -c 'for f; do "$0" -hide_banner -i "$f" 2> /dev/null; done; true' "$ff" "${outs[@]}")" ;;
      shortff) fresh; echo "round $r shortff $(seconds bash "$work/short_ff.txt")" ;;
    esac
  done
done
rm -rf "$work/out"

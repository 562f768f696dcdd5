#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How `convert --jobs auto` uses the machine it runs on, against every fixed
# number of encoders and against the same ffmpeg command lines under GNU
# parallel. Two batches: the mixed one (4K, 1440p, 1080p, 720p clips) and
# forty one-second clips. Per round, every run once, in an order rotated from
# round to round and reversed every second round:
#   auto     reelvane-cli convert --jobs auto            (mixed batch)
#   jobsN    reelvane-cli convert --jobs N, N in $NS     (mixed batch)
#   parN     the engine's ffmpeg lines under parallel -j N (mixed batch; par1 = back to back)
#   auto40, jobs40_N, par40_N   the same for the forty clips
# Prints "round R NAME SECONDS LOAD1 ENCODERS LOOPLOSS": LOAD1 is the
# machine's one-minute load average as the run began, ENCODERS (auto only) the
# most encoders auto ran at once, LOOPLOSS (with LOAD=1) the share of their
# rate that the busy loops lost while the run ran.
# Settings (environment):
#   CPUS=0-3    everything (the busy loops too) runs under taskset -c CPUS
#   NS="1 2 3"  the fixed numbers to run (default 1 to 8)
#   LOAD=1      a busy loop per core of CPUS runs beside every run, at normal
#               priority; their rate is compared with theirs alone
#   PRIORITY=normal|low   passed to reelvane-cli as --priority (default: its own)
#   BATCH       other clips of CLIP_DIR for the mixed batch
# The forty clips are copies of one clip, which the engine would otherwise find
# already converted after the first: every reelvane-cli run passes --again.
#   auto_jobs.sh BUILD_DIR CLIP_DIR WORK_DIR ROUNDS
set -euo pipefail
build=$1 clips=$2 work=$3 rounds=$4
cli="$build/bin/reelvane-cli"
ff="$build/bin/resources/ffmpeg"
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
read -r -a batch <<< "${BATCH:-uhd_10s.MP4 qhd_15s.MP4 fhd_20s.MP4 hd_15s.MP4}"
read -r -a ns <<< "${NS:-1 2 3 4 5 6 7 8}"
priority=()
[ -n "${PRIORITY:-}" ] && priority=(--priority "$PRIORITY")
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
# The most encoders at once that auto said it ran (its start count when it never added one).
encoders() {
  local n
  n=$(sed -n 's/.*converting \([0-9]*\) files at once.*/\1/p; s/.*auto: \([0-9]*\) encoders at once.*/\1/p' "$work/err" | sort -n | tail -1)
  echo "${n:-1}"
}

# The busy loops: one perl loop per core that prints its count when ended.
loop_cores() { if [ -n "${CPUS:-}" ]; then taskset -c "$CPUS" nproc; else nproc; fi; }
loops_start() {
  loop_pids=()
  for _ in $(seq 1 "$(loop_cores)"); do
    "${pin[@]}" perl -e '$SIG{TERM} = sub { print "$n\n"; exit }; $n++ while 1' > "$work/loop.$_" &
    loop_pids+=($!)
  done
  loop_t0=$(date +%s.%N)
}
# Iterations per second of all loops together since loops_start.
loops_stop() {
  kill -TERM "${loop_pids[@]}"; wait "${loop_pids[@]}" 2> /dev/null || true
  local t1 total; t1=$(date +%s.%N)
  total=$(cat "$work"/loop.* | awk '{ s += $1 } END { print s }')
  rm -f "$work"/loop.*
  awk -v n="$total" -v a="$loop_t0" -v b="$t1" 'BEGIN { printf "%.0f", n / (b - a) }'
}
alone_rate=""
if [ "${LOAD:-0}" = 1 ]; then loops_start; sleep 10; alone_rate=$(loops_stop); fi

run() { # name, then the command
  local name=$1 l t rate loss=- enc=-
  shift
  fresh; l=$(load1)
  [ -n "$alone_rate" ] && loops_start
  t=$(seconds "$@")
  if [ -n "$alone_rate" ]; then
    rate=$(loops_stop)
    loss=$(awk -v r="$rate" -v a="$alone_rate" 'BEGIN { printf "%.3f", 1 - r / a }')
  fi
  case $name in auto*) enc=$(encoders) ;; esac
  echo "round $r $name $t $l $enc $loss"
}

names=(auto auto40)
for n in "${ns[@]}"; do names+=("jobs$n" "par$n" "jobs40_$n" "par40_$n"); done
for r in $(seq 1 "$rounds"); do
  order=()
  for q in $(seq 0 $((${#names[@]} - 1))); do order+=("${names[(q + r - 1) % ${#names[@]}]}"); done
  if (( r % 2 == 0 )); then
    reversed=(); for ((i = ${#order[@]} - 1; i >= 0; i--)); do reversed+=("${order[i]}"); done; order=("${reversed[@]}")
  fi
  for name in "${order[@]}"; do
    case $name in
      auto) run auto "$cli" convert --again --jobs auto "${priority[@]}" -o "$work/out" "${batch[@]/#/$clips/}" ;;
      auto40) run auto40 "$cli" convert --again --jobs auto "${priority[@]}" -o "$work/out" "${shorts[@]}" ;;
      jobs40_*) run "$name" "$cli" convert --again --jobs "${name#jobs40_}" "${priority[@]}" -o "$work/out" "${shorts[@]}" ;;
      jobs*) run "$name" "$cli" convert --again --jobs "${name#jobs}" "${priority[@]}" -o "$work/out" "${batch[@]/#/$clips/}" ;;
      par40_*) run "$name" parallel -j "${name#par40_}" < "$work/short_ff.txt" ;;
      par*) run "$name" parallel -j "${name#par}" < "$work/batch_ff.txt" ;;
    esac
  done
done
rm -rf "$work/out"

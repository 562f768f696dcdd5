#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Examining many files: several probes at once against `ffmpeg -i` on each
# file back to back, for reelvane-cli probe (200 files) and for the window's
# intake with real drawing under Xvfb (500 files). Interleaved rounds; writes
# its own section of bench/RESULTS.md (medians and the spread of the rounds).
#   bench/intake_parallel.sh [BUILD_DIR (default: build)] [ROUNDS (default: 5)]
# Needs, besides the build: ffmpeg, bc, xvfb-run (Debian `xvfb`).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds=${2:-5}
results="$here/RESULTS.md"
section=$(mktemp)
trap 'rm -f "$section"' EXIT
begin_mark='<!-- parallel intake benchmarks: written by bench/intake_parallel.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the parallel intake benchmarks -->'

for tool in ffmpeg bc xvfb-run; do
  command -v "$tool" > /dev/null || { echo "missing: $tool (apt-get install ffmpeg bc xvfb)" >&2; exit 1; }
done
for program in reelvane-cli bench_intake; do
  [ -x "$build/bin/$program" ] || { echo "no $build/bin/$program: build first" >&2; exit 1; }
done

clips="$build/bench-clips"
bash "$here/cli_clips.sh" "$clips"
many="$clips/intake200"
mkdir -p "$many"
for i in $(seq -w 1 200); do
  src=probe_a.MP4; [ $((10#$i % 2)) -eq 0 ] && src=probe_b.MP4
  [ -s "$many/clip_$i.MP4" ] || cp "$clips/$src" "$many/clip_$i.MP4"
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "reelvane-cli probe, 200 files ($rounds rounds)..." >&2
cli=$(bash "$here/cli_intake.sh" "$build" "$many" "$rounds")
echo "window intake, 500 files, under Xvfb ($rounds rounds)..." >&2
window=$(xvfb-run -a "$build/bin/bench_intake" 500 "$rounds" --on-screen 2> /dev/null | grep -E '^round ')
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }
spread() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f to %.3f\n", lo, hi }'; }
ratio() { printf '%.3f\n' "$(echo "scale=6; $1 / $2" | bc)"; }
verdict() { if [ "$(echo "$1 <= $2" | bc)" = 1 ]; then echo "met"; else echo "not met"; fi; }

# round N  reelvane S  ffmpeg S
rc=$(echo "$cli" | while read -r _ _ _ a _ b; do ratio "$a" "$b"; done)
# round N: ffmpeg -i A s, intake B s, ratio R, longest event-loop gap G ms
rw=$(echo "$window" | sed -E 's/.*ratio ([0-9.]+),.*/\1/')
gaps=$(echo "$window" | sed -E 's/.*gap ([0-9.]+) ms.*/\1/')
cli_plain=$(echo "$cli" | awk '{print $6}' | median)
cli_ours=$(echo "$cli" | awk '{print $4}' | median)
win_plain=$(echo "$window" | sed -E 's/.*ffmpeg -i ([0-9.]+) s.*/\1/' | median)
win_ours=$(echo "$window" | sed -E 's/.*intake ([0-9.]+) s.*/\1/' | median)
med_rc=$(echo "$rc" | median)
med_rw=$(echo "$rw" | median)

{
  echo "$begin_mark"
  echo "# Examining in parallel"
  echo
  echo "Written by \`bench/intake_parallel.sh\` on $(date -u +%Y-%m-%d). Each round runs both sides,"
  echo "alternating which goes first; ratios are per round, then the median and the spread of the rounds."
  echo
  echo "- cores: $(nproc) ($(awk -F': ' '/^model name/{print $2; exit}' /proc/cpuinfo)); probes at once:"
  echo "  ${REELVANE_PROBE_JOBS:-the default (cores, at most 16)}"
  echo "- load average before: $load_before; after: $load_after (the machine is shared)"
  echo "- ffmpeg: $(ffmpeg -version | head -1 | cut -d' ' -f3); Qt: $(/usr/lib/qt6/bin/qtpaths --qt-version 2>/dev/null || echo unknown)"
  echo
  echo "| measure | median ratio | spread | goal | |"
  echo "|---|---|---|---|---|"
  echo "| \`reelvane-cli probe\` of 200 files / \`ffmpeg -i\` on each back to back | $med_rc | $(echo "$rc" | spread) | 0.2 or less | $(verdict "$med_rc" 0.2) |"
  echo "| window intake of 500 files (Xvfb, real drawing) / \`ffmpeg -i\` on each back to back | $med_rw | $(echo "$rw" | spread) | 0.2 or less | $(verdict "$med_rw" 0.2) |"
  echo
  echo "Medians in seconds: reelvane-cli probe $cli_ours against $cli_plain back to back (200 clips, 1080p and 4K,"
  echo "1 s); the window $win_ours against $win_plain (500 clips, 1080p, 1 s). Longest gap between two turns of"
  echo "the window's event loop during its intake (a 10 ms heartbeat): median $(echo "$gaps" | median) ms"
  echo "($(echo "$gaps" | spread) ms)."
  echo
  echo "Per round, reelvane-cli: $(echo $rc | tr ' ' ','); window: $(echo $rw | tr ' ' ',')."
  echo
  echo "\\`bench_intake\\` waits for the window's batch in a plain event loop, as the application runs."
  echo "(The window intake section above was measured while it still waited with QTest::qWaitFor, which"
  echo "sleeps 10 ms between turns of the loop and so added several milliseconds to every file.)"
  echo "$end_mark"
} > "$section"

# RESULTS.md is shared by the benchmarks: only this section changes.
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"

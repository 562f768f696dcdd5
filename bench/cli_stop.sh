#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long a stop takes: `reelvane-cli convert` on a 20 s 1080p clip
# (bench/cli_clips.sh), and once its partial output holds data, SIGTERM,
# SIGHUP or Ctrl+C (SIGINT to the whole process group, as a terminal sends
# it). Measured: from the signal to the end of reelvane-cli, which ends its
# encoder and deletes the partial output first. Goal: 0.5 s. Writes its own
# section of bench/RESULTS.md.
#   cli_stop.sh BUILD_DIR CLIP_DIR WORK_DIR [ROUNDS (default: 5)]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$1 clips=$2 work=$3 rounds=${4:-5}
cli="$build/bin/reelvane-cli"
results="$here/RESULTS.md"
begin_mark='<!-- stop benchmark: written by bench/cli_stop.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the stop benchmark -->'
goal=0.5

bash "$here/cli_clips.sh" "$clips" > /dev/null
mkdir -p "$work"
declare -A times=()
left=0
for ((r = 1; r <= rounds; r++)); do
  for sig in TERM HUP INT; do
    out="$work/stop-$sig"; rm -rf "$out"; mkdir -p "$out"
    # A process group of its own, so that Ctrl+C can be sent to it alone.
    setsid "$cli" convert -o "$out" "$clips/fhd_20s.MP4" > "$work/stop-$sig.log" 2>&1 &
    pid=$!
    partial="$out/fhd_20s_HQ_1920x1080.partial.mp4"
    for ((i = 0; i < 600; i++)); do
      [ -s "$partial" ] && break
      sleep 0.05
    done
    [ -s "$partial" ] || { echo "no partial output after 30 s" >&2; kill -KILL "$pid"; exit 1; }
    sleep 1 # the encoder is well under way
    target=$pid; [ "$sig" = INT ] && target=-$pid
    start=$(date +%s.%N)
    kill -s "$sig" -- "$target"
    wait "$pid" || true
    end=$(date +%s.%N)
    s=$(echo "scale=3; ($end - $start) / 1" | bc)
    times[$sig]="${times[$sig]:-} $s"
    [ -e "$partial" ] && left=$((left + 1))
    printf '  round %d SIG%s: %.3f s\n' "$r" "$sig" "$s" >&2
  done
done
rm -rf "$work"/stop-*

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }
largest() { tr ' ' '\n' | grep . | sort -g | tail -1 | xargs printf '%.3f'; }
list() { for v in $1; do printf '%.3f ' "$v"; done | sed 's/ $//; s/ /, /g'; }
section=$(mktemp)
trap 'rm -f "$section"' EXIT
{
  echo "$begin_mark"
  echo "# Stop: from the signal to the end of reelvane-cli"
  echo
  echo "Written by \`bench/cli_stop.sh\` on $(date -u +%Y-%m-%d), $rounds rounds; $(nproc) cores, load average"
  echo "$(cut -d' ' -f1-3 /proc/loadavg) at the end. \`reelvane-cli convert\` of a 20 s 1080p clip, the signal 1 s"
  echo "after its partial output got its first bytes; the time includes ending the encoder and deleting the partial"
  echo "output. Goal: at most $goal s. Partial outputs left behind: $left."
  echo
  echo "| signal | median (s) | largest (s) | per round (s) | goal met |"
  echo "|---|---|---|---|---|"
  for sig in TERM HUP INT; do
    m=$(echo "${times[$sig]}" | median)
    big=$(echo "${times[$sig]}" | largest)
    met=yes; [ "$(echo "$big > $goal" | bc)" = 1 ] && met=no
    name=SIG$sig; [ "$sig" = INT ] && name="Ctrl+C (SIGINT to the group)"
    echo "| $name | $m | $big | $(list "${times[$sig]}") | $met |"
  done
  echo "$end_mark"
} > "$section"
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"

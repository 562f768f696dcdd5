#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Is a card safe to erase, and is a converted card a rerun with nothing to do:
# `reelvane-cli check` of a 500-clip card against its outputs, and the rerun
# of `convert` on a converted 200-clip card, each against ffprobe of every
# output back to back (what a script without the index would do). Goal: 0.2
# or less of the ffprobe time. Writes its section of bench/RESULTS.md.
#   bench/cards_check.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds=${2:-3}
cli="$build/bin/reelvane-cli"
results="$here/RESULTS.md"
begin_mark='<!-- cards check: written by bench/cards_check.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the cards check -->'
for tool in ffmpeg ffprobe bc; do
  command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" # an index of this benchmark's own
clip="$work/clip.MP4"
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=320x240:rate=10 -t 0.5 \
  -c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v hvc1 "$clip"
# A card of N clips: copies of one clip, each with its own file time, so each
# has a fingerprint of its own, as every clip of a real card has.
make_card() { # make_card DIR N
  mkdir -p "$1/DCIM/100MSDCF"
  for ((i = 1; i <= $2; i++)); do
    f=$(printf '%s/DCIM/100MSDCF/C%04d.MP4' "$1" "$i")
    cp "$clip" "$f"
    touch -d "@$((1600000000 + i * 60))" "$f"
  done
}
make_card "$work/card500" 500
make_card "$work/card200" 200
mkdir -p "$work/out500" "$work/out200"
echo "converting the cards once..." >&2
"$cli" convert --jobs auto -o "$work/out500" "$work/card500" > /dev/null 2>&1
"$cli" convert --jobs auto -o "$work/out200" "$work/card200" > /dev/null 2>&1

seconds() { local s e; s=$(date +%s%N); "$@" > /dev/null 2>&1 || true; e=$(date +%s%N); echo "scale=3; ($e - $s) / 1000000000" | bc; }
probe_all() { for f in "$1"/*.mp4; do ffprobe -v error -show_entries format_tags "$f"; done; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }

check_s=() probe500_s=() rerun_s=() probe200_s=()
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds..." >&2
  # The same order each round would favour the second: alternate.
  if ((r % 2)); then
    check_s+=("$(seconds "$cli" check -o "$work/out500" "$work/card500")")
    probe500_s+=("$(seconds probe_all "$work/out500")")
    rerun_s+=("$(seconds "$cli" convert -o "$work/out200" "$work/card200")")
    probe200_s+=("$(seconds probe_all "$work/out200")")
  else
    probe500_s+=("$(seconds probe_all "$work/out500")")
    check_s+=("$(seconds "$cli" check -o "$work/out500" "$work/card500")")
    probe200_s+=("$(seconds probe_all "$work/out200")")
    rerun_s+=("$(seconds "$cli" convert -o "$work/out200" "$work/card200")")
  fi
done
# Both must have found everything converted, or the figures mean nothing.
"$cli" check -o "$work/out500" "$work/card500" > /dev/null 2>&1 || { echo "the 500-clip card is not all converted" >&2; exit 1; }
"$cli" convert -o "$work/out200" "$work/card200" > /dev/null 2>&1 || { echo "the rerun of the 200-clip card did not exit 0" >&2; exit 1; }

mc=$(printf '%s\n' "${check_s[@]}" | median) mp5=$(printf '%s\n' "${probe500_s[@]}" | median)
mr=$(printf '%s\n' "${rerun_s[@]}" | median) mp2=$(printf '%s\n' "${probe200_s[@]}" | median)
rc=$(printf '%.3f' "$(echo "scale=6; $mc / $mp5" | bc)")
rr=$(printf '%.3f' "$(echo "scale=6; $mr / $mp2" | bc)")
verdict() { if [ "$(echo "$1 <= 0.2" | bc)" = 1 ]; then echo "met"; else echo "not met"; fi; }
section=$(mktemp)
{
  echo "$begin_mark"
  echo "## A card checked, a converted card again"
  echo
  echo "$(date -u +%Y-%m-%d), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $rounds rounds, medians in seconds."
  echo
  echo "| | reelvane-cli | ffprobe of every output | ratio | goal 0.2 |"
  echo "|---|---|---|---|---|"
  echo "| \`check -o OUT\` of a 500-clip card | $mc | $mp5 | $rc | $(verdict "$rc") |"
  echo "| \`convert\` again of a converted 200-clip card | $mr | $mp2 | $rr | $(verdict "$rr") |"
  echo
  echo "Per round: check $(echo "${check_s[*]}" | tr ' ' ','); ffprobe (500) $(echo "${probe500_s[*]}" | tr ' ' ',');"
  echo "rerun $(echo "${rerun_s[*]}" | tr ' ' ','); ffprobe (200) $(echo "${probe200_s[*]}" | tr ' ' ',')."
  echo "Clips: 320x240, 0.5 s; each run uses the index this benchmark's first conversion filled."
  echo "$end_mark"
} > "$section"
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"
rm -f "$section"

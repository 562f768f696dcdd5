#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a careful user runs before erasing a card: `reelvane-cli check
# --thorough` (every output decoded again, one per core, every clip read
# whole) against what a script would do by hand: every output decoded with
# ffmpeg, as many at once as there are cores, plus one read of the card.
# Goal: 1.05 or less. Writes its section of bench/RESULTS.md.
#   bench/check_thorough.sh [BUILD_DIR] [ROUNDS] [CLIPS] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds=${2:-3}
clips=${3:-24}
secs=${4:-6}
cli="$build/bin/reelvane-cli"
results="$here/RESULTS.md"
begin_mark='<!-- thorough check: written by bench/check_thorough.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the thorough check -->'
for tool in ffmpeg ffprobe bc xargs; do
  command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" # an index of this benchmark's own
card="$work/card/DCIM/100MSDCF"
mkdir -p "$card" "$work/out"
for ((i = 1; i <= clips; i++)); do
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=1280x720:rate=30,hue=h=$((i * 13))" \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t "$secs" -c:v libx265 -preset ultrafast \
    -x265-params log-level=error -tag:v hvc1 -c:a aac "$(printf '%s/C%04d.MP4' "$card" "$i")"
done
echo "converting the card once..." >&2
"$cli" convert --jobs auto -o "$work/out" "$work/card" > /dev/null 2>&1

seconds() { local s e; s=$(date +%s%N); "$@" > /dev/null 2>&1 || true; e=$(date +%s%N); echo "scale=3; ($e - $s) / 1000000000" | bc; }
by_hand() {
  ls "$work"/out/*.mp4 | xargs -P"$(nproc)" -I{} ffmpeg -nostdin -v error -i {} -f null -
  cat "$card"/*.MP4 > /dev/null
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }

ours=() hand=()
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds..." >&2
  if ((r % 2)); then
    ours+=("$(seconds "$cli" check --thorough -o "$work/out" "$work/card")")
    hand+=("$(seconds by_hand)")
  else
    hand+=("$(seconds by_hand)")
    ours+=("$(seconds "$cli" check --thorough -o "$work/out" "$work/card")")
  fi
done
"$cli" check --thorough -o "$work/out" "$work/card" > /dev/null 2>&1 || { echo "the card is not all converted" >&2; exit 1; }

mo=$(printf '%s\n' "${ours[@]}" | median) mh=$(printf '%s\n' "${hand[@]}" | median)
ratio=$(printf '%.3f' "$(echo "scale=6; $mo / $mh" | bc)")
met=$([ "$(echo "$ratio <= 1.05" | bc)" = 1 ] && echo met || echo "not met")
bytes=$(du -cb "$card"/*.MP4 | tail -1 | cut -f1)
section=$(mktemp)
{
  echo "$begin_mark"
  echo "## A card checked thoroughly"
  echo
  echo "$(date -u +%Y-%m-%d), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $rounds rounds, medians in seconds."
  echo
  echo "| | reelvane-cli \`check --thorough -o OUT CARD\` | \`xargs -P$(nproc) ffmpeg -i OUTPUT -f null -\` + \`cat CARD\` | ratio | goal 1.05 |"
  echo "|---|---|---|---|---|"
  echo "| $clips clips of ${secs} s, 1280x720/30, $((bytes / 1048576)) MiB of card | $mo | $mh | $ratio | $met |"
  echo
  echo "Per round: ours $(echo "${ours[*]}" | tr ' ' ','); by hand $(echo "${hand[*]}" | tr ' ' ',')."
  echo "The card is in the page cache after the first round, for both sides alike."
  echo "$end_mark"
} > "$section"
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"
rm -f "$section"

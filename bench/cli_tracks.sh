#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tracks and trims: what reelvane-cli makes of trimmed (edit-listed) clips of
# 6.5 s and 126 s, with the audio copied (AAC) and encoded (PCM), next to the
# earlier "-avoid_negative_ts 1" command; the cost of deinterlacing (a 1080i
# clip against the same picture progressive); and the cost of reading the
# track inventory from the probe's text (bench_inventory). Writes its own
# section of bench/RESULTS.md.
#   cli_tracks.sh BUILD_DIR WORK_DIR [ROUNDS (default: 3)]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$1 work=$2 rounds=${3:-3}
cli="$build/bin/reelvane-cli"
results="$here/RESULTS.md"
begin_mark='<!-- tracks benchmark: written by bench/cli_tracks.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the tracks benchmark -->'
for tool in ffmpeg ffprobe bc; do
  command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }
mkdir -p "$work"
q=(-hide_banner -loglevel error -y)
x265=(-c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v hvc1)

# Trimmed clips: a stream copy from 2 s on, as a gallery trim makes it.
for len in 6.5 126; do
  for kind in aac pcm; do
    ext=MP4; ac=aac; [ $kind = pcm ] && ext=MOV && ac=pcm_s16le
    name="$work/trim_${len}_$kind.$ext"
    [ -s "$name" ] && continue
    whole=$(echo "$len + 2" | bc)
    ffmpeg "${q[@]}" -f lavfi -i "testsrc2=size=640x360:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
      -t "$whole" "${x265[@]}" -x265-params log-level=error:keyint=900 -c:a $ac "$work/whole.$ext"
    ffmpeg "${q[@]}" -ss 2 -i "$work/whole.$ext" -c copy "$name"
    rm "$work/whole.$ext"
  done
done
times() { # file: "video start, video length, first audio start, file length"
  ffprobe -v error -show_entries stream=codec_type,start_time,duration -show_entries format=duration -of json "$1" |
    python3 -c 'import json,sys; d=json.load(sys.stdin); s=d["streams"]
v=[x for x in s if x["codec_type"]=="video"][0]; a=[x for x in s if x["codec_type"]=="audio"][0]
print("%.3f | %.3f | %.3f | %.3f" % (float(v["start_time"]), float(v["duration"]), float(a["start_time"]), float(d["format"]["duration"])))'
}
trim_rows=()
for len in 6.5 126; do
  for kind in aac pcm; do
    ext=MP4; ac=copy; [ $kind = pcm ] && ext=MOV && ac=aac
    src="$work/trim_${len}_$kind.$ext"
    out="$work/out-trim"; rm -rf "$out"; mkdir -p "$out"
    verdict=converted
    "$cli" convert -o "$out" "$src" > "$work/trim.log" 2>&1 || verdict="failed: $(grep -o 'failed: .*' "$work/trim.log" | head -1)"
    made=$(ls "$out"/*.mp4 2> /dev/null | head -1)
    now=$([ -n "$made" ] && times "$made" || echo "- | - | - | -")
    ffmpeg "${q[@]}" -i "$src" -codec:v libx264 -preset veryfast -vf scale=640:360 -crf 15 -g 15 -pix_fmt yuv420p \
      -acodec $ac -avoid_negative_ts 1 "$work/before.mp4"
    trim_rows+=("| ${len} s, audio $([ $kind = aac ] && echo copied || echo 'PCM encoded') | now | $now | $verdict |")
    trim_rows+=("| | before (\`-avoid_negative_ts 1\`) | $(times "$work/before.mp4") | |")
  done
done
rm -rf "$work/out-trim" "$work/before.mp4" "$work/trim.log"

# Deinterlacing: the same 1080 picture stored interlaced (woven from 50p) and progressive.
for kind in p i; do
  name="$work/fhd_10s_$kind.MP4"
  [ -s "$name" ] && continue
  src="testsrc2=size=1920x1080:rate=25"; fo=progressive
  [ $kind = i ] && src="testsrc2=size=1920x1080:rate=50,interlace=scan=tff" && fo=tt
  ffmpeg "${q[@]}" -f lavfi -i "$src" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 10 "${x265[@]}" \
    -field_order $fo -c:a aac "$name"
done
declare -A speeds=()
for ((r = 1; r <= rounds; r++)); do
  order=(p i); [ $((r % 2)) -eq 0 ] && order=(i p)
  for kind in "${order[@]}"; do
    out="$work/out-$kind"; rm -rf "$out"; mkdir -p "$out"
    start=$(date +%s.%N)
    "$cli" convert -o "$out" "$work/fhd_10s_$kind.MP4" > /dev/null 2>&1 || { echo "convert failed ($kind)" >&2; exit 1; }
    end=$(date +%s.%N)
    speeds[$kind]="${speeds[$kind]:-} $(echo "scale=6; 10 / ($end - $start)" | bc)"
  done
done
rm -rf "$work"/out-*
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f\n", m }'; }
m_p=$(echo "${speeds[p]}" | median)
m_i=$(echo "${speeds[i]}" | median)

inventory=$("$build/bin/bench_inventory" "$work/fhd_10s_p.MP4" "$work/fhd_10s_i.MP4" "$work/trim_126_pcm.MOV" "$build/fixtures/tracks_four_mics.MOV" 2> /dev/null || true)

section=$(mktemp)
trap 'rm -f "$section"' EXIT
{
  echo "$begin_mark"
  echo "# Tracks, trims and deinterlacing"
  echo
  echo "Written by \`bench/cli_tracks.sh\` on $(date -u +%Y-%m-%d); $(nproc) cores, load average"
  echo "$(cut -d' ' -f1-3 /proc/loadavg) at the end."
  echo
  echo "Trimmed clips (640x360/30, a stream copy from 2 s on: an edit list hides the first 2 s), converted by"
  echo "\`reelvane-cli convert\` (now) and by the earlier argument list run by hand (before). Times in seconds, by ffprobe."
  echo
  echo "| clip | command | video start | video length | audio start | file length | reelvane-cli |"
  echo "|---|---|---|---|---|---|---|"
  printf '%s\n' "${trim_rows[@]}"
  echo
  echo "Deinterlacing: \`reelvane-cli convert\` (HQ, 1920x1080) of a 10 s 1080 clip, $rounds rounds, order alternating."
  echo "Speed: seconds of movie per second of wall time."
  echo
  echo "| clip | speed (median) | per round | relative |"
  echo "|---|---|---|---|"
  echo "| 1080p25, progressive | $m_p | ${speeds[p]} | 1.00 |"
  echo "| 1080i50 (tt), bwdif | $m_i | ${speeds[i]} | $(printf '%.2f' "$(echo "scale=6; $m_i / $m_p" | bc)") |"
  echo
  echo "Reading the track inventory from the probe's text (\`bench_inventory\`, in-process, no extra process):"
  echo
  echo '```'
  echo "$inventory"
  echo '```'
  echo "$end_mark"
} > "$section"
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"

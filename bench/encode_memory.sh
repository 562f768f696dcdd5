#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of one encode as reelvane-cli runs it (the engine's ffmpeg
# command line), for the source and output sizes the --jobs auto estimate is
# built from. GNU time's "Maximum resident set size" of ffmpeg, ROUNDS runs
# per pair, the largest kept. Prints one line per pair:
#   SOURCE_WxH OUTPUT_WxH PEAK_KB
#   encode_memory.sh CLIP_DIR WORK_DIR ROUNDS
set -euo pipefail
clips=$1 work=$2 rounds=${3:-2}
mkdir -p "$work"
pairs=(
  "uhd_10s.MP4 3840x2160" "uhd_10s.MP4 2560x1440" "uhd_10s.MP4 1920x1080" "uhd_10s.MP4 1280x720"
  "qhd_15s.MP4 2560x1440" "fhd_20s.MP4 1920x1080" "hd_15s.MP4 1280x720"
)
source_size() { ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1"; }
for p in "${pairs[@]}"; do
  set -- $p
  src="$clips/$1" wh=$2 peak=0
  for _ in $(seq "$rounds"); do
    rm -f "$work/out.mp4"
    /usr/bin/time -v -o "$work/time.txt" ffmpeg -nostdin -psnr -i "$src" -codec:v libx264 -preset veryfast \
      -level:v 5.1 -vf "scale=${wh%x*}:${wh#*x}" -crf 15 -g 15 -pix_fmt yuv420p -acodec copy \
      -avoid_negative_ts 1 -t 6 "$work/out.mp4" 2> /dev/null
    kb=$(awk -F': ' '/Maximum resident set size/{print $2}' "$work/time.txt")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$(source_size "$src") $wh $peak"
done
rm -f "$work/out.mp4" "$work/time.txt"

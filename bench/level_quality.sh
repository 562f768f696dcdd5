#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What holding an output within its H.264 level costs in quality: grainy
# footage encoded with the engine's video options once without a rate cap
# (the earlier command line: level 5.1 declared for everything, no cap) and
# once with the level and cap the engine now gives it. For each: the bit rate
# over the file, the most bits in any one second, and the SSIM against the
# source (ffmpeg's ssim filter, All).
# Prints "NAME PROFILE capped|uncapped LEVEL MBPS MAX1S_MB SSIM" lines.
#   level_quality.sh WORK_DIR [SECONDS (default 3)]
set -euo pipefail
work=$1 secs=${2:-3}
mkdir -p "$work"

# Grain as the test fixtures make it (it survives the source's encode), and a
# milder grain like the other benchmark clips.
source_clip() { # name size noise crf
  [ -s "$work/$1" ] && return 0
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=$2:rate=30,noise=alls=$3:allf=t+u" -t "$secs" \
    -c:v libx265 -preset ultrafast -crf "$4" -x265-params log-level=error -tag:v hvc1 -an "$work/.$1"
  mv "$work/.$1" "$work/$1"
}
source_clip grain_uhd.MP4 3840x2160 30 24
source_clip mild_uhd.MP4 3840x2160 12 28
source_clip grain_fhd.MP4 1920x1080 30 24

max1s_mb() {
  ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,size -of csv=p=0 "$1" | sort -t, -k1,1g |
    awk -F, '{t[NR]=$1; s[NR]=$2} END {m=0; for (i=1;i<=NR;i++) {b=0; for (j=i;j<=NR && t[j]<t[i]+1-1e-6;j++) b+=s[j]; if (b>m) m=b}; printf "%.1f", m*8/1e6}'
}
for src in grain_uhd.MP4 mild_uhd.MP4 grain_fhd.MP4; do
  case $src in
    *uhd*) size=3840:2160; capped="-level:v 5.1 -maxrate 225000k -bufsize 60000k" ;;
    *) size=1920:1080; capped="-level:v 4.1 -maxrate 46875k -bufsize 12500k" ;;
  esac
  for profile in Pro:7 HQ:15 Normal:23; do
    for variant in uncapped capped; do
      opts="-level:v 5.1"; [ $variant = capped ] && opts=$capped
      out="$work/${src%.MP4}_${profile%:*}_$variant.mp4"
      # shellcheck disable=SC2086
      ffmpeg -hide_banner -loglevel error -y -i "$work/$src" -codec:v libx264 -preset veryfast $opts \
        -vf "scale=$size" -crf "${profile#*:}" -g 15 -pix_fmt yuv420p "$out"
      level=$(ffprobe -v error -select_streams v:0 -show_entries stream=level -of csv=p=0 "$out")
      mbps=$(ffprobe -v error -show_entries format=bit_rate -of csv=p=0 "$out" | awk '{printf "%.1f", $1/1e6}')
      ssim=$(ffmpeg -hide_banner -nostats -i "$out" -i "$work/$src" -lavfi "[0:v][1:v]ssim" -f null - 2>&1 |
        sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p' | tail -1)
      echo "${src%.MP4} ${profile%:*} $variant $level $mbps $(max1s_mb "$out") $ssim"
      rm -f "$out"
    done
  done
done

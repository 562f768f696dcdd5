#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the benchmark clips once into CLIP_DIR: real-sized HEVC movies with
# AAC sound, as a camera writes them (grain added so the encoders have work).
#   cli_clips.sh CLIP_DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
make_clip() { # name size seconds [video options: filter, tags]
  local name=$1 size=$2 secs=$3; shift 3
  [ -s "$dir/$name" ] && return 0
  echo "making $name ($size, ${secs}s)" >&2
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=$size:rate=30,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -t "$secs" \
    -c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v hvc1 -c:a aac "$@" \
    "$dir/.$name"
  mv "$dir/.$name" "$dir/$name"
}
make_clip uhd_10s.MP4 3840x2160 10
make_clip fhd_20s.MP4 1920x1080 20
# The rest of the mixed batch for simultaneous conversions.
make_clip qhd_15s.MP4 2560x1440 15
make_clip hd_15s.MP4 1280x720 15
# One picture three ways, for the cost of tone mapping: SDR 8-bit, SDR 10-bit,
# and HLG 10-bit (BT.2020, SDR white at 203 cd/m2, as the test fixtures).
make_clip fhd_10s_sdr.MP4 1920x1080 10 -vf format=yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709
make_clip fhd_10s_sdr10.MP4 1920x1080 10 -vf format=yuv420p10le -color_primaries bt709 -color_trc bt709 -colorspace bt709
make_clip fhd_10s_hlg.MP4 1920x1080 10 \
  -vf "format=yuv420p,zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:npl=203:p=bt2020:t=arib-std-b67:m=bt2020nc:r=tv,format=yuv420p10le" \
  -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc
# Small clips for the intake benchmark (copies: each file is probed once per round).
make_clip probe_a.MP4 1920x1080 1
make_clip probe_b.MP4 3840x2160 1
mkdir -p "$dir/intake"
for i in $(seq -w 1 100); do
  src=probe_a.MP4; [ $((10#$i % 2)) -eq 0 ] && src=probe_b.MP4
  [ -s "$dir/intake/clip_$i.MP4" ] || cp "$dir/$src" "$dir/intake/clip_$i.MP4"
done
# Forty one-second clips, as a phone's card fills up.
mkdir -p "$dir/short"
for i in $(seq -w 1 40); do
  [ -s "$dir/short/short_$i.MP4" ] || cp "$dir/probe_a.MP4" "$dir/short/short_$i.MP4"
done

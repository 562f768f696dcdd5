#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tone mapping on two CPUs: `reelvane-cli convert` of the HLG and PQ test
# pattern (tests/fixtures/make-fixtures.sh makes them the same way), once with
# this machine's ffmpeg and once with the same ffmpeg on an emulated Haswell
# (AVX2, no AVX-512: qemu-x86_64 -cpu Haswell), which takes zimg's other code
# paths. Compared: mean luma and saturation of the first frame against the SDR
# original of the pattern, and the colour of a green only BT.2020 holds.
# Needs qemu-user (Debian `qemu-user`); the tests do not. Writes its own section
# of bench/RESULTS.md.
#   colour_cpu_paths.sh BUILD_DIR WORK_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$1
mkdir -p "$2"
work="$(cd "$2" && pwd)"
cli="$build/bin/reelvane-cli"
results="$here/RESULTS.md"
begin_mark='<!-- CPU paths of the tone mapping: written by bench/colour_cpu_paths.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the CPU paths of the tone mapping -->'
command -v qemu-x86_64 > /dev/null || { echo "missing: qemu-x86_64 (apt-get install qemu-user)" >&2; exit 1; }
ff=$(command -v ffmpeg)
mkdir -p "$work"
# ffmpeg on the emulated CPU, without the few Haswell features qemu cannot
# give (it would warn about each on standard error, which the program reads).
cat > "$work/ffmpeg-haswell" <<WRAP
#!/bin/sh
exec qemu-x86_64 -cpu Haswell,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm $ff "\$@"
WRAP
chmod +x "$work/ffmpeg-haswell"

levels() { # file -> "YAVG SATAVG" of the first frame, on the 8-bit scale
  ffmpeg -hide_banner -loglevel error -i "$1" -vf format=yuv420p,signalstats,metadata=print:file=- -frames:v 1 -f null - \
    | awk -F= '/YAVG/ { y = $2 } /SATAVG/ { s = $2 } END { print y, s }'
}
centre_rgb() { # file -> R'G'B' of the centre pixel from its limited-range Y'CbCr, unclipped
  ffmpeg -hide_banner -loglevel error -i "$1" -frames:v 1 -vf "crop=2:2:iw/2:ih/2" -f rawvideo -pix_fmt yuv444p - \
    | od -An -tu1 -v | tr -s ' \n' ' ' | awk '{ y = ($1 - 16) / 219; pb = ($5 - 128) / 224; pr = ($9 - 128) / 224;
      r = y + 1.5748 * pr; b = y + 1.8556 * pb; g = (y - 0.2126 * r - 0.0722 * b) / 0.7152;
      printf "%.3f %.3f %.3f\n", r, g, b }'
}

rows=()
for cpu in native haswell; do
  enc=$ff; [ "$cpu" = haswell ] && enc="$work/ffmpeg-haswell"
  clips="$work/$cpu-clips"; out="$work/$cpu-out"; rm -rf "$clips" "$out"; mkdir -p "$clips" "$out"
  q=(-hide_banner -loglevel error -y)
  pattern() { "$enc" "${q[@]}" -f lavfi -i "testsrc2=size=640x360:rate=10,eq=saturation=0.8" -t 0.5 \
      -c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v hvc1 "$@"; }
  pattern -vf format=yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709 "$clips/sdr.MP4"
  for trc in arib-std-b67 smpte2084; do
    pattern -vf "format=yuv420p,zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:npl=203:p=bt2020:t=$trc:m=bt2020nc:r=tv,format=yuv420p10le" \
      -color_primaries bt2020 -color_trc "$trc" -colorspace bt2020nc "$clips/$trc.MP4"
  done
  "$enc" "${q[@]}" -f lavfi -i "color=c=0x00C000:s=640x360:r=10,format=gbrp" -t 0.5 \
    -vf "zscale=min=gbr:m=bt2020nc:tin=arib-std-b67:t=arib-std-b67:pin=bt2020:p=bt2020:rin=full:r=tv,format=yuv420p10le" \
    -c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v hvc1 \
    -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc "$clips/green.MP4"
  REELVANE_FFMPEG="$enc" "$cli" convert -o "$out" -r 640x360 "$clips/arib-std-b67.MP4" "$clips/smpte2084.MP4" "$clips/green.MP4" \
    > "$work/$cpu.log" 2>&1 || { cat "$work/$cpu.log" >&2; exit 1; }
  read -r y0 s0 < <(levels "$clips/sdr.MP4")
  rows+=("| $cpu | SDR original | $y0 | $s0 | |")
  for trc in arib-std-b67 smpte2084; do
    read -r y s < <(levels "$out/${trc}_HQ_640x360.mp4")
    name=HLG; [ "$trc" = smpte2084 ] && name=PQ
    rows+=("| $cpu | $name | $y ($(awk -v a="$y" -v b="$y0" 'BEGIN { printf "%+.1f", 100 * (a - b) / b }') %) | $s ($(awk -v a="$s" -v b="$s0" 'BEGIN { printf "%+.1f", 100 * (a - b) / b }') %) | |")
  done
  rows+=("| $cpu | BT.2020 green | | | $(centre_rgb "$out/green_HQ_640x360.mp4") |")
  echo "  $cpu done" >&2
done

section=$(mktemp)
trap 'rm -f "$section"' EXIT
{
  echo "$begin_mark"
  echo "# Tone mapping on two CPUs"
  echo
  echo "Written by \`bench/colour_cpu_paths.sh\` on $(date -u +%Y-%m-%d); this machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
  echo "($(grep -m1 -o 'avx512f' /proc/cpuinfo > /dev/null && echo 'AVX-512' || echo 'no AVX-512')); the other: the same ffmpeg under \`qemu-x86_64 -cpu Haswell\` (AVX2)."
  echo "Luma and saturation against the SDR original of the pattern made on the same CPU (the tests allow 5 %"
  echo "and 8 %). The green must come out as the BT.709 green: R' and B' near 0, none below 0 (a colour a"
  echo "screen can show)."
  echo
  echo "| CPU | clip | luma | saturation | green R' G' B' |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo "$end_mark"
} > "$section"
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"

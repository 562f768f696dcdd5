#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Batch benchmark: the same clips converted by `reelvane-cli convert`, by the
# same ffmpeg commands back to back, and by HandBrakeCLI with the nearest
# settings; the three one after another in each round, the order rotated from
# round to round. Prints one line per round:
#   round N  reelvane SECONDS TREE_KB CLI_KB ENCODERS  ffmpeg SECONDS TREE_KB  handbrake SECONDS TREE_KB
# TREE_KB is the peak resident size of the largest process of the run (GNU
# time); CLI_KB the peak of reelvane-cli itself; ENCODERS the seconds its
# encoders ran, from launch to exit (from its debug lines), so that what
# reelvane-cli adds itself can be told apart from a busy machine.
#   cli_batch.sh BUILD_DIR CLIP_DIR WORK_DIR ROUNDS CLIP...
set -euo pipefail
build=$1 clips=$2 work=$3 rounds=$4; shift 4
names=("$@")
cli="$build/bin/reelvane-cli"
ff="$build/bin/resources/ffmpeg"
mkdir -p "$work"

size_of() { # WxH of a clip, as reelvane-cli probe reports its default resolution
  "$cli" probe "$1" | sed -n 's/.* default=\([0-9]*x[0-9]*\) .*/\1/p'
}
declare -A res
for n in "${names[@]}"; do res[$n]=$(size_of "$clips/$n"); done

run_reelvane() {
  local out="$work/reelvane" tf="$work/time.txt"
  rm -rf "$out"; mkdir -p "$out"
  local files=(); for n in "${names[@]}"; do files+=("$clips/$n"); done
  REELVANE_DEBUG=1 QT_MESSAGE_PATTERN='%{time process} %{category} %{message}' \
    /usr/bin/time -f "%e %M" -o "$tf" "$cli" convert -o "$out" "${files[@]}" > "$work/reelvane.log" 2> "$work/reelvane.err" &
  local tp=$! hwm=0 cp v
  while kill -0 "$tp" 2>/dev/null; do
    cp=$(pgrep -P "$tp" -x reelvane-cli || true)
    if [ -n "$cp" ]; then
      v=$(awk '/^VmHWM/{print $2}' "/proc/$cp/status" 2>/dev/null || true)
      [ -n "$v" ] && hwm=$v
    fi
    sleep 0.2
  done
  wait "$tp" || { echo "reelvane-cli failed:" >&2; cat "$work/reelvane.log" "$work/reelvane.err" >&2; exit 1; }
  local encoders
  encoders=$(awk '$2 == "reelvane.engine.monitor" && $3 == "launch" { l = $1 }
                  $2 == "reelvane.engine.monitor" && $3 == "encoder" && $4 == "exited" { s += $1 - l }
                  END { printf "%.3f", s }' "$work/reelvane.err")
  echo "$(cat "$tf") $hwm $encoders"
}

run_ffmpeg() {
  local out="$work/ffmpeg" tf="$work/time.txt"
  rm -rf "$out"; mkdir -p "$out"
  local script='out=$1; ff=$2; shift 2
    while [ $# -gt 0 ]; do
      src=$1 wh=$2; shift 2
      base=$(basename "$src"); base=${base%.*}
      # The level and rate cap the engine gives 30 fps outputs of this size.
      case $wh in 3840x2160|2560x1440) level="5.1 -maxrate 225000k -bufsize 60000k" ;;
                  *) level="4.1 -maxrate 46875k -bufsize 12500k" ;; esac
      "$ff" -psnr -i "$src" -codec:v libx264 -preset veryfast -level:v $level -vf "scale=${wh%x*}:${wh#*x}" \
        -crf 15 -g 15 -pix_fmt yuv420p -acodec copy -avoid_negative_ts 1 "$out/${base}_HQ_$wh.mp4" \
        < /dev/null 2> /dev/null || exit 1
    done'
  local args=(); for n in "${names[@]}"; do args+=("$clips/$n" "${res[$n]}"); done
  /usr/bin/time -f "%e %M" -o "$tf" bash -c "$script" bench "$out" "$ff" "${args[@]}"
  cat "$tf"
}

run_handbrake() {
  local out="$work/handbrake" tf="$work/time.txt"
  rm -rf "$out"; mkdir -p "$out"
  local script='out=$1; shift
    while [ $# -gt 0 ]; do
      src=$1 wh=$2; shift 2
      base=$(basename "$src"); base=${base%.*}
      HandBrakeCLI -i "$src" -o "$out/${base}_HB_$wh.mp4" --format av_mp4 \
        -e x264 --encoder-preset veryfast --encoder-level 5.1 -q 15 -x keyint=15 \
        -w "${wh%x*}" -l "${wh#*x}" --crop 0:0:0:0 --non-anamorphic --cfr \
        -a 1 -E copy:aac < /dev/null > /dev/null 2>&1 || exit 1
    done'
  local args=(); for n in "${names[@]}"; do args+=("$clips/$n" "${res[$n]}"); done
  /usr/bin/time -f "%e %M" -o "$tf" bash -c "$script" bench "$out" "${args[@]}"
  cat "$tf"
}

for ((r = 1; r <= rounds; r++)); do
  declare -A t=()
  case $(( (r - 1) % 3 )) in
    0) order=(reelvane ffmpeg handbrake) ;;
    1) order=(ffmpeg handbrake reelvane) ;;
    *) order=(handbrake reelvane ffmpeg) ;;
  esac
  for tool in "${order[@]}"; do
    t[$tool]=$("run_$tool")
    echo "  round $r $tool: ${t[$tool]}" >&2
  done
  echo "round $r  reelvane ${t[reelvane]}  ffmpeg ${t[ffmpeg]}  handbrake ${t[handbrake]}"
done

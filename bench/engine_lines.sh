# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmarks that hold reelvane-cli against the ffmpeg command
# lines its engine runs: those lines, the output size the engine picks, and the
# timing of one run. The caller sets cli, ff and work first; pin (an array)
# may hold a prefix for every timed run, e.g. (taskset -c 0,1).
# shellcheck shell=bash disable=SC2154 # cli, ff and work: the caller's
declare -a pin

size_of() { "$cli" probe "$1" | sed -n 's/.* default=\([0-9]*x[0-9]*\) .*/\1/p'; }
# The level and rate cap the engine gives 30 fps outputs of this size (see H264Level).
level_args() {
  case $1 in
    3840x2160|2560x1440) echo "-level:v 5.1 -maxrate 225000k -bufsize 60000k" ;;
    *) echo "-level:v 4.1 -maxrate 46875k -bufsize 12500k" ;;
  esac
}
# The engine's line for one clip (the HQ profile, metadata kept), as one line of a script.
ffmpeg_line() { # src size outdir
  local base; base=$(basename "$1"); base=${base%.*}
  printf '%q -nostdin -y -psnr -i %q -codec:v libx264 -preset veryfast %s -vf scale=%s:%s -crf 15 -g 15 -pix_fmt yuv420p -acodec copy -avoid_negative_ts 1 -map_metadata 0 -movflags use_metadata_tags %q 2> /dev/null\n' \
    "$ff" "$1" "$(level_args "$2")" "${2%x*}" "${2#*x}" "$3/${base}_HQ_$2.mp4"
}

fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }
# Wall seconds of a command (pinned when pin is set); its standard error in $work/err.
seconds() { /usr/bin/time -f %e -o "$work/t" "${pin[@]}" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }; cat "$work/t"; }

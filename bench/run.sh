#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The benchmarks, in one command. Builds nothing: it runs the programs of an
# existing build tree and writes bench/RESULTS.md.
#   bench/run.sh [BUILD_DIR (default: build)] [ROUNDS (default: 5)]
# Needs, besides the build: ffmpeg, HandBrakeCLI (Debian `handbrake-cli`),
# GNU time (`time`) and bc. The tests need none of them but ffmpeg.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds=${2:-5}
results="$here/RESULTS.md"
section=$(mktemp)
trap 'rm -f "$section"' EXIT
begin_mark='<!-- reelvane-cli benchmarks: written by bench/run.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the reelvane-cli benchmarks -->'

for tool in ffmpeg HandBrakeCLI /usr/bin/time bc; do
  command -v "$tool" > /dev/null || { echo "missing: $tool (apt-get install ffmpeg handbrake-cli time bc)" >&2; exit 1; }
done
[ -x "$build/bin/reelvane-cli" ] || { echo "no $build/bin/reelvane-cli: build first" >&2; exit 1; }

clips="$build/bench-clips"
work="$build/bench-work"
bash "$here/cli_clips.sh" "$clips"
batch_clips=(uhd_10s.MP4 fhd_20s.MP4)

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f\n", m }'; }
ratio() { printf '%.3f\n' "$(echo "scale=6; $1 / $2" | bc)"; }

echo "batch benchmark ($rounds rounds)..." >&2
batch=$(bash "$here/cli_batch.sh" "$build" "$clips" "$work" "$rounds" "${batch_clips[@]}")
echo "intake benchmark..." >&2
intake=$(bash "$here/cli_intake.sh" "$build" "$clips/intake" 3)
echo "tone-mapping benchmark..." >&2
bash "$here/cli_hdr.sh" "$build" "$clips" "$work" 3 > /dev/null
rm -rf "$work"

# round N  reelvane S TREE CLI ENC  ffmpeg S TREE  handbrake S TREE
rf=$(echo "$batch" | while read -r _ _ _ rs _ _ _ _ fs _ _ hs _; do ratio "$rs" "$fs"; done)
rh=$(echo "$batch" | while read -r _ _ _ rs _ _ _ _ fs _ _ hs _; do ratio "$rs" "$hs"; done)
own=$(echo "$batch" | while read -r _ _ _ rs _ _ enc _; do ratio "$(echo "$rs - $enc" | bc)" "$enc"; done)
med_own=$(echo "$own" | median)
med_rf=$(echo "$rf" | median)
med_rh=$(echo "$rh" | median)
mem_r=$(echo "$batch" | awk '{print $5}' | median | cut -d. -f1)
mem_cli=$(echo "$batch" | awk '{print $6}' | median | cut -d. -f1)
mem_f=$(echo "$batch" | awk '{print $10}' | median | cut -d. -f1)
mem_h=$(echo "$batch" | awk '{print $13}' | median | cut -d. -f1)
ri=$(echo "$intake" | while read -r _ _ _ a _ b; do ratio "$a" "$b"; done)
med_ri=$(echo "$ri" | median)

verdict() { # value goal comparison
  if [ "$(echo "$1 $3 $2" | bc)" = 1 ]; then echo "met"; else echo "not met"; fi
}

{
  echo "$begin_mark"
  echo "# reelvane-cli benchmarks"
  echo
  echo "Written by \`bench/run.sh\` on $(date -u +%Y-%m-%d). Ratios and medians only; the machine is"
  echo "shared, so single rounds vary. No absolute time is a pass mark."
  echo
  echo "## Machine"
  echo
  echo "- cores: $(nproc) ($(awk -F': ' '/^model name/{print $2; exit}' /proc/cpuinfo))"
  echo "- load average when started: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "- ffmpeg: $(ffmpeg -version | head -1 | cut -d' ' -f3)"
  echo "- Qt: $(/usr/lib/qt6/bin/qtpaths --qt-version 2>/dev/null || echo unknown)"
  echo "- HandBrakeCLI: $(HandBrakeCLI --version 2>/dev/null | awk '/^HandBrake/{print $2; exit}')"
  echo "- reelvane-cli: $("$build/bin/reelvane-cli" --version | cut -d' ' -f2)"
  echo
  echo "## Batch: ${batch_clips[*]}"
  echo
  echo "Generated HEVC clips with AAC sound (4K 10 s, 1080p 20 s, 30 frames/s, grain), each"
  echo "converted at its own size. Per round, in rotated order: \`reelvane-cli convert\` with both"
  echo "clips; the same ffmpeg command lines the engine runs, back to back; HandBrakeCLI with the"
  echo "nearest settings (x264 veryfast, RF 15, level 5.1, keyint 15, same size, no crop, AAC passed"
  echo "through)."
  echo
  echo "| | median | goal | |"
  echo "|---|---|---|---|"
  echo "| Reelvane / ffmpeg wall time | $med_rf | 1.02 or less | $(verdict "$med_rf" 1.02 '<=') |"
  echo "| Reelvane / HandBrakeCLI wall time | $med_rh | under 0.65 | $(verdict "$med_rh" 0.65 '<') |"
  echo
  echo "Per round, Reelvane / ffmpeg: $(echo $rf | tr ' ' ','); Reelvane / HandBrakeCLI: $(echo $rh | tr ' ' ',')."
  echo
  echo "What reelvane-cli adds itself (start-up, the intake's probes, the steps between and after"
  echo "its encoders) as a share of its encoders' own run time (launch to exit): median $med_own"
  echo "(per round: $(echo $own | tr ' ' ',')). On a quiet machine its wall ratio to ffmpeg would be"
  echo "about 1 + that share; the rest of the spread above is the shared machine."
  echo
  echo "Peak memory (median of the rounds, resident set):"
  echo
  echo "| run | largest process | |"
  echo "|---|---|---|"
  echo "| reelvane-cli convert | $((mem_r / 1024)) MB | the encoder it runs; reelvane-cli itself: $((mem_cli / 1024)) MB |"
  echo "| ffmpeg back to back | $((mem_f / 1024)) MB | |"
  echo "| HandBrakeCLI back to back | $((mem_h / 1024)) MB | |"
  echo
  echo "## Intake: 100 clips"
  echo
  echo "\`reelvane-cli probe\` on 100 small HEVC clips (1080p and 4K, 1 s) against \`ffmpeg -i\` on each"
  echo "of them back to back, alternating which goes first."
  echo
  echo "| | median | goal | |"
  echo "|---|---|---|---|"
  echo "| reelvane-cli probe / ffmpeg -i | $med_ri | 1.1 or less | $(verdict "$med_ri" 1.1 '<=') |"
  echo
  echo "Per round: $(echo $ri | tr ' ' ',')."
  echo
  echo "The window's own benchmarks (\`build/bin/bench_intake\`, \`build/bin/batch_bench\`) are run by"
  echo "hand and reported in their own sections of this file."
  echo "$end_mark"
} > "$section"

# RESULTS.md is shared by the benchmarks: only this section changes.
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cost of tone mapping: `reelvane-cli convert` on one 1080p picture recorded
# three ways (SDR 8-bit, SDR 10-bit, HLG 10-bit; bench/cli_clips.sh), each at its
# own size, one file per run, the order rotated from round to round. Speed is
# seconds of movie per second of wall time (the whole reelvane-cli run: probe,
# encoder, renaming). Writes its own section of bench/RESULTS.md.
#   cli_hdr.sh BUILD_DIR CLIP_DIR WORK_DIR [ROUNDS (default: 3)]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$1 clips=$2 work=$3 rounds=${4:-3}
cli="$build/bin/reelvane-cli"
results="$here/RESULTS.md"
begin_mark='<!-- tone-mapping benchmark: written by bench/cli_hdr.sh, everything up to the end mark is replaced -->'
end_mark='<!-- end of the tone-mapping benchmark -->'
kinds=(sdr sdr10 hlg)
clip_seconds=10

bash "$here/cli_clips.sh" "$clips" > /dev/null
mkdir -p "$work"
declare -A speeds=()
for ((r = 1; r <= rounds; r++)); do
  order=("${kinds[@]:$(( (r - 1) % 3 ))}" "${kinds[@]:0:$(( (r - 1) % 3 ))}")
  for k in "${order[@]}"; do
    out="$work/hdr-$k"; rm -rf "$out"; mkdir -p "$out"
    start=$(date +%s.%N)
    "$cli" convert -o "$out" "$clips/fhd_10s_$k.MP4" > "$work/hdr-$k.log" 2>&1 \
      || { echo "reelvane-cli failed on $k:" >&2; cat "$work/hdr-$k.log" >&2; exit 1; }
    end=$(date +%s.%N)
    s=$(echo "scale=6; $clip_seconds / ($end - $start)" | bc)
    speeds[$k]="${speeds[$k]:-} $s"
    printf '  round %d %s: %.2f s of movie per s\n' "$r" "$k" "$s" >&2
  done
done
rm -rf "$work"/hdr-*

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f\n", m }'; }
list() { for v in $1; do printf '%.2f ' "$v"; done | sed 's/ $//; s/ /, /g'; }
m_sdr=$(echo "${speeds[sdr]}" | median)
m_sdr10=$(echo "${speeds[sdr10]}" | median)
m_hlg=$(echo "${speeds[hlg]}" | median)
section=$(mktemp)
trap 'rm -f "$section"' EXIT
{
  echo "$begin_mark"
  echo "# Tone mapping: HDR against SDR of the same size"
  echo
  echo "Written by \`bench/cli_hdr.sh\` on $(date -u +%Y-%m-%d), $rounds rounds, order rotated; $(nproc) cores,"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end. \`reelvane-cli convert\` (HQ profile, each clip at"
  echo "1920x1080) on a 10 s 1080p/30 clip with grain, recorded three ways. Speed: seconds of movie per second"
  echo "of wall time of the whole run."
  echo
  echo "| clip | speed (median) | per round | relative to SDR 8-bit |"
  echo "|---|---|---|---|"
  echo "| SDR 8-bit (BT.709) | $m_sdr | $(list "${speeds[sdr]}") | 1.00 |"
  echo "| SDR 10-bit (BT.709) | $m_sdr10 | $(list "${speeds[sdr10]}") | $(printf '%.2f' "$(echo "scale=6; $m_sdr10 / $m_sdr" | bc)") |"
  echo "| HLG 10-bit (BT.2020), tone-mapped | $m_hlg | $(list "${speeds[hlg]}") | $(printf '%.2f' "$(echo "scale=6; $m_hlg / $m_sdr" | bc)") |"
  echo "$end_mark"
} > "$section"
# RESULTS.md is shared by the benchmarks: only this section changes.
bash "$here/results-section.sh" "$results" "$section" "$begin_mark" "$end_mark"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts one benchmark's section into bench/RESULTS.md, which several benchmarks
# share: the lines from BEGIN_MARK to END_MARK are replaced by SECTION_FILE, or
# the section is appended when RESULTS.md has none yet. Prints the section.
# usage: results-section.sh RESULTS_FILE SECTION_FILE BEGIN_MARK END_MARK
set -euo pipefail
results=$1 section=$2 begin_mark=$3 end_mark=$4
if [ -f "$results" ] && grep -qF "$begin_mark" "$results"; then
  awk -v b="$begin_mark" -v e="$end_mark" -v f="$section" '
    $0 == b { while ((getline line < f) > 0) print line; skip = 1; next }
    $0 == e { skip = 0; next }
    !skip { print }' "$results" > "$results.new"
  mv "$results.new" "$results"
else
  { [ -s "$results" ] && echo; cat "$section"; } >> "$results"
fi
cat "$section"

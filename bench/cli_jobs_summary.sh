#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ratios of a cli_jobs.sh output, per round and as medians (min to max):
#   cli_jobs_summary.sh < OUTPUT
set -euo pipefail
awk '
  $1 == "round" { t[$2, $3] = $4; if ($3 == "auto") { peak[$2] = $5; start[$2] = $6; low[$2] = $7; swp[$2] = $8 }
                  if ($2 > rounds) rounds = $2 }
  function med(a, n,   i, j, x) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
                                   return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function row(name, num, den,   r, n, vals, lo, hi, list) {
    n = 0; list = ""
    for (r = 1; r <= rounds; r++) if ((r, num) in t && (r, den) in t) {
      vals[++n] = t[r, num] / t[r, den]; list = list (list == "" ? "" : ", ") sprintf("%.3f", vals[n]) }
    lo = vals[1]; hi = vals[1]; for (r = 1; r <= n; r++) { if (vals[r] < lo) lo = vals[r]; if (vals[r] > hi) hi = vals[r] }
    printf "%s | %.3f | %.3f to %.3f | %s\n", name, med(vals, n), lo, hi, list }
  END {
    row("auto / HandBrakeCLI", "auto", "handbrake")
    row("jobs N / parallel -j N", "jobsN", "parallel")
    row("short, jobs 1 / ffmpeg", "short1", "shortff")
    row("output checks / short jobs 1", "looks", "short1")
    for (r = 1; r <= rounds; r++) if ((r, "auto") in t)
      printf "memory round %d: tree peak %d MB, MemAvailable at start %d MB, lowest %d MB, pages swapped out %d\n",
        r, peak[r] / 1024, start[r] / 1024, low[r] / 1024, swp[r]
    for (r = 1; r <= rounds; r++) {
      line = "seconds round " r ":"
      for (k in t) { split(k, p, SUBSEP); if (p[1] == r) line = line " " p[2] "=" t[k] }
      print line }
  }'

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The ratios of bench/auto_jobs.sh's output (read from standard input), as
# medians over the rounds with their range:
#   auto / best jobsN, auto / best parN        mixed batch
#   auto40 / best jobs40_N, auto40 / best par40_N   forty one-second clips
#   auto / jobs1, auto40 / jobs40_1            never slower than one at a time
#   jobsN / parN, jobs40_N / par40_N           the run's own cost against bare ffmpeg lines
#   the busy loops' loss beside auto and jobs1 (runs with LOAD=1)
# and the load averages seen as the runs began.
#   auto_jobs_summary.sh < lines
set -euo pipefail
awk '
$1 == "round" { r = $2; t[r, $3] = $4; enc[r, $3] = $6; loss[r, $3] = $7; if (r > n) n = r
                if (lo == "" || $5 < lo) lo = $5; if ($5 > hi) hi = $5; name[$3] = 1 }
function median(a, k,   i, j, x) { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
                                  return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
function row(label, a, k, extra,   i, mn, mx, c) {
  if (k == 0) return
  mn = a[1]; mx = a[1]; for (i = 1; i <= k; i++) { c[i] = a[i]; if (a[i] < mn) mn = a[i]; if (a[i] > mx) mx = a[i] }
  printf "| %s | %.3f | %.3f to %.3f | %s |\n", label, median(c, k), mn, mx, extra
}
# The fastest run of prefix N over the rounds r, and which N.
function best(r, prefix,   m, b, bn) { b = ""; for (m = 1; m <= 16; m++) if ((r, prefix m) in t && (b == "" || t[r, prefix m] < b)) { b = t[r, prefix m]; bn = m }
                                      bestN = bn; return b }
END {
  print "| ratio | median | range | per round |"
  print "|---|---|---|---|"
  split("auto jobs par auto40 jobs40_ par40_", keys, " ")
  k1 = k2 = k3 = k4 = k5 = k6 = 0
  for (r = 1; r <= n; r++) {
    if ((r, "auto") in t) {
      bj = best(r, "jobs"); nj = bestN; bp = best(r, "par"); np = bestN
      if (bj != "") { a1[++k1] = t[r, "auto"] / bj; l1 = l1 sprintf("%s%.3f (N=%d, auto reached %s)", k1 > 1 ? ", " : "", a1[k1], nj, enc[r, "auto"]) }
      if (bp != "") { a2[++k2] = t[r, "auto"] / bp; l2 = l2 sprintf("%s%.3f (N=%d)", k2 > 1 ? ", " : "", a2[k2], np) }
      if ((r, "jobs1") in t) { a5[++k5] = t[r, "auto"] / t[r, "jobs1"]; l5 = l5 sprintf("%s%.3f", k5 > 1 ? ", " : "", a5[k5]) }
    }
    if ((r, "auto40") in t) {
      bj = best(r, "jobs40_"); nj = bestN; bp = best(r, "par40_"); np = bestN
      if (bj != "") { a3[++k3] = t[r, "auto40"] / bj; l3 = l3 sprintf("%s%.3f (N=%d, auto reached %s)", k3 > 1 ? ", " : "", a3[k3], nj, enc[r, "auto40"]) }
      if (bp != "") { a4[++k4] = t[r, "auto40"] / bp; l4 = l4 sprintf("%s%.3f (N=%d)", k4 > 1 ? ", " : "", a4[k4], np) }
      if ((r, "jobs40_1") in t) { a6[++k6] = t[r, "auto40"] / t[r, "jobs40_1"]; l6 = l6 sprintf("%s%.3f", k6 > 1 ? ", " : "", a6[k6]) }
    }
  }
  row("mixed: auto / best --jobs N", a1, k1, l1)
  row("mixed: auto / best parallel -jN", a2, k2, l2)
  row("mixed: auto / --jobs 1", a5, k5, l5)
  row("40 clips: auto / best --jobs N", a3, k3, l3)
  row("40 clips: auto / best parallel -jN", a4, k4, l4)
  row("40 clips: auto / --jobs 1", a6, k6, l6)
  for (m = 1; m <= 16; m++) {
    kk = 0; ll = ""; delete c
    for (r = 1; r <= n; r++) if ((r, "jobs" m) in t && (r, "par" m) in t) { c[++kk] = t[r, "jobs" m] / t[r, "par" m]; ll = ll sprintf("%s%.3f", kk > 1 ? ", " : "", c[kk]) }
    row(sprintf("mixed: --jobs %d / parallel -j%d", m, m), c, kk, ll)
    kk = 0; ll = ""; delete c
    for (r = 1; r <= n; r++) if ((r, "jobs40_" m) in t && (r, "par40_" m) in t) { c[++kk] = t[r, "jobs40_" m] / t[r, "par40_" m]; ll = ll sprintf("%s%.3f", kk > 1 ? ", " : "", c[kk]) }
    row(sprintf("40 clips: --jobs %d / parallel -j%d", m, m), c, kk, ll)
  }
  for (nm in name) {
    kk = 0; ll = ""; delete c
    for (r = 1; r <= n; r++) if ((r, nm) in loss && loss[r, nm] != "-" && loss[r, nm] != "") { c[++kk] = loss[r, nm]; ll = ll sprintf("%s%s", kk > 1 ? ", " : "", loss[r, nm]) }
    if (nm ~ /^(auto|auto40|jobs1|jobs40_1)$/) row("busy loops lost beside " nm, c, kk, ll)
  }
  printf "\nloads as the runs began: %s to %s\n", lo, hi
}'

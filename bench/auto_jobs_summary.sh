#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The ratios of bench/auto_jobs.sh's output (read from standard input), per round:
#   auto / b2b                   mixed batch against the same lines back to back
#   auto / best fixed N          against the fastest of b2b (-j 1) and parallel -j 2, 3, 4 in that round
#   auto40 / ff40                forty one-second clips against their lines back to back
# and the load averages seen as the runs began.
#   auto_jobs_summary.sh < lines
set -euo pipefail
awk '
$1 == "round" { r = $2; t[r, $3] = $4; load[r, $3] = $5; if ($6 != "") enc[r, $3] = $6; if (r > n) n = r
                if (lo == "" || $5 < lo) lo = $5; if ($5 > hi) hi = $5 }
function median(a, k,   i, j, x) { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }
                                  return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
function row(name, goal, a, k, list,   i, mn, mx, m, c) {
  mn = a[1]; mx = a[1]; for (i = 1; i <= k; i++) { c[i] = a[i]; if (a[i] < mn) mn = a[i]; if (a[i] > mx) mx = a[i] }
  m = median(c, k)
  printf "| %s | %.3f | %.3f to %.3f | %s | %s |\n", name, m, mn, mx, list, goal
}
END {
  for (r = 1; r <= n; r++) {
    best = t[r, "b2b"]; bn = 1
    for (j = 2; j <= 4; j++) if (t[r, "par" j] < best) { best = t[r, "par" j]; bn = j }
    a1[r] = t[r, "auto"] / t[r, "b2b"]; a2[r] = t[r, "auto"] / best; a3[r] = t[r, "auto40"] / t[r, "ff40"]
    l1 = l1 sprintf("%s%.3f", r > 1 ? ", " : "", a1[r])
    l2 = l2 sprintf("%s%.3f (N=%d)", r > 1 ? ", " : "", a2[r], bn)
    l3 = l3 sprintf("%s%.3f", r > 1 ? ", " : "", a3[r])
    e1 = e1 sprintf("%s%s", r > 1 ? ", " : "", enc[r, "auto"]); e2 = e2 sprintf("%s%s", r > 1 ? ", " : "", enc[r, "auto40"])
    s1 = s1 sprintf("%s%.1f/%.1f", r > 1 ? ", " : "", t[r, "auto"], t[r, "b2b"])
  }
  print "| measure | median | range | per round | goal |"
  print "|---|---|---|---|---|"
  row("mixed batch, `--jobs auto` / the same ffmpeg lines back to back", "0.85 or less, none above 1.0", a1, n, l1)
  row("mixed batch, `--jobs auto` / best of parallel -j1..4 (N of that round)", "1.02 or less", a2, n, l2)
  row("40 x 1 s, `--jobs auto` / the same ffmpeg lines back to back", "0.6 or less", a3, n, l3)
  printf "\nRounds: %d. Seconds (auto/back to back, mixed batch): %s. Most encoders auto ran at once: mixed batch %s; 40 clips %s. One-minute load average as the runs began: %s to %s.\n", n, s1, e1, e2, lo, hi
}'

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each manual page's OPTIONS section names exactly the options its program's
# --help lists: an option added to one and not the other fails here.
set -euo pipefail
build=$1
docs=$2
fail=0

# "-o", "--output" from the option lines of --help ("  -o, --output DIR  ...").
help_options() {
    LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= "$build/bin/$1" --help |
        sed -nE 's/^ {1,8}((-[A-Za-z0-9], )?--?[A-Za-z0-9][-A-Za-z0-9]*).*/\1/p' |
        tr ',' '\n' | tr -d ' ' | grep . | sort -u
}

# The terms of the OPTIONS section: the lines before a ": " definition line,
# each option in backticks (`-o DIR`, `--output DIR`).
manual_options() {
    awk '/^# /{inside = ($0 == "# OPTIONS")} inside' "$docs/$1.1.md" |
        awk 'prev != "" && /^: /{print prev} {prev = $0}' |
        grep -oE '`--?[A-Za-z0-9][-A-Za-z0-9]*' | tr -d '`' | sort -u
}

for program in reelvane reelvane-cli; do
    from_help=$(help_options "$program")
    from_page=$(manual_options "$program")
    [ -n "$from_help" ] || { echo "FAIL: no options read from $program --help" >&2; fail=1; continue; }
    only_help=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
    only_page=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
    if [ -n "$only_help" ]; then
        echo "FAIL: $program --help lists what $program(1) does not:" $only_help >&2
        fail=1
    fi
    if [ -n "$only_page" ]; then
        echo "FAIL: $program(1) lists what $program --help does not:" $only_page >&2
        fail=1
    fi
    echo "$program:" $from_help
done
exit $fail

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built man pages as man(1) shows them and mandoc checks them: no remark
# of mandoc -Tlint (of any level), no line wider than 80 columns at
# MANWIDTH=80, no word broken at a line's end; and reelvane-cli's SYNOPSIS is
# the usage of its --help, whose commands its no-command error names too.
#   man-pages.sh BUILD_DIR DOCS_DIR
set -uo pipefail
build=$1
docs=$2
export LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for page in reelvane reelvane-cli; do
    gz=$build/desktop/man/$page.1.gz
    [ -f "$gz" ] || { fail "no $gz"; continue; }
    lint=$(gzip -dc "$gz" | mandoc -Tlint 2>&1)
    [ -z "$lint" ] || fail "mandoc -Tlint on $page.1:"$'\n'"$lint"

    shown=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$gz" 2>&1) || fail "man -l $page.1: $shown"
    [ "$(wc -l <<<"$shown")" -gt 50 ] || fail "$page.1 shows only $(wc -l <<<"$shown") lines"
    wide=0
    while IFS= read -r line; do
        if [ ${#line} -gt 80 ]; then
            fail "$page.1 at MANWIDTH=80, ${#line} columns: $line"
            wide=$((wide + 1))
        fi
    done <<<"$shown"
    # No word broken at a line's end: neither hyphenated nor cut at a hyphen
    # of its own (reelvane-cli, already-converted, --rsync-opts).
    broken=$(grep -E -- '[[:alnum:]]-$' <<<"$shown")
    [ -z "$broken" ] || fail "$page.1 breaks words at line ends:"$'\n'"$broken"
done

# The SYNOPSIS block (indented lines of the section) against the usage of
# --help (up to its first empty line, "Usage: " taken off).
synopsis=$(awk '/^# /{inside = ($0 == "# SYNOPSIS"); next} inside && /^    /{sub(/^    /, ""); print}' \
    "$docs/reelvane-cli.1.md")
help=$("$build/bin/reelvane-cli" --help)
usage=$(awk 'NR == 1 {sub(/^Usage: /, "")} NR > 1 {sub(/^       /, "")} /^$/ {exit} {print}' <<<"$help")
[ "$synopsis" = "$usage" ] || fail "reelvane-cli(1) SYNOPSIS:"$'\n'"$synopsis"$'\n'"--help:"$'\n'"$usage"
none=$("$build/bin/reelvane-cli" 2>&1 </dev/null)
for command in $(awk '{print $2}' <<<"$usage" | tr '|' '\n' | grep -E '^[a-z]+$' | grep -vx help | sort -u); do
    grep -q "no command given.*\b$command\b" <<<"$none" || fail "the no-command error does not name $command: $none"
done

((failures == 0)) || exit 1
echo "man pages ok"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# REUSE-IgnoreStart (the licence lines below are this script's text, not its licence)
# The licence line of every source, script and CMake file (the REUSE convention):
#   spdx-lines.sh --add    puts "SPDX-License-Identifier: GPL-3.0-or-later" at the
#                          top of each tracked such file that lacks one (after a
#                          "#!" line), as a comment of the file's own kind;
#   spdx-lines.sh --check  lists those files; exit status 1 when there is any.
# The other files (texts, pictures, data) get their licence and every file its
# copyright line from .reuse/dep5; `reuse lint` checks the whole tree.
# Files are those git tracks (all files, outside .git and build folders, in a
# copy that is no git checkout).
set -euo pipefail
mode=${1:-}
root=$(cd "${2:-$(dirname "$0")/..}" && pwd)
cd "$root"
line='SPDX-License-Identifier: GPL-3.0-or-later'

tracked() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # Only files that are there: a deletion not yet committed is no file to check.
        git ls-files -z | while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\n' "$f"; done
    else
        find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
    fi
}

# The comment a file of this kind carries its line in; empty: a data file.
comment_of() {
    case "$1" in
        *.cpp|*.h) echo '//' ;;
        *.sh|*.cmake|*/CMakeLists.txt|CMakeLists.txt|.ci/*|scripts/*|resources/completion/*) echo '#' ;;
        *) if head -c 2 "$1" | grep -q '^#!'; then echo '#'; fi ;;
    esac
}

has_line() { head -n 5 "$1" | grep -q 'SPDX-License-Identifier: '; }
# REUSE-IgnoreEnd

case "$mode" in
--add)
    while IFS= read -r f; do
        c=$(comment_of "$f")
        [ -n "$c" ] && ! has_line "$f" || continue
        tmp=$(mktemp)
        if head -c 2 "$f" | grep -q '^#!'; then
            { head -n 1 "$f"; echo "$c $line"; tail -n +2 "$f"; } >"$tmp"
        else
            { echo "$c $line"; cat "$f"; } >"$tmp"
        fi
        chmod --reference="$f" "$tmp"
        mv "$tmp" "$f"
        echo "added: $f"
    done < <(tracked)
    ;;
--check)
    missing=()
    while IFS= read -r f; do
        [ -n "$(comment_of "$f")" ] && ! has_line "$f" && missing+=("$f")
    done < <(tracked)
    for f in "${missing[@]}"; do echo "no SPDX line: $f"; done
    [ ${#missing[@]} -eq 0 ]
    ;;
*)
    echo "usage: $0 --add|--check [SOURCE_DIR]" >&2
    exit 2
    ;;
esac

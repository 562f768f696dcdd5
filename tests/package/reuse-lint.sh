#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# reuse lint on the source tree. In a git checkout reuse reads what git
# tracks; in a tree without git (a tarball, a copy) it would read the build
# folders too, so a copy without them is linted instead.
#   reuse-lint.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
command -v reuse >/dev/null || { echo "FAIL: reuse is not installed (Debian package reuse)" >&2; exit 1; }
root=$source_dir
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    (cd "$source_dir" && tar --exclude='./build*' --exclude=./debian/build --exclude=./.git -cf - .) | tar -xf - -C "$root"
fi
# A file whose licence line reuse cannot read is only "skipped" by it: an error here.
status=0
said=$(reuse --root "$root" lint 2>&1) || status=$?
echo "$said"
if grep -E '(^| - )ERROR - ' <<<"$said"; then
    echo "FAIL: reuse could not read every file" >&2
    exit 1
fi
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of reelvane-cli, driven as bash drives it: COMP_WORDS in,
# COMPREPLY out, with the system's bash-completion loaded.
set -uo pipefail
script=$1
source /usr/share/bash-completion/bash_completion
source "$script"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/card" "$dir/out"
touch "$dir/card/A.MP4" "$dir/card/b.mp4" "$dir/card/c.MOV" "$dir/card/notes.txt"
failures=0

# complete LINE -> the sorted candidates for the last word of LINE
complete_line() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _reelvane_cli reelvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local line=$1 want=$2 got
    got=$(complete_line "$line")
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' gave '$got', want '$want'" >&2
        failures=$((failures + 1))
    fi
}

cd "$dir"
expect "reelvane-cli " "convert help probe"
expect "reelvane-cli --" "--help --version"
expect "reelvane-cli probe --" "--files-from --help --json --null"
expect "reelvane-cli convert --j" "--jobs --json"
expect "reelvane-cli convert --files" "--files-from"
expect "reelvane-cli convert --files-from card/" "card/A.MP4 card/b.mp4 card/c.MOV card/notes.txt"
expect "reelvane-cli probe --files-from " "- card out"
# The list file is the option's value, not the command.
expect "reelvane-cli --files-from list probe --j" "--json"
expect "reelvane-cli convert --on-" "--on-conflict --on-error"
expect "reelvane-cli convert --profile " "HQ Normal Pro"
expect "reelvane-cli convert -p N" "Normal"
expect "reelvane-cli convert --on-conflict " "cancel duplicate replace skip"
expect "reelvane-cli convert --on-error " "skip stop"
expect "reelvane-cli convert --damaged " "ask salvage skip stop"
expect "reelvane-cli convert --on-error=s" "skip stop"
expect "reelvane-cli convert --jobs " "1 2 3 4 6 8 auto"
expect "reelvane-cli convert --jobs=a" "auto"
expect "reelvane-cli convert -j 2 -o out card/" "card/A.MP4 card/b.mp4 card/c.MOV"
expect "reelvane-cli convert -o " "card out"
expect "reelvane-cli convert -o out --profile HQ card/" "card/A.MP4 card/b.mp4 card/c.MOV"
expect "reelvane-cli probe --json card/" "card/A.MP4 card/b.mp4 card/c.MOV"
# A value that looks like a command word does not become the command.
expect "reelvane-cli --output probe convert --" "--damaged --files-from --help --jobs --json --no-metadata --null --on-conflict --on-error --output --profile --resolution"

if ((failures)); then
    exit 1
fi
echo "completion ok"

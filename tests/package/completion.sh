#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of reelvane-cli, driven as bash drives it: COMP_WORDS in,
# COMPREPLY out, with the system's bash-completion loaded. Besides the cases
# below, it is held to the program itself: the commands and options of
# --help, each option offered with exactly the commands the program takes it
# with, and the values offered those the program's own error lists.
#   completion.sh COMPLETION_SCRIPT REELVANE_CLI
set -uo pipefail
script=$1
cli=$2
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
expect "reelvane-cli " "check convert help probe"
expect "reelvane-cli --" "--help --version"
expect "reelvane-cli probe --" "--files-from --help --json --null --quiet --version"
expect "reelvane-cli check --" "--files-from --help --json --null --output --quiet --thorough --version"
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
expect "reelvane-cli convert --layout " "flat mirror per-card"
expect "reelvane-cli convert --layout p" "per-card"
expect "reelvane-cli convert --layout mirror card/" "card/A.MP4 card/b.mp4 card/c.MOV"
expect "reelvane-cli convert -j 2 -o out card/" "card/A.MP4 card/b.mp4 card/c.MOV"
expect "reelvane-cli convert -o " "card out"
expect "reelvane-cli convert -o out --profile HQ card/" "card/A.MP4 card/b.mp4 card/c.MOV"
expect "reelvane-cli convert -q --again card/" "card/A.MP4 card/b.mp4 card/c.MOV"
expect "reelvane-cli probe --json card/" "card/A.MP4 card/b.mp4 card/c.MOV"
expect "reelvane-cli check -o out card/" "card/A.MP4 card/b.mp4 card/c.MOV"
# A value that looks like a command word does not become the command.
expect "reelvane-cli --output probe convert --" "--again --damaged --files-from --help --jobs --json --layout --no-metadata --null --on-conflict --on-error --output --priority --profile --quiet --resolution --version"

# ---- held to the program ------------------------------------------------------
export LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= HOME=$dir/home
mkdir -p "$HOME"
help=$("$cli" --help) || { echo "FAIL: $cli --help" >&2; exit 1; }
# The commands of the help's Commands section, and help, which its usage names.
commands=$({ awk '/^Commands:/ {f = 1; next} /^$/ {f = 0} f && /^  [a-z]/ {print $1}' <<<"$help"; echo help; } | sort -u | tr '\n' ' ')
expect "reelvane-cli " "${commands% }"
grep -q "reelvane-cli help" <<<"$help" || { echo "FAIL: the usage does not name the help command" >&2; failures=$((failures + 1)); }

# Each long option of --help with the commands the program takes it with: an
# option that does not belong to a command says so.
mapfile -t long < <(sed -nE 's/^ {1,8}(-[A-Za-z0-9], )?(--[a-z][-a-z]*)( [A-Z|a-z]+)?.*/\2\3/p' <<<"$help" | sort -u)
[ ${#long[@]} -ge 15 ] || { echo "FAIL: only ${#long[@]} options read from --help" >&2; exit 1; }
for command in probe convert check; do
    taken=()
    for entry in "${long[@]}"; do
        read -r option value <<<"$entry"
        words=("$option")
        [ -n "$value" ] && words+=(x)
        said=$("$cli" "$command" "${words[@]}" /nonexistent/x.MP4 2>&1 </dev/null)
        if [[ $said != *"does not belong"* ]]; then
            taken+=("$option")
        fi
    done
    want=$(printf '%s\n' "${taken[@]}" | sort | tr '\n' ' ')
    expect "reelvane-cli $command --" "${want% }"
done

# The values offered: for a closed set, the program's own list in its error
# for a wrong value ("(use a, b or c)"); for numbers and sizes, each one taken.
out_dir=$dir/out
for option in --profile --on-conflict --on-error --damaged --layout --priority --jobs --resolution; do
    offered=$(complete_line "reelvane-cli convert $option ")
    [ -n "$offered" ] || { echo "FAIL: nothing offered after $option" >&2; failures=$((failures + 1)); continue; }
    refusal=$("$cli" convert "$option" zzwrong -o "$out_dir" /nonexistent/x.MP4 2>&1 </dev/null)
    list=
    if [[ $refusal == *"(use "* ]]; then
        list=${refusal#*"(use "}
        list=${list%%")"*}
        list=${list%%" or \""*} # the profiles' internal names, not offered
        list=${list//" or "/", "}
    fi
    # A closed set is a list of single words; "WIDTHxHEIGHT with even numbers" is none.
    if [ -n "$list" ] && ! grep -q '[^,] [^ ]' <<<"$list"; then
        program=$(tr ',' '\n' <<<"$list" | tr -d ' ' | grep . | sort | tr '\n' ' ')
        [ "${program% }" = "$offered" ] || {
            echo "FAIL: $option offers '$offered', the program takes '${program% }'" >&2; failures=$((failures + 1)); }
    else
        for value in $offered; do
            "$cli" convert "$option" "$value" -o "$out_dir" /nonexistent/x.MP4 >/dev/null 2>&1 </dev/null
            [ $? -ne 2 ] || { echo "FAIL: $option $value is offered but refused" >&2; failures=$((failures + 1)); }
        done
    fi
done

if ((failures)); then
    exit 1
fi
echo "completion ok"

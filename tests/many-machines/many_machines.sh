#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual's MANY MACHINES recipes, run for real: GNU parallel on a client
# spreads two cards (both with a C0001.MP4) over two render hosts reached by
# ssh, each in a network namespace of its own (hosts.sh). Checked by the files
# they leave: one output per clip under a name of its card, the clip's length
# and file time, nothing partial, nothing left on the hosts; and by what the
# scheduler gets back (joblog) and the JSON events.
#
#   many_machines.sh BUILD_DIR
# Exit 0 passed, 1 failed, 77 skipped (no network namespaces here).
set -uo pipefail

BUILD=$(cd "$1" && pwd)
CLI="$BUILD/bin/reelvane-cli"
FFMPEG=${FFMPEG:-ffmpeg}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/hosts.sh"

if ! why=$(hosts_can_run); then
    echo "SKIP: the two-host test cannot run here: $why"
    exit 77
fi

# The recipes name their outputs by card; a program without that has nothing to check here.
# (The whole help is read first: grep -q ends at its match, and with pipefail the
# writer's broken pipe would count as a missing option.)
help_text=$("$CLI" --help 2>&1)
if ! grep -q -- '--layout' <<<"$help_text"; then
    echo "SKIP: this reelvane-cli has no --layout: the per-card recipes cannot run"
    exit 77
fi

W=$(mktemp -d /tmp/reelvane-hosts.XXXXXX)
cleanup() {
    hosts_down
    rm -rf "$W"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check() { # check WHAT COMMAND...: passes when the command succeeds
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" | cut -d. -f1; }
mtime() { stat -c %Y "$1"; }
count_mp4() { find "$1" -name '*.mp4' ! -name '*.partial.mp4' | wc -l; }
count_partial() { find "$1" -name '*.partial.mp4' | wc -l; }
exitvals() { awk -F'\t' 'NR > 1 { print $7 }' "$1" | sort | uniq -c | awk '{ printf "%s×%s ", $2, $1 }'; }
all_exit_zero() { [ -s "$1" ] && awk -F'\t' 'NR > 1 && $7 != 0 { bad = 1 } END { exit bad }' "$1"; }
# One summary over every host's events: the last word on each clip, counted by outcome.
summary() {
    jq -sc 'map(select(.event == "result")) | group_by(.path) | map(last)
            | group_by(.outcome) | map({key: .[0].outcome, value: length}) | from_entries' "$@"
}

# What is still to do after all of them.
to_do() {
    jq -sr 'map(select(.event == "result")) | group_by(.path) | map(last)
            | .[] | select(.outcome != "converted" and .outcome != "already-converted") | .path' "$@"
}

# --- Two cards, as cameras write them; a hidden folder and a sidecar beside the clips.
clip() { # clip PATH SECONDS
    mkdir -p "$(dirname "$1")"
    "$FFMPEG" -v error -f lavfi -i "testsrc2=size=320x240:rate=30" -f lavfi -i sine \
        -t "$2" -c:v libx265 -preset ultrafast -x265-params log-level=error -tag:v hvc1 -c:a aac "$1" || exit 1
    touch -d '2024-05-01 10:00:00' "$1"
}
CARDS="$W/shared/cards"
clip "$CARDS/CARD1/DCIM/100MSDCF/C0001.MP4" 2
clip "$CARDS/CARD1/DCIM/100MSDCF/C0002.MP4" 1
clip "$CARDS/CARD2/DCIM/100MSDCF/C0001.MP4" 3
mkdir -p "$CARDS/CARD1/.Trashes" && cp "$CARDS/CARD1/DCIM/100MSDCF/C0002.MP4" "$CARDS/CARD1/.Trashes/._C0002.MP4"
echo sidecar > "$CARDS/CARD1/DCIM/100MSDCF/C0001.XML"
long="$W/shared/long/LONG.MP4"
mkdir -p "$(dirname "$long")"
cp "$BUILD/fixtures/hevc_long.MP4" "$long"

hosts_up "$W" || { echo "FAIL: the hosts did not come up"; exit 1; }
ln -s "$CLI" "$W/bin/reelvane-cli"
cd "$W" || exit 1

# The clips of the cards, as the manual lists them.
list_clips() { find "$@" -name '.*' -prune -o -iname '*.mp4' -print0; }

echo "== one machine, the cards' folders given"
ONE="$W/one"
mkdir -p "$ONE"
one_machine() {
    on_client reelvane-cli convert --jobs auto --layout per-card -o "$ONE" "$CARDS/CARD1" "$CARDS/CARD2" > one.txt 2>&1
}
check "both cards converted at once" one_machine
check "three outputs: the hidden folder's clip and the sidecar are left out" test "$(count_mp4 "$ONE")" -eq 3
check "two C0001, one per card" test -f "$ONE/CARD1/C0001_HQ_320x240.mp4" -a -f "$ONE/CARD2/C0001_HQ_320x240.mp4"

echo "== shared folder: one job per clip on two hosts"
OUT="$W/shared/out"
mkdir -p "$OUT"
shared_recipe() { # shared_recipe JOBLOG EVENTS [parallel options...]
    local joblog=$1 events=$2
    shift 2
    list_clips "$CARDS" | on_client parallel -0 --sshlogin 1/render1,1/render2 --retries 2 --joblog "$joblog" "$@" \
        reelvane-cli convert --json --layout per-card -o "$OUT" {} > "$events"
}
shared_recipe a.log a.jsonl
rc=$?
check "every job exit 0 (parallel $rc; $(exitvals a.log))" all_exit_zero a.log
check "both hosts took jobs" grep -q render2 a.log
check "both hosts took jobs" grep -q render1 a.log
check "three outputs, one per clip" test "$(count_mp4 "$OUT")" -eq 3
check "card 1's C0001 is the 2 s clip" test "$(duration "$OUT/CARD1/C0001_HQ_320x240.mp4")" = 2
check "card 2's C0001 is the 3 s clip" test "$(duration "$OUT/CARD2/C0001_HQ_320x240.mp4")" = 3
check "outputs keep the clip's file time" test "$(mtime "$OUT/CARD2/C0001_HQ_320x240.mp4")" = "$(mtime "$CARDS/CARD2/DCIM/100MSDCF/C0001.MP4")"
check "summary across hosts: 3 converted ($(summary a.jsonl))" test "$(summary a.jsonl)" = '{"converted":3}'

echo "== shared folder again: nothing to do, and it says so"
before=$(find "$OUT" -name '*.mp4' -printf '%p %s %T@\n' | sort)
shared_recipe a2.log a2.jsonl
check "every job of the rerun exit 0 ($(exitvals a2.log))" all_exit_zero a2.log
check "rerun: already converted ($(summary a2.jsonl))" test "$(summary a2.jsonl)" = '{"already-converted":3}'
check "rerun wrote nothing" test "$(find "$OUT" -name '*.mp4' -printf '%p %s %T@\n' | sort)" = "$before"
check "--resume-failed of the finished batch runs nothing and exits 0" \
    shared_recipe a.log a3.jsonl --resume-failed
check "nothing is still to do" test -z "$(to_do a.jsonl a2.jsonl a3.jsonl)"

echo "== a host cut off while converting: it finishes alone, its job is retried elsewhere"
# The host goes on writing into the shared folder while the client waits for
# it; ssh gives it up some 10 s later and parallel retries on the other host.
OUT2="$W/shared/out2"
cut_clip="$W/shared/cut/CARD3/DCIM/100MSDCF/C0001.MP4"
mkdir -p "$OUT2" "$(dirname "$cut_clip")"
cp -p "$long" "$cut_clip"
on_client parallel --sshlogin 1/render1,1/render2 --retries 2 --joblog b.log \
    reelvane-cli convert --json --layout per-card -o "$OUT2" {} ::: "$cut_clip" > b.jsonl &
scheduler=$!
cut=""
for _ in $(seq 1 1500); do
    if [ -n "$(find "$OUT2" -name '*.partial.mp4' 2>/dev/null)" ]; then
        for h in 1 2; do
            ns=$NS_H1
            [ $h = 2 ] && ns=$NS_H2
            [ "$(ip netns pids "$ns" | wc -l)" -gt 1 ] && cut=$h
        done
        [ -n "$cut" ] && host_cut "$cut"
        break
    fi
    sleep 0.02
done
wait "$scheduler"
rc=$?
[ -n "$cut" ] && host_mend "$cut"
check "a host was cut off while it was converting (host '$cut')" test -n "$cut"
check "the scheduler ended with exit 0 (got $rc; $(exitvals b.log))" test "$rc" -eq 0
done_on=$(awk -F'\t' 'NR == 2 { print $2 }' b.log)
check "the job ended on the other host (render$cut was cut off; ended on '$done_on')" \
    test -n "$cut" -a "$done_on" = "render$((3 - cut))"
check "the retry found it already converted ($(summary b.jsonl))" test "$(summary b.jsonl)" = '{"already-converted":1}'
check "one output, no duplicate" test "$(count_mp4 "$OUT2")" -eq 1
check "the cut-off host's output is whole" test "$(duration "$OUT2/CARD3/C0001_HQ_640x480.mp4")" = 20

echo "== two hosts on the same clip at once: the second waits for the first, no second copy"
OUT4="$W/shared/out4"
same_clip="$W/shared/same/CARD4/DCIM/100MSDCF/C0001.MP4"
mkdir -p "$OUT4" "$(dirname "$same_clip")"
cp -p "$long" "$same_clip"
same_job() { # same_job HOST JOBLOG: a large size keeps the encoder busy for seconds
    on_client parallel --sshlogin "1/$1" --joblog "$2" \
        reelvane-cli convert --json --layout per-card -p Pro -r 3840x2160 -o "$OUT4" {} ::: "$same_clip"
}
same_job render1 e1.log > e1.jsonl 2>/dev/null &
first=$!
for _ in $(seq 1 1500); do
    [ -n "$(find "$OUT4" -name '*.partial.mp4' 2>/dev/null)" ] && break
    sleep 0.02
done
same_job render2 e2.log > e2.jsonl 2>/dev/null
second_rc=$?
wait "$first"
check "the first host converted it ($(summary e1.jsonl))" test "$(summary e1.jsonl)" = '{"converted":1}'
check "the second found it converted, exit $second_rc ($(summary e2.jsonl))" \
    test "$second_rc" -eq 0 -a "$(summary e2.jsonl)" = '{"already-converted":1}'
check "one output, no numbered copy ($(find "$OUT4" -type f -printf '%f ' ))" \
    test "$(find "$OUT4" -type f | wc -l)" -eq 1

echo "== transfer, return and clean up, cards with subfolders, file times kept"
LOCAL="$W/local"
CONVERTED="$W/converted"
mkdir -p "$LOCAL" "$CONVERTED"
cp -a "$CARDS/CARD1" "$CARDS/CARD2" "$LOCAL/"
transfer_recipe() { # transfer_recipe JOBLOG EVENTS
    (cd "$LOCAL" && list_clips CARD1 CARD2 | on_client parallel -0 --sshlogin 1/render1,1/render2 --joblog "$W/$1" \
        --transferfile {} --rsync-opts -rlDzRt \
        --return "$CONVERTED/./{= s:/.*:: =}/{/.}_HQ_320x240.mp4" --cleanup \
        reelvane-cli convert --json --layout per-card -r 320x240 -o . {}) > "$2"
}
transfer_recipe c.log c.jsonl
check "every job exit 0 ($(exitvals c.log))" all_exit_zero c.log
check "both hosts took jobs" grep -q render1 c.log
check "both hosts took jobs" grep -q render2 c.log
check "three outputs came back" test "$(count_mp4 "$CONVERTED")" -eq 3
check "card 1's C0001 came back as the 2 s clip" test "$(duration "$CONVERTED/CARD1/C0001_HQ_320x240.mp4")" = 2
check "card 2's C0001 came back as the 3 s clip" test "$(duration "$CONVERTED/CARD2/C0001_HQ_320x240.mp4")" = 3
check "returned outputs keep the clip's file time" \
    test "$(mtime "$CONVERTED/CARD1/C0002_HQ_320x240.mp4")" = "$(mtime "$LOCAL/CARD1/DCIM/100MSDCF/C0002.MP4")"
check "nothing is left on the hosts" test "$(find "$W/render1/home" "$W/render2/home" -iname '*.mp4' | wc -l)" -eq 0
check "the cards were not written to" test "$(find "$LOCAL" -newer "$W/a.log" -type f | wc -l)" -eq 0
check "summary across hosts: 3 converted ($(summary c.jsonl))" test "$(summary c.jsonl)" = '{"converted":3}'
check "check: every clip of both cards is converted" \
    on_client reelvane-cli check -o "$CONVERTED" "$LOCAL/CARD1" "$LOCAL/CARD2"

echo "== --timeout with parallel's default stop sequence"
OUT3="$W/shared/out3"
mkdir -p "$OUT3"
timeout_recipe() { # timeout_recipe SSHLOGIN JOBLOG [parallel options...]
    local login=$1 joblog=$2
    shift 2
    on_client parallel --sshlogin "$login" --joblog "$joblog" "$@" \
        reelvane-cli convert --json -o "$OUT3" -p Pro -r 3840x2160 {} ::: "$long" > /dev/null 2>&1
}
timeout_recipe : d-local.log --timeout 2
check "a local job ended by --timeout logs 143 ($(exitvals d-local.log))" test "$(awk -F'\t' 'NR == 2 { print $7 }' d-local.log)" = 143
check "no partial output is left" test "$(count_partial "$OUT3")" -eq 0
timeout_recipe render1 d.log --timeout 2
sleep 1 # the host's own end of the job stops by the same sequence
check "a remote job ended by --timeout leaves no partial" test "$(count_partial "$OUT3")" -eq 0
check "nothing of it runs on the host" test "$(ip netns pids "$NS_H1" | wc -l)" -eq 1
check "and no output that looks complete" test "$(count_mp4 "$OUT3")" -eq 0
echo "== --resume-failed of the timed-out batch converges to exit 0"
timeout_recipe render1 d.log --resume-failed
check "the failed job converts on resume ($(exitvals d.log))" test "$(count_mp4 "$OUT3")" -eq 1
check "resuming again runs nothing and exits 0" timeout_recipe render1 d.log --resume-failed
check "still one output" test "$(count_mp4 "$OUT3")" -eq 1

if [ "$failures" -ne 0 ]; then
    echo "$failures checks failed"
    exit 1
fi
echo "all checks passed"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry says StartupNotify=true: the window must end the launch
# feedback the desktop started. On X11 a launcher passes DESKTOP_STARTUP_ID
# and waits for the "remove" message (_NET_STARTUP_INFO_BEGIN on the root
# window) that the program sends once its window is shown. Run under
# xvfb-run; xev records the root window's messages.
set -euo pipefail
build=$1
log=$(mktemp -d)
home=$log/home
mkdir -p "$home"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$log"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# One start of the window with the given startup id (empty: none); what xev saw.
launch() {
    local id=$1 name=$2
    xev -root -event property >"$log/$name.xev" 2>&1 &
    local xev=$!
    pids+=("$xev")
    sleep 0.5
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" REELVANE_UPDATE_CHECK=false QT_QPA_PLATFORM=xcb \
        ${id:+DESKTOP_STARTUP_ID="$id"} "$build/bin/reelvane" >"$log/$name.out" 2>&1 &
    local app=$!
    pids+=("$app")
    # The window is up once it has a name on the server.
    for _ in $(seq 100); do
        grep -q '"Reelvane 1' <<<"$(xwininfo -root -tree 2>/dev/null)" && break
        sleep 0.1
    done
    grep -q '"Reelvane 1' <<<"$(xwininfo -root -tree 2>/dev/null)" || fail "no window ($name): $(cat "$log/$name.out")"
    sleep 1
    kill "$app" 2>/dev/null || fail "the window ended by itself ($name): $(cat "$log/$name.out")"
    wait "$app" || true
    kill -0 "$xev" 2>/dev/null || fail "xev ended early ($name): $(tail -3 "$log/$name.xev")"
    kill "$xev"
    wait "$xev" 2>/dev/null || true
}

launch "reelvane-test-$$_TIME0" with-id
grep -q '_NET_STARTUP_INFO_BEGIN' "$log/with-id.xev" || fail "no startup notification was ended"
# Without an id there is nothing to end: the message above is the window's answer to it.
launch "" without-id
if grep -q '_NET_STARTUP_INFO' "$log/without-id.xev"; then
    fail "startup messages without a launch id"
fi
echo "startup notification ok"

#!/usr/bin/env bash
# A status-bar line wider than X's 16-bit coordinates reach is drawn where it
# shows: the start of a left-aligned one, the end of a right-aligned one.
set -euo pipefail
program=$1 probe=$2
source "$(dirname "$0")/xvfb.sh"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
start_program line "$program"
title="Long line test"
read -r x y width height < <("$probe" where "$title") || fail "no window: $(cat "$work/line.err")"
ink_above() { [[ $("$probe" ink "$title" "${@:2}") -gt $1 ]]; }
wait_until ink_above 50 0 $((height - 20)) $((width / 2)) 20 || fail "the line's start is not drawn"
wait_until ink_above 50 $((width / 2)) $((height - 20)) $((width / 2)) 20 || fail "the right-aligned line's end is not drawn"
"$probe" close "$title"
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
echo "1 passed, 0 failed"

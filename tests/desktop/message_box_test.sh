#!/usr/bin/env bash
# MessageBoxW on a real X server: a window titled with the caption shows the
# text and a row of buttons; the button clicked is the answer.
set -euo pipefail
program=$1 probe=$2
source "$(dirname "$0")/xvfb.sh"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
start_program box "$program"
read -r x y width height < <("$probe" where "Message box test") || fail "no message box: $(cat "$work/box.err")"
text_shown() { [[ $("$probe" ink "Message box test" 0 0 "$width" 40) -gt 50 ]]; }
wait_until text_shown || fail "the message box shows no text"
[[ $("$probe" pixel "Message box test" 2 2) == "#ffffff" ]] || fail "the text is not on white"
[[ $("$probe" pixel "Message box test" 2 $((height - 2))) == "#f0f0f0" ]] || fail "no button row"

# Yes and No, right-aligned (75 x 23 pixels, 8 apart, 12 from the edges): No is the last.
"$probe" click "Message box test" $((width - 12 - 37)) $((height - 12 - 11))
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
[[ $(cat "$work/box.out") == 7 ]] || fail "the answer was '$(cat "$work/box.out")', not IDNO (7)"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# MessageBoxW on a real X server: a window titled with the caption shows the
# text and a row of buttons; the button clicked is the answer. A text with a
# path far too long for one line (2,000 pixels of it) is wrapped: the box
# stays on the 1,024-pixel screen and its buttons can be clicked.
set -euo pipefail
program=$1 probe=$2
source "$(dirname "$0")/xvfb.sh"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
long_path="Cannot read: /home/ann$(printf '/a-folder-with-a-long-name%.0s' $(seq 12))/photo.png"
run=0
for text in "" "$long_path"; do
  run=$((run + 1))
  start_program "box$run" "$program" ${text:+"$text"}
  read -r x y width height < <("$probe" where "Message box test") || fail "no message box: $(cat "$work/box$run.err")"
  ((x >= 0 && x + width <= 1024 && y >= 0 && y + height <= 768)) ||
    fail "the box lies off the screen: $width x $height at $x, $y"
  text_shown() { [[ $("$probe" ink "Message box test" 0 0 "$width" 40) -gt 50 ]]; }
  wait_until text_shown || fail "the message box shows no text"
  [[ $("$probe" pixel "Message box test" 2 2) == "#ffffff" ]] || fail "the text is not on white"
  [[ $("$probe" pixel "Message box test" 2 $((height - 2))) == "#f0f0f0" ]] || fail "no button row"

  # Yes and No, right-aligned (75 x 23 pixels, 8 apart, 12 from the edges): No is the last.
  "$probe" click "Message box test" $((width - 12 - 37)) $((height - 12 - 11))
  for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  [[ $(cat "$work/box$run.out") == 7 ]] || fail "the answer was '$(cat "$work/box$run.out")', not IDNO (7)"
done
echo "1 passed, 0 failed"

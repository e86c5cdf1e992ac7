#!/usr/bin/env bash
# "Open with": the program started with a PNG image and a file, as a file
# manager starts it through the desktop entry's %F, hides the file in the
# image once its window is shown, with the result line in its status bar;
# started with the stego image it gives the file back. The folder's name has
# a blank and the file's name is not ASCII, as the desktop hands them over.
#
# usage: open_with_test.sh PROGRAM X11_PROBE [SCREENSHOT_PNG]
set -euo pipefail
program=$1 probe=$2 screenshot=${3:-}
source "$(dirname "$0")/xvfb.sh"
window="class:$(basename "$program")"

files="$work/My Files"
mkdir -p "$files"
python3 "$(dirname "$0")/../support/noise_png.py" "$files/photo.png" 96 11
printf 'The key is under the mat.\n' >"$files/Grüße.txt"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND

ink_above() { [[ $("$probe" ink "$window" "${@:2}") -gt $1 ]]; }

# Runs the program on the paths; waits for `expected` to appear and for a
# result line, then closes the window, which must end the program with 0.
open_with() {
  local expected=$1; shift
  start_program app "$program" "$@"
  read -r _ _ width height < <("$probe" where "$window") || fail "no window: $(cat "$work/app.err")"
  wait_until test -s "$expected" || fail "no $(basename "$expected"): $(ls "$files")"
  wait_until ink_above 20 0 $((height - 20)) "$width" 20 || fail "no result line in the status bar"
  if [[ -n $screenshot ]]; then "$probe" shot "$window" "$screenshot"; screenshot=; fi
  "$probe" close "$window"
  local code=0
  wait "$program_pid" || code=$?
  [[ $code == 0 ]] || fail "the program ended with $code: $(cat "$work/app.err")"
}

open_with "$files/out-photo.png" "$files/Grüße.txt" "$files/photo.png"
mkdir "$work/reveal"
mv "$files/out-photo.png" "$work/reveal/"
open_with "$work/reveal/out-Grüße.txt" "$work/reveal/out-photo.png"
cmp "$files/Grüße.txt" "$work/reveal/out-Grüße.txt" || fail "the revealed file differs"
echo "2 passed, 0 failed"

#!/usr/bin/env bash
# The layer's sample program on a real X server: its window appears laid
# out (white text area with its edge, status bar along the bottom), files
# dragged from another X client (XDND, text/uri-list) reach its text area
# in order with their names intact, and a drop on the label is refused.
set -euo pipefail
sample=$1 probe=$2
source "$(dirname "$0")/xvfb.sh"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
start_program sample "$sample"
read -r x y width height < <("$probe" where "Platform sample") || fail "no sample window"
[[ $width == 404 && $height == 291 ]] || fail "client area ${width}x$height, not the 410 x 320 frame's 404 x 291"

# Painted as Windows paints it: the text area white inside a sunken edge, the
# panel and the status bar in the button face colour.
text_white() { [[ $("$probe" pixel "Platform sample" "$@") == "#ffffff" ]]; }
wait_until text_white 100 150 || true
text=$("$probe" pixel "Platform sample" 100 150)
[[ $text == "#ffffff" ]] || fail "text area is $text, not white"
edge=$("$probe" pixel "Platform sample" 8 150)
[[ $edge != "#ffffff" && $edge != "#f0f0f0" ]] || fail "no edge left of the text area ($edge)"
status=$("$probe" pixel "Platform sample" 200 $((height - 4)))
[[ $status == "#f0f0f0" ]] || fail "status bar is $status"

# Two files, one with a space and non-ASCII letters in its name.
mkdir -p "$work/drop"
printf 'a' >"$work/drop/first.png"
printf 'b' >"$work/drop/Grüße aus Köln.txt"
"$probe" drag $((x + 100)) $((y + 150)) "$work/drop/first.png" "$work/drop/Grüße aus Köln.txt" >"$work/drag.out" ||
  fail "drop refused: $(cat "$work/drag.out")"
grep -qx "finished accepted=1" "$work/drag.out" || fail "no XdndFinished: $(cat "$work/drag.out")"
for _ in $(seq 50); do [[ $(grep -c '^dropped: ' "$work/sample.out" || true) -ge 2 ]] && break; sleep 0.1; done
expected=$(printf 'dropped: %s\ndropped: %s' "$work/drop/first.png" "$work/drop/Grüße aus Köln.txt")
[[ $(cat "$work/sample.out") == "$expected" ]] || fail "dropped paths: $(cat "$work/sample.out")"

# The label takes no drop: no copy action is offered there.
set +e
"$probe" drag $((x + 20)) $((y + 12)) "$work/drop/first.png" >"$work/refused.out"
refused=$?
set -e
[[ $refused == 2 ]] || fail "a drop on the label was not refused: $(cat "$work/refused.out")"
grep -qx "status accept=0" "$work/refused.out" || fail "label status: $(cat "$work/refused.out")"

kill -0 "$program_pid" || fail "the sample ended: $(cat "$work/sample.err")"
kill "$program_pid"

# On a denser screen (Xft.dpi 192) the whole window is drawn at twice the
# size, text included, and keeps its layout.
"$probe" set-dpi 192
start_program dense "$sample"
for _ in $(seq 100); do
  read -r x y width height < <("$probe" where "Platform sample") && [[ $width != 404 ]] && break
  sleep 0.05
done
[[ $width == 808 && $height == 582 ]] || fail "at 192 DPI the client area is ${width}x$height"
wait_until text_white 200 300 || fail "at 192 DPI the text area is not white"
[[ $("$probe" ink "Platform sample" 16 16 400 40) -gt 400 ]] || fail "at 192 DPI the label shows no text"
[[ -z ${STEGDROP_DENSE_SCREENSHOT:-} ]] || "$probe" shot "Platform sample" "$STEGDROP_DENSE_SCREENSHOT"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# The program's window on a real X server, used as a person would from a
# file manager: a PNG image and a file dragged onto the instruction text
# area (XDND, text/uri-list) become the stego image beside the image, with
# the result line in the status bar; the stego image dragged back returns
# the hidden file byte for byte; a drop on the label is refused. The test
# also takes a screenshot of the window and checks a few of its pixels.
#
# STEGDROP_SCREENSHOT, when set, names a file to keep the screenshot in;
# STEGDROP_SCREENSHOT_HOVER one for the window with the pointer over a link.
set -euo pipefail
program=$1 probe=$2
source "$(dirname "$0")/xvfb.sh"
window="class:$(basename "$program")"

# A 96 x 96 carrier of noise (room for 9216 bytes) and a secret whose name
# is not ASCII.
mkdir -p "$work/files"
python3 - "$work/files/photo.png" <<'PY'
import random, struct, sys, zlib
w = h = 96
random.seed(7)
rows = b"".join(b"\0" + bytes(random.getrandbits(8) for _ in range(w * 3)) for _ in range(h))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
printf 'Meet me at the old mill at noon.\n' >"$work/files/Grüße.txt"

# The desktop's opener, as the links run it: it notes its arguments.
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$#" "\$@" >"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
PATH="$work/bin:$PATH" start_program app "$program"
read -r x y width height < <("$probe" where "$window") || fail "no window: $(cat "$work/app.err")"

pixel_is() { [[ $("$probe" pixel "$window" "$1" "$2") == "$3" ]]; }
ink_above() { [[ $("$probe" ink "$window" "${@:2}") -gt $1 ]]; }
ink_is() { [[ $("$probe" ink "$window" "${@:2}") == "$1" ]]; }

# The text area is white and the status bar runs along the bottom in the
# button face colour, empty until the first drop.
wait_until pixel_is $((width / 2)) 20 "#ffffff" || fail "the text area is not white"
[[ $("$probe" pixel "$window" $((width / 2)) $((height - 3))) == "#f0f0f0" ]] || fail "no status bar"
status_area=(0 $((height - 20)) "$width" 20)
[[ $("$probe" ink "$window" "${status_area[@]}") == 0 ]] || fail "the status bar shows text before any drop"

# Hide: the image and the secret dropped together.
"$probe" drag $((x + width / 2)) $((y + 100)) "$work/files/photo.png" "$work/files/Grüße.txt" >"$work/hide.out" ||
  fail "the hide drop was refused: $(cat "$work/hide.out")"
# The drop is worked on after the drag has ended: wait for its file.
wait_until test -s "$work/files/out-photo.png" || fail "no stego image: $(ls "$work/files")"
wait_until ink_above 20 "${status_area[@]}" || fail "no result line in the status bar"
"$probe" shot "$window" "$work/window.png" || fail "no screenshot"
[[ -z ${STEGDROP_SCREENSHOT:-} ]] || cp "$work/window.png" "$STEGDROP_SCREENSHOT"

# Reveal: the stego image alone, from a folder of its own.
mkdir "$work/reveal"
mv "$work/files/out-photo.png" "$work/reveal/"
"$probe" drag $((x + width / 2)) $((y + 100)) "$work/reveal/out-photo.png" >"$work/reveal.out" ||
  fail "the reveal drop was refused: $(cat "$work/reveal.out")"
wait_until cmp -s "$work/files/Grüße.txt" "$work/reveal/out-Grüße.txt" ||
  fail "the revealed file differs: $(ls "$work/reveal")"

# The label of the links row takes no drop.
set +e
"$probe" drag $((x + 20)) $((y + height - 27)) "$work/files/photo.png" >"$work/label.out"
refused=$?
set -e
[[ $refused == 2 ]] && grep -qx "status accept=0" "$work/label.out" || fail "a drop on the label: $(cat "$work/label.out")"

kill -0 "$program_pid" || fail "the program ended: $(cat "$work/app.err")"

# The pointer over a link shows it in its hover font (underlined), and
# leaving it brings the plain one back.
link_area=(70 $((height - 36)) 120 20)
plain=$("$probe" ink "$window" "${link_area[@]}")
"$probe" move "$window" 120 $((height - 27))
wait_until ink_above "$plain" "${link_area[@]}" || true
hovered=$("$probe" ink "$window" "${link_area[@]}")
[[ -z ${STEGDROP_SCREENSHOT_HOVER:-} ]] || "$probe" shot "$window" "$STEGDROP_SCREENSHOT_HOVER"
"$probe" move "$window" 200 100
wait_until ink_is "$plain" "${link_area[@]}" || true
[[ $hovered -gt $plain && $("$probe" ink "$window" "${link_area[@]}") == "$plain" ]] ||
  fail "hover: $plain dark pixels, $hovered over the link, $("$probe" ink "$window" "${link_area[@]}") after"

# A click on the home-page link opens it with the desktop's opener: one
# argument, the link's target.
"$probe" click "$window" 120 $((height - 27))
for _ in $(seq 50); do [[ -s "$work/opened" ]] && break; sleep 0.1; done
[[ -s "$work/opened" ]] || fail "the link did not run xdg-open"
mapfile -t opened <"$work/opened"
[[ ${opened[0]} == 1 && ${opened[1]} == http* ]] || fail "xdg-open ran with: ${opened[*]}"

# The window manager makes the window larger: the text area and the status
# bar follow the new size.
"$probe" resize "$window" 600 420
for _ in $(seq 50); do
  read -r x y width height < <("$probe" where "$window")
  [[ $width == 600 ]] && break
  sleep 0.1
done
[[ $width == 600 && $height == 420 ]] || fail "resized to ${width}x$height"
wait_until pixel_is 580 20 "#ffffff" || fail "the text area did not grow"
[[ $("$probe" pixel "$window" 300 417) == "#f0f0f0" ]] || fail "the status bar is not along the new bottom"
[[ $("$probe" ink "$window" 0 400 600 20) -gt 20 ]] || fail "the status bar lost its line"

# The instruction text is read-only, yet selected and copied as on Windows:
# a click puts the keyboard in it, Ctrl+A selects all of it and Ctrl+C
# copies it; other programs get the copy as the CLIPBOARD selection and what
# was selected as PRIMARY, as UTF-8 or Latin-1 text.
"$probe" click "$window" 100 60
"$probe" keys "$window" ctrl+a ctrl+c
selection_has() { "$probe" selection "$1" UTF8_STRING | grep -q "$2"; }
wait_until selection_has CLIPBOARD "1. Prepare a png image, e.g. box.png" || fail "Ctrl+C copied nothing"
[[ $("$probe" selection CLIPBOARD UTF8_STRING | grep -c $'\r') == 0 ]] || fail "the copy has CR LF line breaks"
selection_has PRIMARY "5\. " || fail "the selection is not offered as PRIMARY"
[[ $("$probe" selection CLIPBOARD TARGETS | sort | tr '\n' ' ') == "STRING TARGETS UTF8_STRING " ]] ||
  fail "targets: $("$probe" selection CLIPBOARD TARGETS | tr '\n' ' ')"
"$probe" selection CLIPBOARD STRING | grep -q "box.png" || fail "no Latin-1 copy"
if "$probe" selection CLIPBOARD image/png >/dev/null; then fail "the copy was given as image/png"; fi

# Too small for its text, the text area scrolls with the wheel (and back).
"$probe" resize "$window" 600 160
wait_until bash -c '"$0" where "$1" | grep -q " 600 160$"' "$probe" "$window" || fail "not resized to 600x160"
"$probe" shot "$window" "$work/top.png"
"$probe" wheel "$window" 300 60 3
shot_differs() { "$probe" shot "$window" "$work/now.png" && ! cmp -s "$work/now.png" "$1"; }
wait_until shot_differs "$work/top.png" || fail "the wheel did not scroll the text"
"$probe" wheel "$window" 300 60 -3
shot_same() { "$probe" shot "$window" "$work/now.png" && cmp -s "$work/now.png" "$1"; }
wait_until shot_same "$work/top.png" || fail "the wheel did not scroll the text back"

# Its close button ends the program with exit code 0.
"$probe" close "$window"
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
set +e
wait "$program_pid"
code=$?
set -e
[[ $code == 0 ]] || fail "closing the window ended the program with $code: $(cat "$work/app.err")"
echo "1 passed, 0 failed"

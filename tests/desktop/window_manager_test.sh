#!/usr/bin/env bash
# The program's window under a real window manager (Openbox), as on a
# desktop: the manager frames it (title bar, icon), a file manager's drag
# still finds its text area inside the frame, maximising it lays it out
# anew at the new size, and the close button in the frame ends it.
set -euo pipefail
program=$1 probe=$2
source "$(dirname "$0")/xvfb.sh"
window="class:$(basename "$program")"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
# The program must find the manager running, or its window is not framed;
# and running means done starting: a window mapped while Openbox still
# starts (its _NET_SUPPORTING_WM_CHECK already set) may never be managed.
# Openbox runs its --startup command once it has started.
HOME="$work" start_program openbox openbox --sm-disable --startup "touch $work/openbox.started"
manager_running() { [[ -e "$work/openbox.started" ]]; }
wait_until manager_running || fail "openbox did not start: $(cat "$work/openbox.err")"
start_program app "$program"
read -r x y width height < <("$probe" where "$window") || fail "no window: $(cat "$work/app.err")"
[[ $width == 394 && $height == 281 ]] || fail "framed, the client area is ${width}x$height"
sleep 0.3

# The drag finds the text area through the manager's frame.
mkdir -p "$work/files"
printf 'x%.0s' $(seq 40) >"$work/files/small.txt"
python3 - "$work/files/pic.png" <<'PY'
import struct, sys, zlib
w = h = 40
rows = b"".join(b"\0" + bytes((x * 7 + y * 13) % 256 for x in range(w * 4)) for y in range(h))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
"$probe" drag $((x + width / 2)) $((y + 100)) "$work/files/pic.png" "$work/files/small.txt" >"$work/drag.out" ||
  fail "the drop through the frame was refused: $(cat "$work/drag.out")"
wait_until test -s "$work/files/out-pic.png" || fail "no stego image: $(ls "$work/files")"

# Maximised by the manager: the text area and the status bar follow.
"$probe" maximize "$window"
for _ in $(seq 50); do
  read -r x y width height < <("$probe" where "$window")
  [[ $width -gt 900 ]] && break
  sleep 0.1
done
[[ $width -gt 900 && $height -gt 600 ]] || fail "maximised, the client area is ${width}x$height"
grown() { [[ $("$probe" pixel "$window" $((width - 30)) 20) == "#ffffff" ]]; }
wait_until grown || fail "the text area did not grow"
[[ $("$probe" pixel "$window" $((width / 2)) $((height - 3))) == "#f0f0f0" ]] || fail "no status bar at the new bottom"
[[ $("$probe" ink "$window" 0 $((height - 20)) "$width" 20) -gt 20 ]] || fail "the status bar lost its line"

"$probe" close "$window"
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
set +e
wait "$program_pid"
code=$?
set -e
[[ $code == 0 ]] || fail "closing the window ended the program with $code"
echo "1 passed, 0 failed"

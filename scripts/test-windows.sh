#!/usr/bin/env bash
# The Windows step of the test suite: cross-builds the programs for 32-bit
# Windows (scripts/build-windows.sh) and runs them under wine beside the Linux
# build of ./build, which scripts/test.sh makes first. Skipped, with a line
# saying so, where the mingw-w64 or wine packages cannot be had.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)

missing=()
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-windres wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
# wine alone cannot start 32-bit programs; its i386 half comes with wine32.
if command -v dpkg-query >/dev/null &&
   ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
  missing+=(wine32:i386)
fi
if ((${#missing[@]})); then
  echo "windows: SKIPPED, not installed here: ${missing[*]} (scripts/install-windows-deps.sh installs them as root on Debian 12)"
  exit 0
fi

bash scripts/build-windows.sh
built=$(date +%s)

# A wine prefix of our own, made once; no prompts for wine's Mono and Gecko.
export WINEPREFIX=$PWD/build-windows/wine-prefix
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8

# A virtual X server on a free display number (Xvfb picks it and tells).
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
[[ -s $scratch/display ]] || { cat "$scratch/xvfb.log"; echo "windows: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$scratch/display")

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "windows: creating the wine prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# One wine server, and one set of wine's own services, for all runs rather
# than one per program start.
wineserver -p 2>/dev/null || true  # (one may already be running for this prefix)
wineboot >/dev/null 2>&1

python3 tests/windows/wine_cli_test.py build/cli/stegdrop build-windows/cli/stegdrop.exe \
  build-windows/wine-cli-test
# The tool in a console of its own (wine's): a name that is not ASCII shows
# as it is, and the console's code page is the one it had before
# (tests/cli/console_check_main.cpp). The stego image is the Linux tool's.
mkdir -p "$scratch/console"
python3 - "$scratch/console/photo.png" <<'PY'
import struct, sys, zlib
side, state, rows = 64, 7, b""
for _ in range(side):
    row = bytearray()
    for _ in range(side * 3):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        row.append(state >> 16 & 0xFF)
    rows += b"\0" + bytes(row)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
printf 'shown whole\n' >"$scratch/console/Grüße naïve.txt"
(cd "$scratch/console" && "$root/build/cli/stegdrop" hide photo.png "Grüße naïve.txt" >/dev/null &&
  rm "Grüße naïve.txt")
if (cd "$scratch/console" && wine "$root/build-windows/tests/cli/console_check.exe" report.txt \
      "Result: out-Grüße naïve.txt" "$root/build-windows/cli/stegdrop.exe" reveal out-photo.png); then
  echo "ok   wine console: a name that is not ASCII shows whole, and the code page is put back"
else
  cat "$scratch/console/report.txt" 2>/dev/null || true
  echo "FAIL wine console: the tool's line or the console's code page"
  exit 1
fi
# The texts of the window's row in the fonts wine gives, against their
# controls (tests/app/window_texts_main.cpp). Its output goes through a file:
# wine's own background processes would hold a pipe open.
if wine build-windows/tests/app/window_texts.exe >"$scratch/window-texts.out" 2>&1; then
  echo "ok   wine: every text of the window's row shows whole"
else
  cat "$scratch/window-texts.out"
  echo "FAIL wine: a text of the window's row is cut"
  exit 1
fi
# Files are dragged onto the window with the desktop tests' XDND drag source,
# which the Linux build makes.
probe=()
if [[ -x build/tests/desktop/x11_probe ]]; then
  probe=(build/tests/desktop/x11_probe build/cli/stegdrop)
else
  echo "windows: dropping files on the window under wine is skipped: no XDND drag source" \
    "(build/tests/desktop/x11_probe; scripts/build.sh makes it)"
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
python3 tests/windows/wine_window_test.py build-windows/app/Webbzes_Fjnrwtleqgrlb.exe "$version" \
  build-windows/wine-window-test build-windows/window-wine.png "${probe[@]}"

echo "windows: stegdrop.exe $(stat -c %s build-windows/cli/stegdrop.exe) bytes," \
  "Webbzes_Fjnrwtleqgrlb.exe $(stat -c %s build-windows/app/Webbzes_Fjnrwtleqgrlb.exe) bytes;" \
  "cross-build $((built - started)) s, wine tests $(($(date +%s) - built)) s"

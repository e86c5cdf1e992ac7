#!/usr/bin/env bash
# The Windows step of the test suite: cross-builds the programs for 32-bit
# Windows (scripts/build-windows.sh) and runs them under wine beside the Linux
# build of ./build, which scripts/test.sh makes first. Skipped, with a line
# saying so, where the mingw-w64 or wine packages cannot be had.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

missing=()
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-windres wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "windows: SKIPPED, not installed here: ${missing[*]} (scripts/install-windows-deps.sh installs them as root on Debian 12)"
  exit 0
fi

bash scripts/build-windows.sh

# A wine prefix of our own, made once; no prompts for wine's Mono and Gecko.
export WINEPREFIX=$PWD/build-windows/wine-prefix
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
unset DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "windows: creating the wine prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# One wine server for all runs rather than one per program start.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot >/dev/null 2>&1

python3 tests/windows/wine_cli_test.py build/cli/stegdrop build-windows/cli/stegdrop.exe \
  build-windows/wine-cli-test

echo "windows: programs $(stat -c %s build-windows/cli/stegdrop.exe) bytes (stegdrop.exe)," \
  "step took $(($(date +%s) - started)) s"

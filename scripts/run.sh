#!/usr/bin/env bash
# Installs what is needed, builds, and runs stegdrop: the window when an X
# display is there to show it, otherwise a short demonstration of the main
# job (hiding a file in a PNG image and getting it back) through the
# command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
program=build/app/Webbzes_Fjnrwtleqgrlb
if [[ -x $program && -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting the window on display $DISPLAY: drop a PNG image and a file on its text to hide the file."
  exec "$program"
fi
bash scripts/demo.sh
if [[ -n ${DISPLAY:-} ]]; then reason="display $DISPLAY cannot be opened"; else reason="DISPLAY is not set"; fi
cat <<MSG

No X display here ($reason), so the window was not started.
On a Linux desktop, start it with:   $program
or install it with its menu entry:   cmake --install build   (then "stegdrop" in the desktop's menu)
MSG

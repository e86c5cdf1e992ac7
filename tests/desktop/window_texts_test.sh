#!/usr/bin/env bash
# The texts of the window's row measured against their controls in the
# fonts the X11 backend draws with (tests/app/window_texts_main.cpp).
set -euo pipefail
program=$1
source "$(dirname "$0")/xvfb.sh"
start_xvfb
unset STEGDROP_DISPLAY_BACKEND
"$program" || fail "a text of the window's row is cut"
echo "1 passed, 0 failed"

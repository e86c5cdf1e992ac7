#!/usr/bin/env bash
# How soon the window answers while it hides a 64-megapixel photo-like
# carrier and 1 MiB, on Xvfb, two builds of the program side by side: a
# file manager's drag over the window waits for each XdndStatus, and an area
# that another window covered waits to be painted again (x11_probe answers),
# from the drop until the stego image is there. Rounds alternate the builds.
#
#   bash bench/desktop/busy_window.sh BEFORE_PROGRAM AFTER_PROGRAM [ROUNDS]
#
# Needs ./build (x11_probe, bare_png). Prints, per build and round, the
# answers' count, median and worst in milliseconds, and the drop's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
before=$(realpath "$1") after=$(realpath "$2") rounds=${3:-3}
probe=$root/build/tests/desktop/x11_probe
source "$root/tests/desktop/xvfb.sh"

"$root/build/bench/image/bare_png" photo "$work/photo.png" 8000 8000
head -c 1048576 /dev/urandom >"$work/secret.bin"
start_xvfb
unset STEGDROP_DISPLAY_BACKEND
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  for side in before after; do
    program=$before
    [[ $side == after ]] && program=$after
    folder="$work/$side-$round"
    mkdir "$folder"
    cp "$work/photo.png" "$work/secret.bin" "$folder/"
    start_program "$side" "$program"
    window="class:$(basename "$program")"
    read -r x y width height < <("$probe" where "$window")
    started=$(date +%s.%N)
    "$probe" drag $((x + width / 2)) $((y + 100)) "$folder/photo.png" "$folder/secret.bin" >"$folder/drag.out" &
    drag=$!
    started_pids+=("$drag")
    # The drop is sent right after the first answer: answers start then.
    for _ in $(seq 600); do grep -q "status accept=1" "$folder/drag.out" && break; sleep 0.05; done
    "$probe" answers "$window" $((width / 2)) 100 "$folder/out-photo.png" >"$folder/answers.out"
    until [[ -s "$folder/out-photo.png" ]]; do sleep 0.05; done
    ended=$(date +%s.%N)
    wait "$drag" || true
    "$probe" close "$window"
    wait "$program_pid" || true
    printf '%-6s round %d: %s; drop %.1f s\n' "$side" "$round" "$(paste -sd' ' "$folder/answers.out")" \
      "$(awk -v a="$ended" -v b="$started" 'BEGIN { print a - b }')"
    rm -rf "$folder"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

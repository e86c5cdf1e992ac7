#!/usr/bin/env bash
# Makes the benchmark corpus: real pictures as PNG files, made here from
# Debian's packages and the project's own window, never committed.
#   bash bench/corpus/make_corpus.sh [FOLDER]     (as root on Debian 12)
# FOLDER defaults to build/corpus. It gets:
#   gnome-*.png       GNOME's wallpapers (gnome-backgrounds): photographs and
#                     renderings stored as WebP, decoded by dwebp; vector
#                     graphics stored as SVG, rendered at their own size by
#                     rsvg-convert. Most are 4096 x 4096.
#   screenshot-*.png  our window: the two screenshots in docs/, and one of the
#                     window filling a 1920 x 1080 screen under Xvfb
#   photo.png         the 6000 x 4000 photo-like picture of `bare_png photo`
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/corpus}
bash scripts/install-deps.sh corpus
for tool in build/bench/image/bare_png build/app/Webbzes_Fjnrwtleqgrlb build/tests/desktop/x11_probe; do
  [[ -x $tool ]] || { bash scripts/build.sh >/dev/null; break; }
done
mkdir -p "$out"

for picture in /usr/share/backgrounds/gnome/*.webp; do
  dwebp -quiet "$picture" -o "$out/gnome-$(basename "$picture" .webp).png"
done
for picture in /usr/share/backgrounds/gnome/*.svg; do
  rsvg-convert "$picture" -o "$out/gnome-$(basename "$picture" .svg).png"
done

cp docs/window.png "$out/screenshot-linux.png"
cp docs/window-wine.png "$out/screenshot-wine.png"

# The window on a private X server with a window manager, maximised.
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# until CHECK...: runs the check until it holds, for up to 10 s.
until_true() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  echo "gave up waiting for: $*" >&2
  return 1
}
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do read -r -t 0.1 -u "$fd" display && break; done
[[ -n $display ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$display"
unset STEGDROP_DISPLAY_BACKEND
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
until_true manager_running
build/app/Webbzes_Fjnrwtleqgrlb >"$work/app.log" 2>&1 &
pids+=($!)
probe=build/tests/desktop/x11_probe
window=class:Webbzes_Fjnrwtleqgrlb
"$probe" where "$window" >/dev/null
"$probe" maximize "$window"
# Painting follows when the program next waits: the new size, then the
# white text area at its right edge.
grown() {
  read -r _ _ width _ < <("$probe" where "$window")
  ((width > 1800)) && [[ $("$probe" pixel "$window" $((width - 30)) 20) == "#ffffff" ]]
}
until_true grown
"$probe" shot "$window" "$out/screenshot-large.png"

build/bench/image/bare_png photo "$out/photo.png"
ls -l "$out"

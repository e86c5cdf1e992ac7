#!/usr/bin/env bash
# The program's window keeps answering while it works on a large drop, on a
# real X server: while a large carrier is hidden, a file manager's drag over
# the window gets its XdndStatus answers, an area of the window that another
# window covered is painted again, and the pointer over the window shows the
# busy cursor; the second drop made meanwhile is done after the first, each
# with its file. Closing the window during a hide ends the program at once
# with exit code 0, without its output or a temporary file, the inputs and an
# earlier output as they were.
#
# STEGDROP_SCREENSHOT_BUSY, when set, names a file for a screenshot taken
# during the hide, with the pointer drawn in.
set -euo pipefail
program=$1 probe=$2 tool=$3
source "$(dirname "$0")/xvfb.sh"
window="class:$(basename "$program")"

mkdir -p "$work/files" "$work/second" "$work/closed"
make_carrier "$work/files/big.png" 5000
head -c 1000000 /dev/urandom >"$work/files/secret.bin"
make_carrier "$work/second/small.png" 64
printf 'dropped meanwhile\n' >"$work/second/note.txt"

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
start_program app "$program"
read -r x y width height < <("$probe" where "$window") || fail "no window: $(cat "$work/app.err")"
idle_cursor=$("$probe" pointer "$window" $((width / 2)) 60)

# The large hide; the drag ends as soon as the window has taken the paths.
"$probe" drag $((x + width / 2)) $((y + 100)) "$work/files/big.png" "$work/files/secret.bin" >"$work/big.out" ||
  fail "the large drop was refused: $(cat "$work/big.out")"
# Meanwhile: a second drag over the window is answered, and an area that
# another window covered is painted again, until the hide's file appears;
# then that drag drops its files too. And the pointer shows the busy cursor.
"$probe" answers "$window" $((width / 2)) 100 "$work/files/out-big.png" "$work/second/small.png" \
  "$work/second/note.txt" >"$work/answers.out" &
answers_pid=$!
started_pids+=("$answers_pid")
busy_cursor() { [[ $("$probe" pointer "$window" $((width / 2)) 60) != "$idle_cursor" ]]; }
wait_until busy_cursor || fail "no busy cursor over the window during the hide ($idle_cursor)"
[[ -z ${STEGDROP_SCREENSHOT_BUSY:-} ]] ||
  "$probe" pointer "$window" $((width / 2)) 60 "$STEGDROP_SCREENSHOT_BUSY" >/dev/null
wait "$answers_pid" || fail "the window did not answer: $(cat "$work/answers.out")"
cat "$work/answers.out"
# position n=N median=MS max=MS, and the same for repaint: at least three
# of each while the hide ran, none slower than two seconds (before the window
# worked off its thread, the first answer came after the whole hide).
for kind in position repaint; do
  read -r n worst < <(sed -n "s/^$kind n=\([0-9]*\) .* max=\([0-9.]*\)$/\1 \2/p" "$work/answers.out")
  [[ ${n:-0} -ge 3 ]] || fail "$kind: too few answers while the hide ran: $(cat "$work/answers.out")"
  awk -v worst="$worst" 'BEGIN { exit !(worst < 2000) }' || fail "$kind: an answer took $worst ms"
done
grep -qx "finished accepted=1" "$work/answers.out" || fail "the drop made meanwhile was refused"
wait_until test -s "$work/second/out-small.png" || fail "the drop made meanwhile was not done"
[[ $("$tool" reveal "$work/files/out-big.png") == "Result: out-secret.bin" ]] || fail "the large hide is not whole"
cmp -s "$work/files/secret.bin" "$work/files/out-secret.bin" || fail "the large secret did not come back"
wait_until eval '[[ $("$probe" pointer "$window" $((width / 2)) 60) == "$idle_cursor" ]]' ||
  fail "the busy cursor stayed after the drops"

# Closed during a hide: the program ends at once, leaving the files as they were.
cp "$work/files/big.png" "$work/files/secret.bin" "$work/closed/"
printf 'earlier output' >"$work/closed/out-big.png"
"$probe" drag $((x + width / 2)) $((y + 100)) "$work/closed/big.png" "$work/closed/secret.bin" >/dev/null ||
  fail "the drop before closing was refused"
wait_until busy_cursor || fail "no busy cursor before closing"
"$probe" close "$window"
wait_until eval '! kill -0 "$program_pid" 2>/dev/null' || fail "the program did not end when closed during a hide"
set +e
wait "$program_pid"
code=$?
set -e
[[ $code == 0 ]] || fail "closing during a hide ended the program with $code: $(cat "$work/app.err")"
[[ $(ls -A "$work/closed") == $'big.png\nout-big.png\nsecret.bin' ]] || fail "left behind: $(ls -A "$work/closed")"
[[ $(cat "$work/closed/out-big.png") == "earlier output" ]] || fail "the earlier output changed"
cmp -s "$work/files/big.png" "$work/closed/big.png" || fail "the carrier changed"
echo "1 passed, 0 failed"

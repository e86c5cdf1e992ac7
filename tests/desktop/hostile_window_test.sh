#!/usr/bin/env bash
# The program's window as a hostile or careless user would drive it, each
# case a separate process of the real program on a real X server:
# - copies and links: a copy, a hard link and a symbolic link named Hunter2
#   each hide under the key "Hunter2" (the symbolic link's own name, not the
#   name of the file it points to);
# - a program file in a folder whose name is not UTF-8 (Latin-1 "Dépôt")
#   starts, and files whose names are not UTF-8 are dropped, hidden and
#   revealed byte for byte;
# - a drop whose uri-list entry holds "%00" is refused whole, never split in
#   two paths;
# - a drag source that never answers for its data is asked once, and the
#   window does not wait for it: a drop right after is handled at once;
# - another client destroying the window ends the program as closing it does;
# - a hide killed by SIGINT, SIGTERM or SIGHUP while it writes leaves no
#   temporary file and the target as it was, with unnamed temporary files
#   and, through a preloaded shim, without them.
set -euo pipefail
program=$1 probe=$2 tool=$3 shim=$4
source "$(dirname "$0")/xvfb.sh"
# The deciphered title carries the build's version, which the tool tells.
title="stegdrop - hide a file in a PNG image (Ver $("$tool" --version | cut -d" " -f2))"

# Starts a program and finds its window: run_window NAME PROGRAM [ENV...]
# A background job of a script starts with SIGINT ignored; the program gets
# the signals' default actions back, as when started from a desktop.
run_window() {
  local name=$1 path=$2
  shift 2
  python3 -c 'import os, signal, sys
for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP): signal.signal(s, signal.SIG_DFL)
os.execvp("env", ["env"] + sys.argv[1:])' "$@" "$path" >"$work/$name.out" 2>"$work/$name.err" &
  program_pid=$!
  started_pids+=("$program_pid")
  read -r x y width height < <("$probe" where "$title") || fail "$name: no window: $(cat "$work/$name.err")"
}

close_window() {
  "$probe" close "$title"
  local code=0
  wait "$program_pid" || code=$?
  [[ $code == 0 ]] || fail "$1: closing the window ended the program with $code: $(cat "$work/$1.err")"
}

drop() { "$probe" drag $((x + width / 2)) $((y + 100)) "$@" >/dev/null; }

start_xvfb
unset STEGDROP_DISPLAY_BACKEND
passed=0

# --- The key is the name the program was started under ---------------------
mkdir -p "$work/plain" "$work/copy" "$work/hard" "$work/symbolic"
cp "$program" "$work/plain/Webbzes_Fjnrwtleqgrlb"
cp "$program" "$work/copy/Hunter2"
ln "$work/plain/Webbzes_Fjnrwtleqgrlb" "$work/hard/Hunter2"
ln -s ../plain/Webbzes_Fjnrwtleqgrlb "$work/symbolic/Hunter2"
for kind in copy hard symbolic; do
  folder="$work/key-$kind"
  mkdir "$folder"
  make_carrier "$folder/c.png" 64
  printf 'enciphered, says the %s\n' "$kind" >"$folder/s.txt"
  run_window "$kind" "$work/$kind/Hunter2"
  drop "$folder/c.png" "$folder/s.txt" || fail "$kind: the drop was refused"
  # The drop is worked on after the drag has ended: closing stops it.
  wait_until test -f "$folder/out-c.png" || fail "$kind: no stego image"
  close_window "$kind"
  mv "$folder/s.txt" "$folder/s.orig"
  [[ $("$tool" reveal "$folder/out-c.png") == "Did you forget your key?" ]] ||
    fail "$kind: hidden under the default key, not under Hunter2"
  [[ $("$tool" reveal "$folder/out-c.png" --key Hunter2) == "Result: out-s.txt" ]] ||
    fail "$kind: the key Hunter2 does not reveal it"
  cmp -s "$folder/s.orig" "$folder/out-s.txt" || fail "$kind: the revealed file differs"
done
passed=$((passed + 1))

# --- Names that are not UTF-8 -----------------------------------------------
latin1=$(printf 'D\xe9p\xf4t')
mkdir -p "$work/$latin1/in $latin1"
cp "$program" "$work/$latin1/Webbzes_Fjnrwtleqgrlb"
make_carrier "$work/$latin1/in $latin1/photo.png" 64
secret_name=$(printf 's\xe9cret \xff.txt')
printf 'bytes of a Latin-1 name\n' >"$work/$latin1/in $latin1/$secret_name"
run_window latin1 "$work/$latin1/Webbzes_Fjnrwtleqgrlb"
drop "$work/$latin1/in $latin1/photo.png" "$work/$latin1/in $latin1/$secret_name" || fail "latin1: hide refused"
mkdir "$work/$latin1/back"
wait_until test -f "$work/$latin1/in $latin1/out-photo.png" || fail "latin1: no stego image"
mv "$work/$latin1/in $latin1/out-photo.png" "$work/$latin1/back/"
drop "$work/$latin1/back/out-photo.png" || fail "latin1: reveal refused"
wait_until cmp -s "$work/$latin1/in $latin1/$secret_name" "$work/$latin1/back/out-$secret_name" ||
  fail "latin1: the revealed file is not out- + the name's own bytes: $(ls "$work/$latin1/back" | od -c | head -3)"
passed=$((passed + 1))

# --- A uri-list entry holding %00 ---------------------------------------------
mkdir "$work/nul"
make_carrier "$work/nul/photo.png" 64
printf 'secret\n' >"$work/nul/s.txt"
drag_uris() { "$probe" drag-uris $((x + width / 2)) $((y + 100)) "$@" >/dev/null || true; }
# Split at the NUL these would be a secret and a carrier: a hide.
drag_uris "file://$work/nul/s.txt%00$work/nul/photo.png"
drag_uris "file://$work/nul/photo.png%00"
[[ $(ls "$work/nul") == $'photo.png\ns.txt' ]] || fail "%00: files were written: $(ls "$work/nul")"
kill -0 "$program_pid" || fail "%00: the program ended: $(cat "$work/latin1.err")"
passed=$((passed + 1))

# --- A drag source that never answers ----------------------------------------
# Four positions of a source that never sends its data: the window asks once,
# and does not wait for it (waiting 2 s a position, it used to take 8 s before
# it would answer anyone). A drop from a source that answers comes right after.
asked=$("$probe" drag-mute $((x + width / 2)) $((y + 100)) 4)
[[ $asked == "requests=1" ]] || fail "mute source: the data was asked for this way: $asked"
mkdir "$work/mute"
make_carrier "$work/mute/photo.png" 64
printf 'after a mute source\n' >"$work/mute/s.txt"
started=$(date +%s%N)
drop "$work/mute/photo.png" "$work/mute/s.txt" || fail "mute source: the next drop was refused"
took=$((($(date +%s%N) - started) / 1000000))
((took < 4000)) || fail "mute source: the next drop took $took ms to be answered"
# The drop is worked on after the drag has ended.
wait_until test -f "$work/mute/out-photo.png" || fail "mute source: the next drop wrote nothing"
passed=$((passed + 1))

# --- Another client destroys the window -----------------------------------------
"$probe" destroy "$title"
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$program_pid" 2>/dev/null || fail "destroyed from outside, the program kept running"
code=0
wait "$program_pid" || code=$?
[[ $code == 0 ]] || fail "destroyed from outside, the program ended with $code: $(cat "$work/latin1.err")"
passed=$((passed + 1))

# --- A hide killed while it writes --------------------------------------------
# The size of the output file the program holds open in FOLDER, or nothing.
open_output_size() {
  local fd target
  for fd in /proc/"$program_pid"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    case $target in
    "$1"/.stegdrop-* | "$1"/\#*) stat -L -c %s "$fd" 2>/dev/null && return 0 ;;
    esac
  done
  return 1
}
make_carrier "$work/big.png" 1600
head -c 200000 /dev/urandom >"$work/big-secret.bin"
run=0
for withheld in no yes; do
  for signal in INT TERM HUP; do
    folder="$work/kill-$run"
    run=$((run + 1))
    mkdir "$folder"
    cp "$work/big.png" "$folder/big.png"
    cp "$work/big-secret.bin" "$folder/secret.bin"
    printf 'earlier output' >"$folder/out-big.png"
    environment=()
    [[ $withheld == yes ]] && environment=(LD_PRELOAD="$shim")
    run_window "kill-$run" "$program" "${environment[@]}"
    "$probe" drag $((x + width / 2)) $((y + 100)) "$folder/big.png" "$folder/secret.bin" >/dev/null 2>&1 &
    drag_pid=$!
    started_pids+=("$drag_pid")
    for _ in $(seq 300); do
      size=$(open_output_size "$folder" || true)
      [[ -n $size && $size -ge 1048576 ]] && break
      kill -0 "$program_pid" 2>/dev/null || break
      sleep 0.02
    done
    [[ -n $size && $size -ge 1048576 ]] || fail "SIG$signal (shim: $withheld): the hide was not caught writing"
    kill -"$signal" "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    kill "$drag_pid" 2>/dev/null || true
    wait "$drag_pid" 2>/dev/null || true
    [[ $(ls -A "$folder") == $'big.png\nout-big.png\nsecret.bin' ]] ||
      fail "SIG$signal (shim: $withheld): left behind: $(ls -A "$folder")"
    [[ $(cat "$folder/out-big.png") == "earlier output" ]] || fail "SIG$signal (shim: $withheld): the target changed"
  done
done
passed=$((passed + 1))
echo "$passed passed, 0 failed"

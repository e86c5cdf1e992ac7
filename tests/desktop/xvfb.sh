# Sourced by the desktop tests: a private X server (Xvfb) on a free display
# number, clean-up of every process the test started when it ends, and
# carriers of noise.

started_pids=()
work=$(mktemp -d)

cleanup() {
  local pid
  for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP
# CTest starts each test under `timeout`, whose TERM comes well before
# CTest's own limit would kill the test from outside: the clean-up still runs.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb at 1024 x 768 and exports DISPLAY. Xvfb picks a free display
# number itself and writes it to the descriptor given by -displayfd: here a
# file, polled until the number is there or Xvfb has ended. Two servers
# started at the same moment (tests run in parallel) may pick the same
# number, and the later one ends at once: then it is started again.
start_xvfb() {
  local number xvfb
  for _ in 1 2 3 4 5; do
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    started_pids+=("$xvfb")
    number=""
    for _ in $(seq 200); do
      # read succeeds only on a whole line: the number and its line break.
      read -r number <"$work/display" && [[ -n "$number" ]] && break
      number=""
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.05
    done
    if [[ -n "$number" ]] && kill -0 "$xvfb" 2>/dev/null; then
      export DISPLAY=":$number"
      return
    fi
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# Runs a check until it holds, for up to 5 s: painting follows input only when
# the program next waits, which a loaded machine may delay.
wait_until() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Starts a program in the background with its output in $work/NAME.out and .err.
start_program() {
  local name=$1; shift
  "$@" >"$work/$name.out" 2>"$work/$name.err" &
  started_pids+=($!)
  program_pid=$!
}

# A carrier of noise, SIDE x SIDE RGB pixels: make_carrier PATH SIDE
make_carrier() {
  python3 - "$1" "$2" <<'PY'
import os, struct, sys, zlib
path, side = sys.argv[1], int(sys.argv[2])
rows = b"".join(b"\0" + os.urandom(side * 3) for _ in range(side))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b"")
open(path, "wb").write(png)
PY
}

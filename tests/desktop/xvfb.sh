# Sourced by the desktop tests: a private X server (Xvfb) on a free display
# number, and clean-up of every process the test started when it ends.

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
# file, read once Xvfb has written it.
start_xvfb() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  started_pids+=($!)
  local number=""
  for _ in $(seq 100); do
    # The number is there once its line is whole.
    if [[ $(wc -l <"$work/display") -ge 1 ]]; then number=$(head -n1 "$work/display"); break; fi
    sleep 0.1
  done
  [[ -n "$number" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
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

#!/usr/bin/env bash
# Runs every libFuzzer target of the sanitizer build for a bounded time.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# The seed corpora are written afresh by the project's seed maker; what the
# fuzzer learns is kept in build-sanitize/fuzz/corpus/<target> between runs,
# and a crashing input is saved in build-sanitize/fuzz/artifacts/. Exits
# non-zero on the first target that finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(png_load_fuzz payload_fuzz decrypt_hex_fuzz dispatch_fuzz reveal_fuzz drop_files_fuzz)
fi

fuzz=build-sanitize/fuzz
rm -rf "$fuzz/seeds"
"$fuzz/fuzz_seed_maker" "$fuzz/seeds"
mkdir -p "$fuzz/artifacts"

for target in "${targets[@]}"; do
  corpus="$fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzzing $target for ${seconds}s"
  # One process, no forking: the machine's cores are shared. Memory is capped
  # below the image size limit's worst case plus the sanitizers' overhead.
  if ! "$fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$fuzz/artifacts/$target-" \
      "$corpus" "$fuzz/seeds/$target" >"$fuzz/$target.log" 2>&1; then
    tail -n 60 "$fuzz/$target.log"
    echo "$target: FAILED (log: $fuzz/$target.log)"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$fuzz/$target.log" | tr '\n' ' '
  echo
done
echo "fuzzing: ${#targets[@]} targets, no findings"

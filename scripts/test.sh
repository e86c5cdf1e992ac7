#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: the normal
# build, the sanitizer build, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding fails its test), then each fuzz target for a bounded time.
bash scripts/build-sanitized.sh
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
bash scripts/fuzz.sh 20

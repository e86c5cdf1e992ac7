#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: the normal
# build, the sanitizer build, a short run of every fuzz target, the Windows
# build under wine, and the packages users install.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The Windows cross-build and its wine test need more packages; where they
# cannot be had, scripts/test-windows.sh says so and skips that step.
bash scripts/install-windows-deps.sh || echo "windows: the packages could not be installed"
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding fails its test), then each fuzz target for a bounded time.
bash scripts/build-sanitized.sh
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
bash scripts/fuzz.sh 20
bash scripts/test-windows.sh
bash scripts/test-packages.sh

#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The Windows cross-build and its wine test need more packages; where they
# cannot be had, scripts/test-windows.sh says so and skips that step.
bash scripts/install-windows-deps.sh || echo "windows: the packages could not be installed"
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/test-windows.sh

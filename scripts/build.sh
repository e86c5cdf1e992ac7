#!/usr/bin/env bash
# Configures and builds stegdrop (tests and benchmarks included) in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# Rebuilds (and several checkouts on one machine) reuse objects when ccache is there.
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build build -j "$(nproc)"

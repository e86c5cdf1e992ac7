#!/usr/bin/env bash
# Configures and builds the sanitizer build in ./build-sanitize: clang, every
# library and test under AddressSanitizer and UndefinedBehaviorSanitizer with
# no recovery, plus the libFuzzer targets. Benchmarks are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
# -O1 with line tables: readable reports, a quicker build than -O2 -g, and
# no NDEBUG, so assertions stay on.
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DSTEGDROP_SANITIZE=ON -DSTEGDROP_BUILD_FUZZ=ON -DSTEGDROP_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-sanitize -j "$(nproc)"

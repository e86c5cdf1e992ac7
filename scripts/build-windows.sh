#!/usr/bin/env bash
# Cross-builds stegdrop for 32-bit Windows in ./build-windows:
#   build-windows/cli/stegdrop.exe                  the command-line tool
#   build-windows/app/Webbzes_Fjnrwtleqgrlb.exe   the window program
#   build-windows/tests/app/window_texts.exe        test programs run under wine
#   build-windows/tests/cli/console_check.exe
# Needs what scripts/install-windows-deps.sh installs. libpng is built for
# the target from Debian's own libpng1.6 source package, fetched once with
# apt-get source into build-windows/deps; zlib is Debian's libz-mingw-w64-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
jobs=$(nproc)

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi

# The icon is drawn by a tool that runs on this machine: build it natively.
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
fi
cmake --build build --target stegdrop_make_icon -j "$jobs"
make_icon=$root/build/resources/stegdrop_make_icon

# libpng for the target, from Debian's source package (with Debian's patches).
# A mirror may lack some files of the newest version (the security archive's
# .dsc, say): then the other versions the source lists offer are tried,
# newest first.
fetch_libpng_source() {
  apt-get source --download-only libpng1.6 && return 0
  local version
  for version in $(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -rV); do
    rm -f libpng1.6_*.dsc libpng1.6_*.debian.tar.*
    apt-get source --download-only "libpng1.6=$version" && return 0
  done
  return 1
}
if [[ ! -f $prefix/lib/libpng16.a && ! -f $prefix/lib/libpng.a ]]; then
  rm -rf "$deps/src" "$deps/libpng-build"
  mkdir -p "$deps/src"
  (cd "$deps/src" && fetch_libpng_source &&
     dpkg-source --no-check -x libpng1.6_*.dsc libpng)
  cmake -S "$deps/src/libpng" -B "$deps/libpng-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON "${launcher[@]}"
  cmake --build "$deps/libpng-build" -j "$jobs"
  cmake --install "$deps/libpng-build"
fi

cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSTEGDROP_WINDOWS_DEPS="$prefix" \
  -DSTEGDROP_MAKE_ICON="$make_icon" \
  -DSTEGDROP_BUILD_TESTS=ON -DSTEGDROP_BUILD_BENCH=OFF "${launcher[@]}"
# With the test programs that run under wine (tests/CMakeLists.txt).
targets=(stegdrop Webbzes_Fjnrwtleqgrlb window_texts console_check)
cmake --build "$out" --target "${targets[@]}" -j "$jobs"

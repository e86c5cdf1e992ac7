#!/usr/bin/env bash
# Installs every Debian package stegdrop needs to build, test and benchmark.
# Run as root on Debian 12; `install-deps.sh peers` adds the benchmark's
# peers, `install-deps.sh corpus` the pictures of the benchmark corpus and
# the tools that decode them. Packages already present are left alone, so a
# machine that has them all never touches the network.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
  xvfb x11-utils openbox
  # The desktop tests' probe reads the pointer's cursor (XFixes).
  libxfixes-dev
  # The sanitizer build and the fuzz targets: clang with compiler-rt
  # (AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer).
  clang libclang-rt-dev
  # The Debian package (scripts/package.sh: CPack runs dpkg-shlibdeps) and
  # its tests: lintian, the desktop entry's validator, man and groff.
  dpkg-dev lintian desktop-file-utils man-db groff-base
)
# The peers the benchmark in bench/peers/ measures stegdrop against; only
# that benchmark asks for them (install-deps.sh peers).
if [[ ${1:-} == peers ]]; then packages+=(stegosuite stepic time); fi
# The benchmark corpus (bench/corpus/): GNOME's wallpapers, WebP and SVG,
# decoded to PNG by dwebp and rsvg-convert.
if [[ ${1:-} == corpus ]]; then packages+=(gnome-backgrounds webp librsvg2-bin); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done

# Other installs may hold the package lock for a while: wait for it.
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

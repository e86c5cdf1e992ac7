#!/usr/bin/env bash
# Installs every Debian package stegdrop needs to build, test and benchmark.
# Run as root on Debian 12. Packages already present are left alone, so a
# machine that has them all never touches the network.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
  xvfb x11-utils openbox
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

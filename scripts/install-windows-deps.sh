#!/usr/bin/env bash
# Installs what the Windows cross-build and its wine test need, all from
# Debian: the i686 mingw-w64 compiler, zlib built for it, wine with its
# 32-bit half (which needs the i386 architecture) and Xvfb; and for the
# Windows packages, zip and NSIS (makensis). It also enables
# the source lists so that scripts/build-windows.sh can fetch Debian's
# libpng source package. Exits non-zero when the packages cannot be had;
# scripts/test.sh then skips the Windows step and says so.
set -euo pipefail

packages=(
  g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
  dpkg-dev xvfb
  wine wine32:i386
  zip nsis
)

changed=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  changed=1
fi
# Debian 12 keeps its lists in deb822 form; add deb-src beside deb.
for list in /etc/apt/sources.list.d/debian.sources; do
  if [[ -f $list ]] && grep -q '^Types: deb$' "$list"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$list"
    changed=1
  fi
done
if [[ -f /etc/apt/sources.list ]] && grep -q '^deb http' /etc/apt/sources.list &&
   ! grep -q '^deb-src http' /etc/apt/sources.list; then
  sed -n 's/^deb \(http.*\)/deb-src \1/p' /etc/apt/sources.list >> /etc/apt/sources.list
  changed=1
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done

export DEBIAN_FRONTEND=noninteractive
if ((changed)) || ((${#missing[@]})); then
  apt-get -o DPkg::Lock::Timeout=600 update
fi
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

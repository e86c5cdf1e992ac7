#!/usr/bin/env bash
# Builds what users install into dist/ (Debian 12, as root):
#   dist/stegdrop_VERSION_amd64.deb     the Debian package (CPack, from ./build)
#   dist/stegdrop-VERSION-win32.zip     both Windows programs, a README, the licence
#   dist/stegdrop-VERSION-setup.exe     the Windows installer (NSIS)
# It installs what it needs and builds first (scripts/build.sh and
# scripts/build-windows.sh, which do nothing when the builds are up to date).
# Where the Windows packages cannot be had, it says so and makes the .deb
# alone. docs/packaging.md tells more.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
rm -rf dist
mkdir dist

(cd build && cpack -G DEB >/dev/null)
cp build/packages/stegdrop_*.deb dist/

if bash scripts/install-windows-deps.sh >/dev/null && command -v makensis >/dev/null; then
  bash scripts/build-windows.sh >/dev/null
  cmake --build build-windows --target stegdrop_windows_packages >/dev/null
  cp build-windows/packaging/stegdrop-*-win32.zip build-windows/packaging/stegdrop-*-setup.exe dist/
else
  echo "package: the Windows packages are SKIPPED: mingw-w64, wine or nsis cannot be installed here"
fi
ls -l dist

#!/usr/bin/env bash
# The packaging step of the test suite: makes the packages into dist/
# (scripts/package.sh) and tests them as users get them: the Debian package
# unpacked into a scratch root (tests/packaging/deb_test.sh) and, where the
# Windows packages could be made, the zip and the installer under wine in a
# fresh prefix (tests/packaging/windows_packages_test.py). Where a package
# cannot be had, the check that needs it says so and is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
bash scripts/package.sh
made=$(date +%s)

status=0
debs=(dist/stegdrop_*_amd64.deb)
bash tests/packaging/deb_test.sh "${debs[0]}" build/tests/desktop/x11_probe || status=1
setups=(dist/stegdrop-*-setup.exe)
zips=(dist/stegdrop-*-win32.zip)
if [[ -f ${setups[0]} && -f ${zips[0]} ]]; then
  python3 tests/packaging/windows_packages_test.py "${setups[0]}" "${zips[0]}" build/cli/stegdrop \
    build-windows/packages-test || status=1
else
  echo "packages: the Windows packages' test is SKIPPED: they could not be made here (see above)"
fi
echo "packages: made in $((made - started)) s, tested in $(($(date +%s) - made)) s"
exit "$status"

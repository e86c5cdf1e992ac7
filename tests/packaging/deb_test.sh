#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no error in it; its
# dependencies resolve; unpacked into a scratch root (no chroot, nothing
# installed on this machine), its command-line tool runs from there (version,
# a hide and a reveal), its desktop entry validates, its manual page renders
# without a warning and names every command and option the tool has, and its
# window program, started with an image and a file under Xvfb, writes the
# stego image.
#
# usage: deb_test.sh DEB X11_PROBE
set -euo pipefail
deb=$(realpath "$1") probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../desktop/xvfb.sh"
passed=0 failed=0
check() {
  local name=$1; shift
  if "$@" >"$work/check.out" 2>&1; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    sed 's/^/  /' "$work/check.out" | head -40
    failed=$((failed + 1))
  fi
}
skip() { echo "skip $1: $2"; }

version=$(dpkg-deb -f "$deb" Version)
root=$work/root
dpkg-deb -x "$deb" "$root"

# lintian: errors fail; the other tags are listed here and explained in
# docs/packaging.md.
lintian_clean() {
  lintian --fail-on error --display-info "$deb" >"$work/lintian.out" 2>&1 || return 1
  ! grep -q '^E:' "$work/lintian.out"
}
if command -v lintian >/dev/null; then
  check "lintian finds no error" lintian_clean
  grep -v "running with root privileges" "$work/lintian.out" | sed "s/^/  lintian: /" || true
else
  skip lintian "not installed (scripts/install-deps.sh installs it)"
fi

# Depends come from the shared libraries the programs link, and apt can
# satisfy them (a dry run: nothing is installed).
depends_resolve() {
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for library in libc6 libpng16-16 libx11-6 libxft2 zlib1g; do
    [[ $depends == *"$library"* ]] || { echo "no $library"; return 1; }
  done
  apt-get install --simulate --no-install-recommends -o Debug::NoLocking=1 "$deb" | grep -q '^Inst stegdrop '
}
check "its Depends are the linked libraries' packages, and apt resolves them" depends_resolve

# The tool from the scratch root.
tool=$root/usr/bin/stegdrop
files=$work/files
mkdir -p "$files"
python3 "$here/../support/noise_png.py" "$files/photo.png" 64 5
printf 'Two by two, hands of blue.\n' >"$files/notes.txt"
check "stegdrop --version says the package's version" test "$("$tool" --version)" == "stegdrop $version"
hide_and_reveal() {
  "$tool" hide "$files/photo.png" "$files/notes.txt" --key Hunter2
  mkdir -p "$work/revealed"
  mv "$files/out-photo.png" "$work/revealed/"
  "$tool" reveal "$work/revealed/out-photo.png" --key Hunter2
  cmp "$files/notes.txt" "$work/revealed/out-notes.txt"
}
check "the tool hides a file and reveals it" hide_and_reveal

entry=$root/usr/share/applications/stegdrop.desktop
entry_valid() {
  desktop-file-validate "$entry"
  grep -qx 'Exec=Webbzes_Fjnrwtleqgrlb %F' "$entry"
  grep -qx 'MimeType=image/png;' "$entry"
  [[ -x $root/usr/bin/Webbzes_Fjnrwtleqgrlb && -s $root/usr/share/icons/hicolor/48x48/apps/stegdrop.png ]]
}
if command -v desktop-file-validate >/dev/null; then
  check "the desktop entry validates, opens PNG images with %F, and its program and icon are there" entry_valid
else
  skip desktop-file-validate "not installed (scripts/install-deps.sh installs it)"
fi

page=$root/usr/share/man/man1/stegdrop.1.gz
page_renders() {
  local errors
  errors=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/page.txt")
  [[ -z $errors ]] || { echo "$errors"; return 1; }
  errors=$(zcat "$page" | LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z 2>&1)
  [[ -z $errors ]] || { echo "$errors"; return 1; }
  grep -q "stegdrop $version" "$work/page.txt"
  # The window program's name finds the same page.
  [[ $(readlink -f "$root/usr/share/man/man1/Webbzes_Fjnrwtleqgrlb.1.gz") == "$(readlink -f "$page")" ]]
}
# Every command and option of `stegdrop --help` is in the page.
page_complete() {
  local word missing=()
  zcat "$page" | sed 's/\\-/-/g' >"$work/page.src"
  for word in $("$tool" --help | sed -n 's/^  \([a-z][a-z]*\) [A-Z].*/\1/p; s/^  \(--[a-z]*\).*/\1/p'); do
    grep -qw -- "$word" "$work/page.src" || missing+=("$word")
  done
  echo "in --help, not in the page: ${missing[*]}"
  ((${#missing[@]} == 0))
}
if command -v man >/dev/null && command -v groff >/dev/null; then
  check "the manual page renders without a warning and gives the version" page_renders
else
  skip "the manual page" "man or groff is not installed (scripts/install-deps.sh installs them)"
fi
check "the manual page names every command and option of --help" page_complete

# "Open with": the packaged window program started with an image and a file.
if command -v Xvfb >/dev/null; then
  check "the packaged window program started with two paths writes the stego image" \
    bash "$here/../desktop/open_with_test.sh" "$root/usr/bin/Webbzes_Fjnrwtleqgrlb" "$probe"
else
  skip "the packaged window program" "Xvfb is not installed"
fi

echo "deb: $passed passed, $failed failed"
((failed == 0))

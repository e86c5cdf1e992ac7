#!/usr/bin/env bash
# A short session with the command-line companion: hide a file in a PNG image,
# check it, reveal it under the right key and under none, and compare.
set -euo pipefail
cd "$(dirname "$0")/.."
stegdrop="$PWD/build/cli/stegdrop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A carrier: a 256 x 256 RGB picture of noise, written as a minimal PNG.
python3 - "$work/photo.png" <<'PY'
import random, struct, sys, zlib
w = h = 256
random.seed(1)
rows = b"".join(b"\0" + bytes(random.getrandbits(8) for _ in range(w * 3)) for _ in range(h))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
printf 'Meet me at the old mill at noon.\n' > "$work/notes.txt"

cd "$work"
run() { echo "\$ stegdrop $*"; "$stegdrop" "$@" || echo "(exit $?)"; }
run capacity photo.png --name notes.txt
run hide photo.png notes.txt --key Hunter2
run check out-photo.png
mkdir reveal && cp out-photo.png reveal/ && cd reveal
run reveal out-photo.png
run reveal out-photo.png --key Hunter2
echo "\$ cat out-notes.txt"
cat out-notes.txt
cd ..
run drop notes.txt photo.png
run drop out-photo.png

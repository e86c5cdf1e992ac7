#!/usr/bin/env python3
"""Writes a PNG picture of noise for the shell tests: room for about one
hidden byte per pixel, and never a payload by chance.

usage: noise_png.py OUT.png SIZE SEED   (a SIZE x SIZE RGB picture)
"""

import random
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    out, size, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    random.seed(seed)
    rows = b"".join(b"\0" + bytes(random.getrandbits(8) for _ in range(size * 3)) for _ in range(size))
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()

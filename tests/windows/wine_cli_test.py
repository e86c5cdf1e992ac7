#!/usr/bin/env python3
"""Runs the engine's end-to-end cases through the Windows build of the
command-line tool under wine and through the Linux build, each in its own
copy of the same folder, and requires the same exit codes, the same standard
output and error texts and the same files, byte for byte, after every case.

usage: wine_cli_test.py LINUX_STEGDROP WINDOWS_STEGDROP_EXE WORK_DIR

WINEPREFIX and the rest of wine's environment come from the caller.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# --- fixtures ---------------------------------------------------------------


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, colour_type, depth, sample, palette=None, trns=None, interlaced=False):
    """A PNG whose sample(x, y) gives the tuple of channel values of a pixel."""
    def row_bytes(xs, y):
        if depth < 8:
            bits = "".join(format(sample(x, y)[0], "0%db" % depth) for x in xs)
            bits += "0" * (-len(bits) % 8)
            return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        fmt = ">" + ("B" if depth == 8 else "H") * 1
        return b"".join(struct.pack(fmt, v) for x in xs for v in sample(x, y))

    raw = b""
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            raw += b"\0" + row_bytes(xs, y)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, int(interlaced)))
    if palette:
        data += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    return data + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def noise(seed):
    state = [seed]

    def next_byte():
        state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return (state[0] >> 16) & 0xFF
    return next_byte


def stego_png(payload, side=48):
    """An RGBA image carrying payload (and the zero byte after it) as the
    engine embeds it: bits 1-0 in R, 3-2 in G, 5-4 in B, 7-6 in A."""
    stream = payload + b"\0"
    rnd = noise(7)
    pixels = {}
    for i in range(side * side):
        base = [rnd() & 0xFC, rnd() & 0xFC, rnd() & 0xFC, 0xFC]
        if i < len(stream):
            b = stream[i]
            base = [base[0] | (b & 3), base[1] | (b >> 2 & 3), base[2] | (b >> 4 & 3), base[3] | (b >> 6 & 3)]
        pixels[i] = tuple(base)
    return png(side, side, 6, 8, lambda x, y: pixels[y * side + x])


def plain_payload(name, content):
    return b"start_stega" + name.encode() + b"zezodad_separ" + content + b"\x07\x05\x04\x03\x02\x01\x00"


def make_fixtures(folder):
    os.makedirs(os.path.join(folder, "写真 été"))
    # A folder where a revealed file would go: the write fails, nothing is left behind.
    os.makedirs(os.path.join(folder, "out-jammed.txt"))
    rnd = noise(1)
    rgb = {(x, y): (rnd(), rnd(), rnd()) for x in range(96) for y in range(96)}
    files = {
        "photo.png": png(96, 96, 2, 8, lambda x, y: rgb[x, y]),
        "rgba16.png": png(40, 30, 6, 16, lambda x, y: (x * 1500, y * 2000, 40000, 65535 - x * y * 40)),
        "grey-alpha-adam7.png": png(37, 29, 4, 8, lambda x, y: ((x * 7) & 255, 255 - y * 3), interlaced=True),
        "palette-trns.png": png(90, 90, 3, 4, lambda x, y: (rgb[x, y][0] % 12,),
                                palette=[(i * 20, 255 - i * 20, i * 9) for i in range(12)],
                                trns=bytes([0, 128, 255])),
        "grey1.png": png(96, 96, 0, 1, lambda x, y: (rgb[x, y][1] & 1,)),
        "tiny.png": png(8, 8, 2, 8, lambda x, y: (x, y, 0)),
        "broken.png": png(96, 96, 2, 8, lambda x, y: rgb[x, y])[:400],
        "not-a-png.png": bytes(range(256)) * 8,
        "notes.txt": b"Meet me at the old mill at noon.\r\nBring the map.\n",
        "empty.txt": b"",
        "big.bin": bytes(rnd() for _ in range(6000)),
        "写真 été/photo 🎨.png": png(64, 64, 2, 8, lambda x, y: rgb[x, y]),
        "秘密 naïve.txt": "bonjour 世界".encode(),
        "unsafe-dotdot.png": stego_png(plain_payload("../evil.txt", b"x")),
        "unsafe-backslash.png": stego_png(plain_payload("a\\..\\evil.txt", b"x")),
        "unsafe-drive.png": stego_png(plain_payload("C:evil.txt", b"x")),
        "unsafe-drive-root.png": stego_png(plain_payload("z:\\evil.txt", b"x")),
        "odd-name.png": stego_png(plain_payload("..hidden...txt", b"odd")),
        "no-name.png": stego_png(plain_payload("", b"data")),
        "jammed.png": stego_png(plain_payload("jammed.txt", b"cannot land")),
        # x/out-b.png holding b.png: revealing it would replace the image itself.
        "self/out-b.png": stego_png(plain_payload("b.png", b"would overwrite")),
        "n" * 252: b"a name that out- makes too long",
    }
    os.makedirs(os.path.join(folder, "self"))
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


# Stored names that Linux writes as they are and Windows cannot hold: the
# Windows build writes each character it cannot hold as "_" (a ":" never
# names an alternate data stream) and says the name it wrote.
# (stored name, the name Windows writes)
WINDOWS_NAMES = [
    ("notes.txt:hidden", "out-notes.txt_hidden"),
    ('a?b*c<d>e|f"g.txt', "out-a_b_c_d_e_f_g.txt"),
    ("trailing dot.", "out-trailing dot_"),
    ("trailing blank ", "out-trailing blank_"),
    ("CON", "out-CON"),
]


def check_windows_names(linux_tool, windows_tool, work):
    """Reveals each stego image on both systems; returns the failures."""
    problems = []
    for system, command in (("linux", [linux_tool]), ("windows", ["wine", windows_tool])):
        folder = os.path.join(work, "names-" + system)
        os.makedirs(folder)
        for index, (stored, windows_name) in enumerate(WINDOWS_NAMES):
            image = "names%d.png" % index
            with open(os.path.join(folder, image), "wb") as f:
                f.write(stego_png(plain_payload(stored, b"content %d" % index)))
            written = "out-" + stored if system == "linux" else windows_name
            code, out, err = run(command + ["reveal", image], folder)
            expected = ("Result: %s\n" % written).encode()
            content = None
            if os.path.isfile(os.path.join(folder, written)):
                with open(os.path.join(folder, written), "rb") as f:
                    content = f.read()
            if code != 0 or out != expected or content != b"content %d" % index:
                problems.append("  %s, stored name %r: exit %d, printed %r, file %r holds %r"
                                % (system, stored, code, out + err, written, content))
    return problems


# --- cases ------------------------------------------------------------------

# (arguments, what the Linux run's standard output must start with[, what
# Windows writes to standard error where it rightly differs]). Cases run in
# order in one folder, so later ones see what earlier ones wrote.
CASES = [
    (["hide", "photo.png", "notes.txt"], "Result: out-photo.png"),
    (["check", "out-photo.png"], "payload"),
    (["check", "photo.png"], "no payload"),
    (["reveal", "out-photo.png"], "Result: out-notes.txt"),
    (["reveal", "out-photo.png", "--key", "Other"], "Result: out-notes.txt"),
    (["hide", "--key", "Secret", "photo.png", "notes.txt"], "Result: out-photo.png"),
    (["reveal", "out-photo.png"], "Did you forget your key?\n"),
    (["reveal", "out-photo.png", "--key", "Other"], "Did you forget your key??"),
    (["reveal", "out-photo.png", "--key", "Secret"], "Result: out-notes.txt"),
    (["hide", "rgba16.png", "notes.txt"], "Result: out-rgba16.png"),
    (["reveal", "out-rgba16.png"], "Result: out-notes.txt"),
    (["hide", "grey-alpha-adam7.png", "notes.txt", "--key", "K"], "Result: out-grey-alpha-adam7.png"),
    (["reveal", "out-grey-alpha-adam7.png", "--key", "K"], "Result: out-notes.txt"),
    (["hide", "palette-trns.png", "notes.txt"], "Result: out-palette-trns.png"),
    (["hide", "grey1.png", "notes.txt"], "Result: out-grey1.png"),
    (["reveal", "out-grey1.png"], "Result: out-notes.txt"),
    (["hide", "写真 été/photo 🎨.png", "秘密 naïve.txt"], "Result: out-photo 🎨.png"),
    (["reveal", "写真 été/out-photo 🎨.png"], "Result: out-秘密 naïve.txt"),
    (["hide", "photo.png", "empty.txt"], "Empty file: empty.txt"),
    (["hide", "photo.png", "missing.txt"], ""),
    (["hide", "photo.png", "写真 été"], ""),
    # A device name on Windows: refused before a byte is read (elsewhere it is
    # just a missing file, so the texts differ here).
    (["hide", "photo.png", "NUL"], "", {"stderr": b"stegdrop: NUL: is not a regular file\n"}),
    (["hide", "tiny.png", "big.bin"], "Image file at least"),
    (["hide", "not-a-png.png", "notes.txt"], "file path can only be in English - "),
    (["hide", "broken.png", "notes.txt"], "file path can only be in English - "),
    (["hide", "gone.png", "notes.txt"], ""),
    (["hide", "ph*.png", "notes.txt"], ""),
    (["drop", "gone.png", "notes.txt"], ""),
    (["drop", "gone.png"], ""),
    (["drop", "写真 été", "notes.txt"], ""),
    (["reveal", "photo.png"], "Not a encrypted image: photo.png"),
    (["reveal", "gone.png"], ""),
    (["reveal", "not-a-png.png"], "Path and file name can only be in English - "),
    (["reveal", "unsafe-dotdot.png"], "Unsafe hidden file name: ../evil.txt"),
    (["reveal", "unsafe-backslash.png"], "Unsafe hidden file name: a\\..\\evil.txt"),
    (["reveal", "unsafe-drive.png"], "Unsafe hidden file name: C:evil.txt"),
    (["reveal", "unsafe-drive-root.png"], "Unsafe hidden file name: z:\\evil.txt"),
    (["reveal", "odd-name.png"], "Result: out-..hidden...txt"),
    (["reveal", "no-name.png"], "Result: out-"),
    (["reveal", "jammed.png"], "Writing out file failed - cannot write: out-jammed.txt: ",
     {"stdout": b"Writing out file failed - cannot write: out-jammed.txt: Permission denied\n"}),
    (["reveal", "self/out-b.png"], "Hidden file would replace its image: out-b.png"),
    (["hide", "photo.png", "n" * 252], "File name too long: " + "n" * 252),
    (["drop", "notes.txt", "photo.png"], " Result: out-photo.png - "),
    (["drop", "out-photo.png"], " Result: out-notes.txt - "),
    (["drop", "out-photo.png", "notes.txt"], " Don't use a encoded image: out-photo.png - "),
    (["drop", "notes.txt"], " Invalid image format: notes.txt - "),
    (["drop", "notes.txt", "big.bin", "photo.png"], " Too many files, 2 files for encoding, 1 file for decoding - "),
    (["drop", "notes.txt", "big.bin"], " Please provide a valid image to hide data - "),
    ([], ""),
    (["hide", "photo.png"], ""),
    (["unknown"], ""),
    (["check", "--bogus"], ""),
    (["--help"], "usage: stegdrop"),
]

CLOCK = re.compile(rb" - \d\d:\d\d:\d\d$", re.M)


def run(command, folder):
    # Output goes through files, not pipes: wine's own background processes
    # inherit the handles, and a pipe would stay open as long as they live.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=120).returncode
        out.seek(0)
        err.seek(0)
        # The drop command ends each line with the local time.
        return code, CLOCK.sub(b" - HH:MM:SS", out.read()), CLOCK.sub(b" - HH:MM:SS", err.read())


def snapshot(folder):
    files = {}
    for root, dirs, names in os.walk(folder):
        for name in dirs + names:
            path = os.path.join(root, name)
            key = os.path.relpath(path, folder)
            if os.path.isdir(path):
                files[key + "/"] = None
            else:
                with open(path, "rb") as f:
                    files[key] = f.read()
    return files


def differences(linux, windows):
    lines = []
    for name in sorted(set(linux) | set(windows)):
        if name not in windows:
            lines.append("  only the Linux run has " + name)
        elif name not in linux:
            lines.append("  only the Windows run has " + name)
        elif linux[name] != windows[name]:
            lines.append("  %s differs (%d bytes on Linux, %d on Windows)" % (name, len(linux[name]), len(windows[name])))
    return lines


def main():
    linux_tool, windows_tool, work = sys.argv[1:4]
    linux_tool = os.path.abspath(linux_tool)
    windows_tool = os.path.abspath(windows_tool)
    shutil.rmtree(work, ignore_errors=True)
    linux_dir, windows_dir = os.path.join(work, "linux"), os.path.join(work, "windows")
    for folder in (linux_dir, windows_dir):
        os.makedirs(folder)
        make_fixtures(folder)

    passed = failed = 0
    for args, expected, *windows_only in CASES:
        label = "stegdrop " + " ".join(args)
        linux = run([linux_tool] + args, linux_dir)
        windows = run(["wine", windows_tool] + args, windows_dir)
        # Where Windows rightly answers otherwise, its own expected text stands in.
        if windows_only and "stderr" in windows_only[0]:
            linux = (linux[0], linux[1], windows_only[0]["stderr"])
        if windows_only and "stdout" in windows_only[0]:
            linux = (linux[0], windows_only[0]["stdout"], linux[2])
        problems = []
        if not linux[1].decode("utf-8", "replace").startswith(expected):
            problems.append("  the Linux run printed %r, expected it to start with %r" % (linux[1], expected))
        for what, a, b in (("exit code", linux[0], windows[0]), ("standard output", linux[1], windows[1]),
                           ("standard error", linux[2], windows[2])):
            if a != b:
                problems.append("  %s: Linux %r, Windows %r" % (what, a, b))
        problems += differences(snapshot(linux_dir), snapshot(windows_dir))
        if problems:
            failed += 1
            print("FAIL " + label)
            print("\n".join(problems))
        else:
            passed += 1
            print("ok   " + label)
    problems = check_windows_names(linux_tool, windows_tool, work)
    if problems:
        failed += 1
        print("FAIL names Windows cannot hold\n" + "\n".join(problems))
    else:
        passed += 1
        print("ok   names Windows cannot hold are written with _")

    # Output that cannot be written: exit code 3 and one line, on both systems.
    for system, command in (("Linux", [linux_tool]), ("Windows", ["wine", windows_tool])):
        with open("/dev/full", "wb") as full, tempfile.TemporaryFile() as err:
            code = subprocess.run(command + ["--help"], stdin=subprocess.DEVNULL, stdout=full, stderr=err,
                                  timeout=120).returncode
            err.seek(0)
            said = err.read()
        if code == 3 and said == b"stegdrop: cannot write to standard output: No space left on device\n":
            passed += 1
            print("ok   %s: stegdrop --help >/dev/full" % system)
        else:
            failed += 1
            print("FAIL %s: stegdrop --help >/dev/full: exit %d, %r" % (system, code, said))
    print("wine: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Starts the Windows build of the window program under wine on the X server
named by DISPLAY and requires its top-level window to appear with the
deciphered title. With the desktop tests' XDND drag source (x11_probe) and
the Linux command-line tool, it then drags a PNG image and a file onto the
instruction text area, as a file manager does (wine hands the drop to the
window's OLE drop target), and requires the stego image to equal the Linux
build's byte for byte; drags the stego image back and requires the hidden
file to come back. It drops a large carrier and a file, and while wine's
Windows program works on it, drags other files over the window and covers
part of it: every XDND position must be answered and the area painted again
within two seconds (the program works off its window's thread), the files
dragged meanwhile must be hidden after the large drop, and the large stego
image must equal the Linux build's. It saves a picture of the window, moves
the pointer onto the home link and saves one with the link hovered (its
text drawn otherwise and still apart from the other link's), closes it as
a window manager would and requires the process to end with exit code 0.
Then it starts the program again with an image and a file as its arguments, as
Explorer does for files dropped on its icon, and requires the same stego
image and exit code 0 on closing.

usage: wine_window_test.py PROGRAM_EXE VERSION WORK_DIR SCREENSHOT_PNG [X11_PROBE LINUX_STEGDROP]

WINEPREFIX and the rest of wine's environment come from the caller.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11_windows  # noqa: E402

TITLE = "stegdrop - hide a file in a PNG image (Ver %s)"  # the build's version


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.2)
    return None


def write_carrier(path, side=96):
    """A SIDE x SIDE RGB picture of noise (96: room for 9216 hidden bytes)."""
    state = 7
    rows = b""
    if side > 96:
        # Large ones from the system's random bytes: fast, and as noisy.
        rows = b"".join(b"\0" + os.urandom(side * 3) for _ in range(side))
    for _ in range(side if side <= 96 else 0):
        row = bytearray()
        for _ in range(side * 3):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            row.append(state >> 16 & 0xFF)
        rows += b"\0" + bytes(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 1 if side > 96 else 6)) + chunk(b"IEND", b""))


def drop_files(display, window, probe, files):
    """Drags files from outside onto the middle of the text area; True when
    the window accepted the drop."""
    attributes = display.attributes(window)
    x, y = attributes.x + attributes.width // 2, attributes.y + 100
    try:
        done = subprocess.run([probe, "drag", str(x), str(y)] + files, capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        # The source waits for the end of the drop, which an error box holds up.
        return False
    return done.returncode == 0


def make_files(work, linux_tool):
    """An image and a file to hide in files/, and the Linux build's stego image of them in linux/."""
    files = os.path.join(work, "files")
    linux = os.path.join(work, "linux")
    for folder in (files, linux):
        os.makedirs(folder)
    carrier, secret = os.path.join(files, "photo.png"), os.path.join(files, "Grüße.txt")
    write_carrier(carrier)
    with open(secret, "wb") as f:
        f.write(b"Meet me at the old mill at noon.\r\n")
    shutil.copy(carrier, linux)
    shutil.copy(secret, linux)
    subprocess.run([linux_tool, "hide", "photo.png", "Grüße.txt"], cwd=linux, capture_output=True, check=True)
    return files, linux, carrier, secret


def check_drops(display, window, probe, linux_tool, work, check):
    files, linux, carrier, secret = make_files(work, linux_tool)
    reveal = os.path.join(work, "reveal")
    os.makedirs(reveal)

    accepted = drop_files(display, window, probe, [carrier, secret])
    stego = os.path.join(files, "out-photo.png")
    wait_for(lambda: os.path.exists(stego), 10)
    check("an image and a file dropped together are hidden", accepted and os.path.exists(stego),
          "accepted: %s, files: %s" % (accepted, os.listdir(files)))
    if not os.path.exists(stego):
        return
    with open(stego, "rb") as a, open(os.path.join(linux, "out-photo.png"), "rb") as b:
        check("the stego image equals the Linux build's byte for byte", a.read() == b.read())

    shutil.move(stego, reveal)
    accepted = drop_files(display, window, probe, [os.path.join(reveal, "out-photo.png")])
    revealed = os.path.join(reveal, "out-Grüße.txt")
    wait_for(lambda: os.path.exists(revealed), 10)
    same = False
    if os.path.exists(revealed):
        with open(revealed, "rb") as a, open(secret, "rb") as b:
            same = a.read() == b.read()
    check("the stego image dropped alone gives the hidden file back", accepted and same,
          "accepted: %s, files: %s" % (accepted, os.listdir(reveal)))


def check_long_drop(display, window, title, probe, linux_tool, work, check):
    """A large drop, and while it is worked on, a drag over the window that
    is answered and dropped, and a covered area painted again."""
    folder = os.path.join(work, "long")
    second = os.path.join(work, "long-second")
    linux = os.path.join(work, "long-linux")
    for made in (folder, second, linux):
        os.makedirs(made)
    carrier, secret = os.path.join(folder, "big.png"), os.path.join(folder, "secret.bin")
    write_carrier(carrier, 4000)
    with open(secret, "wb") as f:
        f.write(os.urandom(500000))
    small, note = os.path.join(second, "small.png"), os.path.join(second, "note.txt")
    write_carrier(small)
    with open(note, "wb") as f:
        f.write(b"dropped while the window worked\r\n")
    shutil.copy(carrier, linux)
    shutil.copy(secret, linux)
    subprocess.run([linux_tool, "hide", "big.png", "secret.bin"], cwd=linux, capture_output=True, check=True)

    accepted = drop_files(display, window, probe, [carrier, secret])
    check("a large carrier dropped with a file is accepted", accepted)
    if not accepted:
        return
    stego = os.path.join(folder, "out-big.png")
    attributes = display.attributes(window)
    answered = subprocess.run([probe, "answers", title, str(attributes.width // 2), "100",
                               stego, small, note], capture_output=True, text=True, timeout=200)
    figures = {}
    for line in answered.stdout.splitlines():
        words = line.split()
        if words and words[0] in ("position", "repaint") and len(words) == 4:
            figures[words[0]] = (int(words[1][2:]), float(words[3][4:]))
    print("  " + " / ".join(answered.stdout.splitlines()))
    for kind in ("position", "repaint"):
        count, worst = figures.get(kind, (0, 0.0))
        check("while the large drop is worked on, every %s is answered within 2 s" % kind,
              count >= 3 and worst < 2000, "%d answers, the slowest %.0f ms: %s" % (count, worst, answered.stdout))
    check("the files dragged meanwhile are dropped", "finished accepted=1" in answered.stdout, answered.stdout)
    wait_for(lambda: os.path.exists(os.path.join(second, "out-small.png")), 60)
    check("the drop made meanwhile is done after the large one", os.path.exists(os.path.join(second, "out-small.png")),
          "files: %r" % os.listdir(second))
    same = False
    if os.path.exists(stego):
        with open(stego, "rb") as a, open(os.path.join(linux, "out-big.png"), "rb") as b:
            same = a.read() == b.read()
    check("the large stego image equals the Linux build's byte for byte", same)


def check_key_from_name(display, title, program, probe, linux_tool, work, check):
    """A copy, a hard link and a symbolic link named Hunter2.exe each hide
    under the key Hunter2: the name the program was started under, as
    GetModuleFileNameW gives it, not the name of the file a link points to."""
    plain = os.path.join(work, "plain", "Webbzes_Fjnrwtleqgrlb.exe")
    os.makedirs(os.path.dirname(plain))
    shutil.copy(program, plain)
    for kind in ("copy", "hard link", "symbolic link"):
        folder = os.path.join(work, "key " + kind)
        os.makedirs(folder)
        named = os.path.join(folder, "Hunter2.exe")
        if kind == "copy":
            shutil.copy(program, named)
        elif kind == "hard link":
            os.link(plain, named)
        else:
            os.symlink(plain, named)
        carrier, secret = os.path.join(folder, "photo.png"), os.path.join(folder, "s.txt")
        write_carrier(carrier)
        with open(secret, "wb") as f:
            f.write(b"hidden under the name " + kind.encode())
        with tempfile.TemporaryFile() as out:
            process = subprocess.Popen(["wine", named], cwd=folder, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
            try:
                window = wait_for(lambda: next((w for w, t in display.shown_windows() if t == title), None), 60)
                if window is not None:
                    drop_files(display, window, probe, [carrier, secret])
                    wait_for(lambda: os.path.exists(os.path.join(folder, "out-photo.png")), 10)
                    display.ask_to_close(window)
                    process.wait(timeout=30)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
        stego = os.path.join(folder, "out-photo.png")
        answers = []
        for key in ([], ["--key", "Hunter2"]):
            done = subprocess.run([linux_tool, "reveal", stego] + key, capture_output=True, text=True)
            answers.append(done.stdout.strip())
        check("a %s named Hunter2.exe hides under the key Hunter2" % kind,
              answers == ["Did you forget your key?", "Result: out-s.txt"], "the Linux tool answered %r" % answers)
def windows_path(path):
    """The path as Explorer hands it over: wine's drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def find_window(display, process, title, seconds=60):
    """The process's top-level window with that title, once shown; None when
    the process ends first or the time runs out."""
    def shown():
        if process.poll() is not None:
            return "ended"
        return next((w for w, t in display.shown_windows() if t == title), None)
    window = wait_for(shown, seconds)
    return None if window == "ended" else window


def close_and_check(display, window, process, check):
    display.ask_to_close(window)
    try:
        code = process.wait(timeout=30)
        check("closing the window ends the process with exit code 0", code == 0, "exit code %d" % code)
    except subprocess.TimeoutExpired:
        check("closing the window ends the process with exit code 0", False, "still running after 30 s")


def check_open_with(copy, display, title, linux_tool, work, check):
    """The program started with an image and a file: the stego image appears,
    equal to the Linux build's, once the window is shown."""
    files, linux, carrier, secret = make_files(work, linux_tool)
    process = subprocess.Popen(["wine", copy, windows_path(secret), windows_path(carrier)], cwd=work,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(display, process, title)
        stego = os.path.join(files, "out-photo.png")
        wait_for(lambda: os.path.exists(stego), 30)
        same = False
        if os.path.exists(stego):
            with open(stego, "rb") as a, open(os.path.join(linux, "out-photo.png"), "rb") as b:
                same = a.read() == b.read()
        check("started with an image and a file, it writes the Linux build's stego image",
              window is not None and same, "window: %s, files: %r" % (window, os.listdir(files)))
        if window is not None:
            close_and_check(display, window, process, check)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def link_texts(picture):
    """The (left, right, top, bottom) of each run of link-blue pixels,
    left to right: the window's links as drawn."""
    width, height, rows = picture
    columns, top, bottom = set(), height, 0
    for y, row in enumerate(rows):
        for x in range(width):
            r, g, b = row[3 * x:3 * x + 3]
            if b > r + 80 and b > g + 80:
                columns.add(x)
                top, bottom = min(top, y), max(bottom, y)
    runs = []
    for x in sorted(columns):
        if runs and x - runs[-1][1] <= 12:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [(left, right, top, bottom) for left, right in runs]


def check_hovered_link(display, window, path, check):
    """Puts the pointer on the home link, as a user would, and keeps a
    picture of the window with the link hovered: bold and underlined."""
    resting = display.pixels(window)
    links = link_texts(resting)
    check("the window shows its two links", len(links) == 2, "link texts at %r" % links)
    if not links:
        return
    left, right, top, bottom = links[0]
    display.move_pointer(window, (left + right) // 2, (top + bottom) // 2)
    hovered = resting
    deadline = time.monotonic() + 5
    while hovered[2] == resting[2] and time.monotonic() < deadline:
        time.sleep(0.1)
        hovered = display.pixels(window)
    time.sleep(0.3)  # the last of the hover's painting
    display.save_png(window, path)
    hovered_links = link_texts(display.pixels(window))
    check("the home link is drawn otherwise under the pointer, whole beside the other",
          hovered[2] != resting[2] and len(hovered_links) == 2 and hovered_links[0][1] < hovered_links[1][0],
          "link texts at rest %r, hovered %r" % (links, hovered_links))
    display.move_pointer(window, 1, 1)


def main():
    program, version, work, screenshot = sys.argv[1:5]
    probe, linux_tool = (sys.argv[5:7] + [None, None])[:2]
    title = TITLE % version
    work = os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The program runs from its own folder, as a user would start it.
    copy = os.path.join(work, os.path.basename(program))
    shutil.copy(program, copy)

    display = x11_windows.Display(os.environ["DISPLAY"])
    results = []

    def check(name, ok, detail=""):
        results.append(ok)
        print(("ok   " if ok else "FAIL ") + name + ("" if ok or not detail else "\n  " + detail))

    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(["wine", copy], cwd=work, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        try:
            window = find_window(display, process, title)
            shown = [t for _, t in display.shown_windows()]
            check("the window appears with the deciphered title", window is not None,
                  "windows shown: %r" % shown)
            if window is not None:
                if probe and linux_tool:
                    check_drops(display, window, probe, os.path.abspath(linux_tool), work, check)
                    check_long_drop(display, window, title, probe, os.path.abspath(linux_tool), work, check)
                else:
                    print("skip dropping files: no XDND drag source given")
                # Let the last paint finish before the picture is taken.
                time.sleep(1.0)
                display.save_png(window, screenshot)
                check("a picture of the window is saved", os.path.getsize(screenshot) > 0)
                check_hovered_link(display, window, screenshot.replace(".png", "-hover.png"), check)
                close_and_check(display, window, process, check)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        out.seek(0)
        printed = out.read().decode("utf-8", "replace").strip()
        if printed and not all(results):
            print("the program printed:\n" + printed)

    if probe and linux_tool:
        key_display = x11_windows.Display(os.environ["DISPLAY"])
        try:
            check_key_from_name(key_display, title, os.path.abspath(program), probe, os.path.abspath(linux_tool),
                                work, check)
        finally:
            key_display.close()
    try:
        if linux_tool:
            check_open_with(copy, display, title, os.path.abspath(linux_tool), os.path.join(work, "open-with"), check)
        else:
            print("skip starting the program with files: no Linux build of the tool given")
    finally:
        display.close()

    passed = sum(results)
    print("wine window: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) and results else 1


if __name__ == "__main__":
    sys.exit(main())

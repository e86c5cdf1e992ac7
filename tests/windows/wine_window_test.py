#!/usr/bin/env python3
"""Starts the Windows build of the window program under wine on the X server
named by DISPLAY, requires its top-level window to appear with the deciphered
title, saves a picture of it, closes it as a window manager would and
requires the process to end with exit code 0.

usage: wine_window_test.py PROGRAM_EXE WORK_DIR SCREENSHOT_PNG

WINEPREFIX and the rest of wine's environment come from the caller.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11_windows  # noqa: E402

TITLE = "stegdrop - hide a file in a PNG image (Ver 1.0)"


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.2)
    return None


def main():
    program, work, screenshot = sys.argv[1:4]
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
            def our_window():
                if process.poll() is not None:
                    return "ended"
                return next((w for w, t in display.shown_windows() if t == TITLE), None)
            window = wait_for(our_window, 60)
            if window == "ended":
                window = None
            shown = [t for _, t in display.shown_windows()]
            check("the window appears with the deciphered title", window is not None,
                  "windows shown: %r" % shown)
            if window is not None:
                # Let the first paint finish before the picture is taken.
                time.sleep(1.0)
                display.save_png(window, screenshot)
                check("a picture of the window is saved", os.path.getsize(screenshot) > 0)
                display.ask_to_close(window)
                try:
                    code = process.wait(timeout=30)
                    check("closing the window ends the process with exit code 0", code == 0, "exit code %d" % code)
                except subprocess.TimeoutExpired:
                    check("closing the window ends the process with exit code 0", False, "still running after 30 s")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            display.close()
        out.seek(0)
        printed = out.read().decode("utf-8", "replace").strip()
        if printed and not all(results):
            print("the program printed:\n" + printed)

    passed = sum(results)
    print("wine window: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) and results else 1


if __name__ == "__main__":
    sys.exit(main())

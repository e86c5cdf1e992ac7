#!/usr/bin/env python3
"""The Windows packages as a user gets them, under wine on a private Xvfb in
a fresh wine prefix:

- the installer, run silently (/S), puts both programs, the README, the
  licence and an uninstaller under Program Files, a Start-menu entry for the
  window and an "Apps & features" entry in the registry; the installed tool
  runs (its version, a hide); the uninstaller, run silently, leaves none of it;
- the zip holds both programs, the README and the licence; unpacked into a
  folder whose name has a blank, its tool hides and reveals like the Linux
  build, byte for byte, and its window program started with an image and a
  file ("Open with", or files dropped on its icon in Explorer) writes the
  same stego image and closes with exit code 0;
- both programs carry the version in their version resource.

usage: windows_packages_test.py SETUP_EXE WIN32_ZIP LINUX_STEGDROP WORK_DIR
"""

import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
import x11_windows  # noqa: E402
from wine_window_test import check_open_with, make_files, write_carrier  # noqa: E402

WINDOW = "Webbzes_Fjnrwtleqgrlb.exe"
TOOL = "stegdrop.exe"
results = []


def check(name, ok, detail=""):
    results.append(bool(ok))
    print(("ok   " if ok else "FAIL ") + name + ("" if ok or not detail else "\n  " + str(detail)))
    return ok


def version_strings(exe):
    """The StringFileInfo values of a program's version resource."""
    data = open(exe, "rb").read()
    values = {}
    for key in ("ProductVersion", "FileVersion", "OriginalFilename"):
        at = data.find(key.encode("utf-16-le") + b"\0\0")
        if at < 0:
            continue
        at += len(key) * 2 + 2
        at += (-at) % 4  # the value is aligned on 32 bits
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        values[key] = data[at:end].decode("utf-16-le")
    return values


class Wine:
    """wine in a prefix of its own, created fresh."""

    def __init__(self, prefix):
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
        self.prefix = prefix
        self.drive_c = os.path.join(prefix, "drive_c")
        subprocess.run(["wineboot", "-i"], env=self.env, capture_output=True, check=True)
        self.wait()

    def run(self, args, cwd=None, timeout=120):
        return subprocess.run(["wine"] + args, env=self.env, cwd=cwd, capture_output=True, timeout=timeout,
                              stdin=subprocess.DEVNULL)

    def wait(self):
        """Until every program in the prefix has ended (an uninstaller goes on in a copy of itself)."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)

    def registry(self):
        with open(os.path.join(self.prefix, "system.reg"), encoding="utf-8", errors="replace") as f:
            return f.read()


UNINSTALL_KEY = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\stegdrop]"


def check_installer(wine, setup, version, carrier, secret):
    folder = os.path.join(wine.drive_c, "Program Files", "stegdrop")
    shortcut = os.path.join(wine.drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                            "stegdrop.lnk")
    done = wine.run([setup, "/S"])
    wine.wait()
    installed = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check("the installer run with /S installs both programs, the README, the licence and an uninstaller",
          done.returncode == 0 and installed == sorted([WINDOW, TOOL, "README.txt", "LICENSE.txt", "uninstall.exe"]),
          "exit %d, Program Files\\stegdrop: %r" % (done.returncode, installed))
    check("it adds the Start-menu entry", os.path.isfile(shortcut))
    registry = wine.registry()
    entry = registry[registry.find(UNINSTALL_KEY):].split("\n\n")[0] if UNINSTALL_KEY in registry else ""
    check("it registers the uninstaller for Apps & features",
          '"DisplayName"="stegdrop"' in entry and '"DisplayVersion"="%s"' % version in entry
          and "uninstall.exe" in entry and '"QuietUninstallString"' in entry, entry or "no Uninstall\\stegdrop key")

    tool = "C:\\Program Files\\stegdrop\\" + TOOL
    said = wine.run([tool, "--version"])
    check("the installed tool runs: --version", said.stdout == ("stegdrop %s\n" % version).encode(), said)
    work = os.path.dirname(carrier)
    hidden = wine.run([tool, "hide", os.path.basename(carrier), os.path.basename(secret)], cwd=work)
    stego = os.path.join(work, "out-" + os.path.basename(carrier))
    check("the installed tool hides a file", hidden.returncode == 0 and os.path.isfile(stego), hidden)
    if os.path.exists(stego):
        os.remove(stego)

    done = wine.run([os.path.join(folder, "uninstall.exe"), "/S"])
    wine.wait()
    left = os.listdir(folder) if os.path.isdir(folder) else []
    check("the uninstaller run with /S leaves no program file, no folder, no entry",
          done.returncode == 0 and not os.path.exists(folder) and not os.path.exists(shortcut)
          and UNINSTALL_KEY not in wine.registry(), "exit %d, left: %r" % (done.returncode, left))


def check_zip(wine, archive, version, linux_tool, work, display):
    """The zip's contents, and its programs run from the folder it is unpacked in."""
    with zipfile.ZipFile(archive) as z:
        names = sorted(z.namelist())
        check("the zip holds both programs, the README and the licence",
              names == sorted([WINDOW, TOOL, "README.txt", "LICENSE.txt"]), names)
        readme = z.read("README.txt") if "README.txt" in names else b""
        check("its README is for Windows (CR LF) and gives the version",
              b"\r\n" in readme and b"\n" not in readme.replace(b"\r\n", b"") and version.encode() in readme)
        folder = os.path.join(work, "unpacked here")
        z.extractall(folder)
    for program in (WINDOW, TOOL):
        strings = version_strings(os.path.join(folder, program))
        check("%s carries the version in its version resource" % program,
              strings.get("ProductVersion") == version and strings.get("FileVersion") == version
              and strings.get("OriginalFilename") == program, strings)

    files, linux, carrier, secret = make_files(work, linux_tool)
    expected = open(os.path.join(linux, "out-photo.png"), "rb").read()

    tool = os.path.join(folder, TOOL)
    said = wine.run([tool, "--version"])
    check("the zip's tool runs from its folder: --version", said.stdout == ("stegdrop %s\n" % version).encode(), said)
    hidden = wine.run([tool, "hide", "photo.png", "Grüße.txt"], cwd=files)
    stego = os.path.join(files, "out-photo.png")
    same = os.path.exists(stego) and open(stego, "rb").read() == expected
    check("the zip's tool hides like the Linux build, byte for byte", hidden.returncode == 0 and same, hidden)
    os.makedirs(os.path.join(work, "reveal"))
    if os.path.exists(stego):
        shutil.move(stego, os.path.join(work, "reveal"))
    revealed = wine.run([tool, "reveal", "out-photo.png"], cwd=os.path.join(work, "reveal"))
    back = os.path.join(work, "reveal", "out-Grüße.txt")
    check("the zip's tool reveals it", revealed.returncode == 0 and os.path.exists(back)
          and open(back, "rb").read() == open(secret, "rb").read(), revealed)

    # "Open with": the zip's window program started with an image and a file,
    # in wine's environment for this prefix.
    os.environ.update(wine.env)
    title = "stegdrop - hide a file in a PNG image (Ver %s)" % version
    check_open_with(os.path.join(folder, WINDOW), display, title, linux_tool, os.path.join(work, "open-with"), check)


def start_xvfb(work):
    """A private X server on a free display; started again if another took the same number."""
    for _ in range(5):
        read, write = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten",
                                   "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            piece = os.read(read, 16)
            if not piece:
                break
            number += piece
        os.close(read)
        if number.strip() and server.poll() is None:
            return server, ":" + number.decode().strip()
        server.kill()
        server.wait()
    raise RuntimeError("Xvfb did not start")


def main():
    setup, archive, linux_tool, work = [os.path.abspath(a) for a in sys.argv[1:5]]
    version = subprocess.run([linux_tool, "--version"], capture_output=True, text=True).stdout.split()[-1]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    server, display_name = start_xvfb(work)
    os.environ["DISPLAY"] = display_name
    display = x11_windows.Display(display_name)
    wine = None
    try:
        started = time.monotonic()
        wine = Wine(os.path.join(work, "prefix"))
        print("a fresh wine prefix in %.0f s" % (time.monotonic() - started))
        installer_files = os.path.join(work, "installer")
        os.makedirs(installer_files)
        carrier, secret = os.path.join(installer_files, "box.png"), os.path.join(installer_files, "secret.txt")
        write_carrier(carrier)
        with open(secret, "wb") as f:
            f.write(b"meet me at noon")
        check_installer(wine, setup, version, carrier, secret)
        check_zip(wine, archive, version, linux_tool, os.path.join(work, "zip"), display)
    finally:
        if wine is not None:
            wine.stop()
            # Made afresh on every run: nothing in it is worth 600 MB of disk.
            shutil.rmtree(wine.prefix, ignore_errors=True)
        display.close()
        server.kill()
        server.wait()
    passed = sum(results)
    print("windows-packages: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

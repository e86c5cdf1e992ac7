#!/usr/bin/env python3
"""stegdrop beside bare libpng on every picture of the corpus, as whole processes.

    python3 bench/corpus/run.py [--corpus build/corpus] [--runs 3] [PICTURE ...]

For each picture (all *.png in the corpus folder, or those named), in a
folder of its own:
  - the secret: 1 MiB of random bytes, or the largest secret that fits the
    carrier (`stegdrop capacity`) when that is less;
  - size: the stego image `stegdrop hide` writes, over the file bare libpng
    (`bare_png transcode`, its simplified API with default settings) writes
    from the same pixels, the stego image's;
  - hide and drop: wall time over bare libpng's decode and encode of the
    carrier (`bare_png transcode`), run in turn A B A B ..., the median of the
    pair by pair ratios; and the same for CPU time (user and system), which
    other work on the machine disturbs less;
  - memory: hide's peak resident memory over the RGBA pixels' size;
  - reveal and check: wall time over bare libpng's decode of the stego image
    (`bare_png decode`), paired the same way.
Prints a Markdown table, one row per picture, then the date, the machine and
its load average before and after. Needs the build (scripts/build.sh) and
the corpus (bench/corpus/make_corpus.sh).
"""

import argparse
import os
import platform
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timezone

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
STEGDROP = os.path.join(ROOT, "build", "cli", "stegdrop")
BARE = os.path.join(ROOT, "build", "bench", "image", "bare_png")
SECRET_NAME = "secret.bin"
SECRET_BYTES = 1 << 20


def run(command, cwd):
    """Runs a command to its end; returns (wall seconds, CPU seconds, peak resident KiB)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0, 1):  # check answers 1 for "no payload"
        sys.exit(f"failed ({process.returncode}): {' '.join(command)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def paired(a, b, cwd, runs):
    """A and B in turn after one warm-up of each: the median A/B ratios of
    wall and CPU time, and A's median peak memory."""
    run(a, cwd)
    run(b, cwd)
    walls, cpus, peaks = [], [], []
    for _ in range(runs):
        wall_a, cpu_a, peak_a = run(a, cwd)
        wall_b, cpu_b, _ = run(b, cwd)
        walls.append(wall_a / wall_b)
        cpus.append(cpu_a / max(cpu_b, 1e-6))
        peaks.append(peak_a)
    return statistics.median(walls), statistics.median(cpus), statistics.median(peaks)


def image_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def secret_size(carrier, cwd):
    out = subprocess.run([STEGDROP, "capacity", carrier, "--name", SECRET_NAME], cwd=cwd, check=True,
                         capture_output=True, text=True).stdout
    fits = int(re.search(r"plain:\s+(\d+) bytes", out).group(1))
    return min(SECRET_BYTES, fits)


def measure(picture, folder, runs):
    name = os.path.basename(picture)
    shutil.copy(picture, os.path.join(folder, name))
    size = secret_size(name, folder)
    with open(os.path.join(folder, SECRET_NAME), "wb") as f:
        f.write(random.Random(5).randbytes(size))

    hide = [STEGDROP, "hide", name, SECRET_NAME]
    stego = "out-" + name
    subprocess.run(hide, cwd=folder, check=True, capture_output=True)
    subprocess.run([BARE, "transcode", stego, "bare.png"], cwd=folder, check=True)
    ours_bytes = os.path.getsize(os.path.join(folder, stego))
    bare_bytes = os.path.getsize(os.path.join(folder, "bare.png"))

    transcode = [BARE, "transcode", name, "bare-carrier.png"]
    decode = [BARE, "decode", stego]
    hide_ratio, hide_cpu, hide_peak = paired(hide, transcode, folder, runs)
    drop_ratio, drop_cpu, _ = paired([STEGDROP, "drop", name, SECRET_NAME], transcode, folder, runs)
    # reveal writes out-secret.bin beside the image; check only reads.
    reveal_ratio, _, _ = paired([STEGDROP, "reveal", stego], decode, folder, runs)
    check_ratio, _, _ = paired([STEGDROP, "check", stego], decode, folder, runs)

    width, height = image_size(os.path.join(folder, name))
    rgba = width * height * 4
    return {
        "picture": name, "pixels": f"{width} x {height}", "secret": size,
        "size": ours_bytes / bare_bytes, "ours": ours_bytes, "bare": bare_bytes,
        "hide": hide_ratio, "drop": drop_ratio, "hide_cpu": hide_cpu, "drop_cpu": drop_cpu,
        "memory": hide_peak * 1024 / rgba,
        "reveal": reveal_ratio, "check": check_ratio,
    }


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", default=os.path.join(ROOT, "build", "corpus"))
    parser.add_argument("--runs", type=int, default=3, help="counted pairs per command (default 3)")
    parser.add_argument("pictures", nargs="*", help="file names in the corpus (default: all)")
    args = parser.parse_args()
    for tool in (STEGDROP, BARE):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: run scripts/build.sh")
    names = args.pictures or sorted(n for n in os.listdir(args.corpus) if n.endswith(".png"))
    if not names:
        sys.exit(f"no pictures in {args.corpus}: run bench/corpus/make_corpus.sh")

    load_before = loadavg()
    started = datetime.now(timezone.utc)
    print("| picture | pixels | secret | stego / bare size | hide / bare | drop / bare | hide, drop CPU / bare "
          "| peak / RGBA | reveal / bare decode | check / bare decode |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    worst = {}
    for name in names:
        with tempfile.TemporaryDirectory() as folder:
            r = measure(os.path.join(args.corpus, name), folder, args.runs)
        for key in ("size", "hide", "drop", "reveal", "check"):
            worst[key] = max(worst.get(key, 0), r[key])
        print(f"| {r['picture']} | {r['pixels']} | {r['secret']} | {r['size']:.4f} ({r['ours']} / {r['bare']}) "
              f"| {r['hide']:.2f} | {r['drop']:.2f} | {r['hide_cpu']:.2f}, {r['drop_cpu']:.2f} | {r['memory']:.2f} "
              f"| {r['reveal']:.2f} | {r['check']:.2f} |",
              flush=True)
    print(f"| largest | | | {worst['size']:.4f} | {worst['hide']:.2f} | {worst['drop']:.2f} | | "
          f"| {worst['reveal']:.2f} | {worst['check']:.2f} |")
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    memory = next(int(l.split()[1]) for l in open("/proc/meminfo") if l.startswith("MemTotal"))
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT, capture_output=True,
                            text=True).stdout.strip()
    print()
    print(f"Started {started:%Y-%m-%d %H:%M} UTC, {args.runs} pairs per command, stegdrop {commit}; "
          f"{os.cpu_count()} cores ({cpu}), {memory / 1048576:.0f} GiB, Linux {platform.release()}; "
          f"load average {load_before} before, {loadavg()} after.")


if __name__ == "__main__":
    main()

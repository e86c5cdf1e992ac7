#!/usr/bin/env python3
"""Builds tests/windows/sizes_ours.cpp (our declarations) and sizes_windows.cpp
(the target's own headers) with the mingw-w64 i686 compiler, reads the size
of every structure listed in structures.h from the two object files with nm,
and requires them to be equal.

usage: check_structure_sizes.py CXX NM SOURCE_ROOT WORK_DIR
"""

import os
import subprocess
import sys


def sizes(cxx, nm, root, work, name):
    obj = os.path.join(work, name + ".o")
    subprocess.run([cxx, "-std=c++20", "-O1", "-I", root, "-c",
                    os.path.join(root, "tests", "windows", name + ".cpp"), "-o", obj], check=True)
    listing = subprocess.run([nm, obj], check=True, capture_output=True, text=True).stdout
    found = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2].startswith("stegdrop_size_"):
            found[fields[2][len("stegdrop_size_"):]] = int(fields[0], 16)
    return found


def main():
    cxx, nm, root, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    ours = sizes(cxx, nm, root, work, "sizes_ours")
    theirs = sizes(cxx, nm, root, work, "sizes_windows")
    passed = failed = 0
    for name in sorted(set(ours) | set(theirs)):
        a, b = ours.get(name), theirs.get(name)
        if a is None or a != b:
            failed += 1
            print("FAIL %-24s ours %s, 32-bit Windows %s" % (name, a, b))
        else:
            passed += 1
    if not ours:
        failed += 1
        print("FAIL no structure sizes were found in the object files")
    print("structure sizes: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks our Windows declarations (platform/win32.h and what it includes)
against the target's own headers: every structure listed in structures.h
must have the same size on 32-bit Windows, and each of its top-level fields
must exist there under the same name at the same offset (a field called
padding stands for bytes the system leaves unnamed); and every constant we
declare (each `inline constexpr` outside a namespace) must exist there under
the same name with the same value.

The fields and constants are read from our headers; layouts_ours.cpp and
layouts_windows.cpp are built with the mingw-w64 i686 compiler, and the
sizes, offsets and values they publish as symbols are read back with nm, so
nothing built for the target has to run.

usage: check_structure_layouts.py CXX NM SOURCE_ROOT WORK_DIR
"""

import os
import re
import subprocess
import sys


def our_headers(root, path="platform/win32.h", seen=None):
    seen = [] if seen is None else seen
    if path not in seen:
        seen.append(path)
        with open(os.path.join(root, path)) as f:
            for included in re.findall(r'#include "(platform/[^"]+)"', f.read()):
                our_headers(root, included, seen)
    return seen


def top_level_fields(body):
    """The names of the data members declared directly in a struct body;
    nested unions and structs, member functions and aliases are left out."""
    fields, depth, statement = [], 0, ""
    for c in body:
        if c in "{}":
            depth += 1 if c == "{" else -1
            statement = ""
        elif depth:
            continue
        elif c != ";":
            statement += c
        else:
            text, statement = " ".join(statement.split()), ""
            pointer = re.search(r"\(\s*(?:\w+\s*)?\*\s*(\w+)\s*\)", text)  # function pointer member
            if pointer:
                fields.append(pointer.group(1))
            elif text and "(" not in text and not re.match(r"(static|using|friend|inline|constexpr)\b", text):
                name = re.search(r"(\w+)\s*(\[[^\]]*\])?\s*(=.*)?$", text)
                if name:
                    fields.append(name.group(1))
    return fields


def our_structures(root):
    structures = {}
    for header in our_headers(root):
        with open(os.path.join(root, header)) as f:
            text = re.sub(r"//[^\n]*", "", f.read())
        for match in re.finditer(r"^(?:struct|union) (\w+) \{", text, re.M):
            end, depth = match.end(), 1
            while depth:
                depth += {"{": 1, "}": -1}.get(text[end], 0)
                end += 1
            structures[match.group(1)] = top_level_fields(text[match.end():end - 1])
    return structures


def write_field_list(root, work):
    with open(os.path.join(root, "tests", "windows", "structures.h")) as f:
        pairs = re.findall(r"X\((\w+), ([\w:]+)\)", f.read())
    structures = our_structures(root)
    # A field called padding is our name for bytes the system leaves unnamed.
    rows = [(ours, theirs, field) for ours, theirs in pairs for field in structures.get(ours, [])
            if field != "padding"]
    with open(os.path.join(work, "structure_fields.h"), "w") as f:
        # The parameter's name must not be one a field could have (X is one).
        f.write("#pragma once\n// Written by check_structure_layouts.py.\n#define STEGDROP_WINDOWS_FIELDS(STEGDROP_ROW)")
        for row in rows:
            f.write(" \\\n    STEGDROP_ROW(%s, %s, %s)" % row)
        f.write("\n")
    return [ours for ours, _ in pairs], rows


def our_constants(root):
    """The names of the constants our headers declare outside any namespace
    (the layer's own entry points live in namespace platform)."""
    names = []
    for header in our_headers(root):
        with open(os.path.join(root, header)) as f:
            text = f.read()
        text = re.sub(r"^namespace \w+ \{.*?^\}  // namespace", "", text, flags=re.M | re.S)
        text = re.sub(r"//[^\n]*", "", text)
        # Numbers only (interface ids are structures), and the system's names
        # only: kName constants are ours (an ordinal Windows has no name for).
        names += [name for kind, name in re.findall(r"^inline constexpr ([\w:]+) (\w+) =", text, re.M)
                  if kind not in ("GUID", "IID", "CLSID") and not re.match(r"k[A-Z]", name)]
    return names


# The target's COM headers (objidl.h) declare these as enumerators, not macros.
ENUMERATOR_PREFIXES = ("DVASPECT_", "TYMED_", "DATADIR_", "STREAM_SEEK_", "STGTY_", "STATFLAG_")


def write_constant_lists(names, work):
    """Our constants all publish their values; the target's publish those it
    defines, a macro only where it defines it, so that a missing name is
    reported, not a failed build."""
    with open(os.path.join(work, "constants_ours.inc"), "w") as f:
        for name in names:
            f.write("STEGDROP_PUBLISH_CONSTANT(%s)\n" % name)
    with open(os.path.join(work, "constants_windows.inc"), "w") as f:
        for name in names:
            if name.startswith(ENUMERATOR_PREFIXES):
                f.write("STEGDROP_PUBLISH_CONSTANT(%s)\n" % name)
            else:
                f.write("#ifdef %s\nSTEGDROP_PUBLISH_CONSTANT(%s)\n#endif\n" % (name, name))


def published(cxx, nm, root, work, name):
    obj = os.path.join(work, name + ".o")
    # The system's CHARFORMAT2W derives from CHARFORMATW; offsetof works on it all the same.
    subprocess.run([cxx, "-std=c++20", "-O1", "-Wno-invalid-offsetof", "-I", root, "-I", work, "-c",
                    os.path.join(root, "tests", "windows", name + ".cpp"), "-o", obj], check=True)
    listing = subprocess.run([nm, obj], check=True, capture_output=True, text=True).stdout
    values = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2].startswith("stegdrop_"):
            values[fields[2]] = int(fields[0], 16)
    return values


def main():
    cxx, nm, root, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    structures, rows = write_field_list(root, work)
    constants = our_constants(root)
    write_constant_lists(constants, work)
    ours = published(cxx, nm, root, work, "layouts_ours")
    theirs = published(cxx, nm, root, work, "layouts_windows")

    passed = failed = 0

    def check(ok, message):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAIL " + message)

    for name in structures:
        symbol = "stegdrop_size_" + name
        check(symbol in ours and ours.get(symbol) == theirs.get(symbol),
              "%s: %s bytes here, %s on 32-bit Windows" % (name, ours.get(symbol), theirs.get(symbol)))
    for name, _, field in rows:
        symbol = "stegdrop_offset_%s__%s" % (name, field)
        if symbol not in theirs:
            check(False, "%s.%s: no such field in the target's headers" % (name, field))
        else:
            check(ours.get(symbol) == theirs[symbol], "%s.%s: offset %s here, %s on 32-bit Windows"
                  % (name, field, ours.get(symbol), theirs[symbol]))
    for name in constants:
        symbol = "stegdrop_constant_" + name
        if symbol not in theirs:
            check(False, "%s: no such constant in the target's headers" % name)
        else:
            check(ours.get(symbol) == theirs[symbol], "%s: %s here, %s on 32-bit Windows"
                  % (name, hex(ours.get(symbol, 0)), hex(theirs[symbol])))
    check(len(rows) > 0 and len(constants) > 0, "no fields or constants were found in our headers")
    print("Windows declarations: %d passed, %d failed (%d structures, %d fields, %d constants)"
          % (passed, failed, len(structures), len(rows), len(constants)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the list of the functions and data a reading session touches, in the order the linker
is to put them first in the viewer (program/code-order.txt).

The kernel maps a program's file in around each page touched (64 KB at a time, or a whole
large folio of the page cache), so the viewer's resident memory is every such window of its
image that holds anything it runs or reads. Put side by side at the head of the image, the few
hundred functions a session needs fill a few windows where, strewn over the whole image, they
touched all of them.

What is touched comes from three sources:
- callgrind, for every function a session runs (start-up and quit, ten PgDn, ten Down, as
  bench/viewer/compare_less.sh runs them), and after those what a tour of other common keys
  runs (help, info, a scheme, sideways); valgrind's processor lacks some extensions, so the C
  library's string functions are chosen differently there: every variant of a string function
  seen is listed, after the rest, so that the one this processor takes is near;
- the resolvers that choose those variants, which all run at start-up;
- then, with perf where it is there, the program's own page faults in the benchmark's sessions,
  run for real: the code or read-only data at each faulting address not listed yet is added and
  the program linked again, until a session faults on nothing new.

Usage: code_order.py BUILD_DIR [OUT]   (OUT defaults to program/code-order.txt; BUILD_DIR is a
configured build whose bookview is linked with the ordering file: the script rebuilds it.)
"""
import bisect
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = """\
# SPDX-License-Identifier: MIT
# What a reading session touches, put first in the viewer by lld in this order: the functions
# and read-only data it runs and reads, then those only other common keys run, then the other
# variants of the string functions among them. Made by bench/viewer/code_order.py; a name no longer in the program is passed over.
"""
SESSIONS = (("none", 0), ("pgdn", 10), ("down", 10))
# Keys of every other common kind (the help and info windows, a scheme, sideways): what only
# they run goes after the rest, near it, so that a session that uses them brings in little more.
WARM = (("tour", 1),)
VARIANT = re.compile(r"^(__[a-z0-9]+?)_(sse2|ssse3|sse4|sse42|avx|evex|erms|unaligned)")


def run(*argv, **kw):
    return subprocess.run(argv, check=True, **kw)


class Image:
    """The symbols of the viewer as linked now, by address."""

    def __init__(self, build):
        path = os.path.join(build, "bookview.debug")
        if not os.path.exists(path):
            path = os.path.join(build, "bookview")
        # Functions and data, not the thread-local variables: their values are offsets.
        out = run("readelf", "-sW", path, capture_output=True, text=True).stdout
        rows = []
        for p in map(str.split, out.splitlines()):
            if len(p) == 8 and p[3] in ("FUNC", "IFUNC", "OBJECT") and p[6].isdigit():
                rows.append((int(p[1], 16), int(p[2], 0), p[7]))
        rows.sort()
        self.rows = rows
        self.starts = [r[0] for r in rows]
        self.names = {r[2] for r in rows}
        program = os.path.join(build, "bookview")
        relocations = run("readelf", "-rW", program, capture_output=True, text=True).stdout
        self.resolvers = {self.at(int(line.split()[-1], 16))
                          for line in relocations.splitlines() if "IRELATIVE" in line} - {None}
        # The pages of the program's file that stay shared with it: written data is the
        # process's own once the start-up has put its addresses in, wherever it lies.
        segments = run("readelf", "-lW", program, capture_output=True, text=True).stdout
        self.shared = [(int(p[2], 16), int(p[2], 16) + int(p[5], 16))
                       for p in map(str.split, segments.splitlines())
                       if p[:1] == ["LOAD"] and "W" not in "".join(p[6:-1])]

    def shared_at(self, address):
        if any(lo <= address < hi for lo, hi in self.shared):
            return self.at(address)
        return None

    def at(self, address):
        i = bisect.bisect_right(self.starts, address) - 1
        if i >= 0 and address < self.rows[i][0] + max(self.rows[i][1], 1):
            return self.rows[i][2]
        return None


def make_book(build, work):
    header, text, book = (os.path.join(work, n) for n in ("header.bin", "text.bin", "bookview"))
    run(sys.executable, os.path.join(HERE, "make_blocks.py"), header, text)
    run(os.path.join(build, "mkbook"), "--blocks", header, text, "-o", book, "--viewer",
        os.path.join(build, "bookview"))
    return book


def session(keys, count, argv, quiet="0.3"):
    run(sys.executable, os.path.join(HERE, "pty_session.py"), "--keys", keys, "--count",
        str(count), "--quiet", quiet, "--", *argv, stdout=subprocess.DEVNULL)


def functions_run(image, book, build, work, sessions):
    """Every function callgrind saw run in the sessions, by name: the book's debug link leads
    valgrind to the build's debug information, put beside it."""
    debug = os.path.join(build, "bookview.debug")
    if os.path.exists(debug):
        shutil.copy(debug, work)
    touched = set()
    out = os.path.join(work, "cg.out")
    for keys, count in sessions:
        session(keys, count, ["valgrind", "--tool=callgrind", "--demangle=no",
                              "--callgrind-out-file=" + out, book], quiet="1.5")
        with open(out) as f:
            for line in f:
                m = re.match(r"c?fn=\(\d+\) (\S+)", line)
                if m and m.group(1) in image.names:
                    touched.add(m.group(1))
    return touched


def faulting_names(image, book, work):
    """What the sessions run for real fault on first, in each 64 KB window they touch."""
    data = os.path.join(work, "faults.data")
    names = set()
    for keys, count in SESSIONS:
        session(keys, count, ["perf", "record", "-q", "-e", "page-faults", "-c", "1", "-d",
                              "-o", data, book])
        out = run("perf", "script", "-i", data, "--show-mmap-events", "-F", "ip,addr",
                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        base = None
        for line in out.splitlines():
            if "PERF_RECORD_MMAP" in line:
                m = re.search(r"\[(0x[0-9a-f]+)\((0x[0-9a-f]+)\) @ (0x[0-9a-f]+|0) ", line)
                if m and base is None and line.rstrip().endswith(book) and int(m.group(3), 16) == 0:
                    base = int(m.group(1), 16)
                continue
            p = line.split()
            if base is not None and len(p) == 2:
                name = image.shared_at(int(p[0], 16) - base)
                if name:
                    names.add(name)
    return names


def variants(image, touched):
    families = {m.group(1) for m in map(VARIANT.match, touched) if m}
    return {n for n in image.names if any(n.startswith(f + "_") for f in families)}


def write(path, touched, warm, image):
    touched = touched | image.resolvers
    warm = warm - touched
    rest = variants(image, touched | warm) - touched - warm
    with open(path, "w") as f:
        f.write(HEADER + "".join(n + "\n" for n in sorted(touched) + sorted(warm) + sorted(rest)))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else
                          os.path.join(HERE, "..", "..", "program", "code-order.txt"))
    with tempfile.TemporaryDirectory() as work:
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        image = Image(build)
        book = make_book(build, work)
        touched = functions_run(image, book, build, work, SESSIONS)
        warm = functions_run(image, book, build, work, WARM)
        write(out, touched, warm, image)
        print(f"callgrind: {len(touched)} names, {len(warm - touched)} more in the tour")
        if not shutil.which("perf"):
            print("no perf: the list has what callgrind saw")
            return
        for round_ in range(1, 21):
            run("cmake", "--build", build, "--target", "bookview", stdout=subprocess.DEVNULL)
            image = Image(build)
            new = faulting_names(image, make_book(build, work), work) - touched
            print(f"page faults, round {round_}: {len(new)} new: {' '.join(sorted(new))[:300]}")
            if not new:
                return
            touched |= new
            write(out, touched, warm, image)


if __name__ == "__main__":
    main()

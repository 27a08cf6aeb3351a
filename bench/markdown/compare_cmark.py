#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""mkbook beside cmark-gfm on documents of this machine: the wall time (best of 7 runs) and
the peak resident memory of `mkbook DOC --volumes -q -o OUT` and of `cmark-gfm -e table --to
plaintext DOC`. Give one or more mkbook build directories (each with mkbook and bookview) to
compare them in one run:

    bench/markdown/compare_cmark.py build-old,build [DOC...]
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

DOCUMENTS = [
    "/usr/share/doc/libcrypt-dev/README.md.gz",
    "/usr/share/doc/nodejs/README.md",
    "/usr/share/doc/nodejs/changelogs/CHANGELOG_V11.md",
]


def run(cmd, runs=7):
    best, peak = float("inf"), 0
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        best = min(best, time.perf_counter() - start)
        peak = max(peak, int(done.stderr.strip().splitlines()[-1]))
    return best * 1000, peak / 1024


def plain_copy(path, scratch):
    """The document unpacked, as mkbook and cmark-gfm read it."""
    name = os.path.basename(os.path.dirname(path)) + "-" + os.path.basename(path)
    out = os.path.join(scratch, name.removesuffix(".gz"))
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as src, open(out, "wb") as dst:
        shutil.copyfileobj(src, dst)
    return out


def main():
    builds = sys.argv[1].split(",") if len(sys.argv) > 1 else ["build"]
    paths = [p for p in (sys.argv[2:] or DOCUMENTS) if os.path.exists(p)]
    with tempfile.TemporaryDirectory() as scratch:
        docs = [plain_copy(p, scratch) for p in paths]
        out = os.path.join(scratch, "out")
        print(f"{'program':34} {'document':30} {'KB':>6} {'ms':>8} {'MB':>6}")
        for build in builds:
            for doc in docs:
                ms, mb = run([os.path.join(build, "mkbook"), doc, "--volumes", "-q", "-o", out,
                              "--viewer", os.path.join(build, "bookview")])
                kb = os.path.getsize(doc) / 1024
                print(f"{'mkbook ' + build:34} {os.path.basename(doc):30} {kb:6.1f} {ms:8.1f} {mb:6.1f}")
        for doc in docs:
            ms, mb = run(["cmark-gfm", "-e", "table", "--to", "plaintext", doc])
            kb = os.path.getsize(doc) / 1024
            print(f"{'cmark-gfm':34} {os.path.basename(doc):30} {kb:6.1f} {ms:8.1f} {mb:6.1f}")


if __name__ == "__main__":
    main()

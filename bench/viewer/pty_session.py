#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs one scripted session of a full-screen program in an 80x25 pseudo-terminal.

Prints one line: "bytes=N peak_rss_kb=M anon_kb=A" (bytes the program wrote to the terminal, its
peak resident set, the anonymous memory resident then). The keys are sent one at a time, each once the program has gone quiet, and
the session ends with "q". They are sent as an xterm sends them: in their application form
once the program has switched keypad transmit mode on.
Usage: pty_session.py --keys KEYS --count N [--quiet SECONDS] -- PROGRAM ARGS...
KEYS is one of: none, pgdn, down, tour (a few keys of every kind, TOUR below).
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

# A tour, each key one that changes the screen: the end, a line back, a page back, the start,
# sideways and back, the next colour scheme, the help window opened and closed, the info window
# opened and closed by a key.
TOUR = (b"\x1b[F", b"\x1b[A", b"\x1b[5~", b"\x1b[H", b"\x1b[C", b"\x1b[D", b"\t", b"\x1b[Z",
        b"c", b"?", b"?", b"i", b" ")
KEYS = {"none": (), "pgdn": (b"\x1b[6~",), "down": (b"\x1b[B",), "tour": TOUR}
# What an xterm sends instead once the program has asked for keypad transmit mode (smkx).
APPLICATION = {b"\x1b[A": b"\x1bOA", b"\x1b[B": b"\x1bOB", b"\x1b[C": b"\x1bOC",
               b"\x1b[D": b"\x1bOD", b"\x1b[F": b"\x1bOF", b"\x1b[H": b"\x1bOH"}


def drain(fd, quiet, first_timeout, log=None, seen=None):
    """Reads until nothing has come for `quiet` seconds; returns the number of bytes read."""
    got = 0
    timeout = first_timeout
    while True:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return got
        try:
            data = os.read(fd, 65536)
        except OSError:
            return got
        if not data:
            return got
        got += len(data)
        if seen is not None:
            seen.extend(data)
        if log:
            log.write(data)
        timeout = quiet


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--keys", choices=KEYS, default="none")
    p.add_argument("--count", type=int, default=0)
    p.add_argument("--quiet", type=float, default=0.3)
    p.add_argument("--log", help="a file that gets every byte the program wrote")
    p.add_argument("argv", nargs="+")
    a = p.parse_args()

    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {k: v for k, v in os.environ.items() if not k.startswith("LESS")}
        env.update(TERM="xterm-256color", LC_ALL="C.UTF-8", LESSHISTFILE="-", LINES="25",
                   COLUMNS="80")
        env.pop("NO_COLOR", None)
        os.execvpe(a.argv[0], a.argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    log = open(a.log, "wb") if a.log else None
    start = bytearray()
    total = drain(fd, a.quiet, 60, log, start)
    # The keys as the terminal would send them: a program that turned keypad transmit mode on
    # (less does) gets the cursor keys in their application form.
    application = b"\x1b[?1h" in start
    for _ in range(a.count):
        for key in KEYS[a.keys]:
            os.write(fd, APPLICATION.get(key, key) if application else key)
            total += drain(fd, a.quiet, 60, log)
    # The peak resident set of the program itself (the rusage of the child would also count
    # the Python process it was forked from).
    # Its anonymous part (heap, stack, written data) is told apart from the pages of files (the
    # program's own code and data, mapped from its file).
    with open(f"/proc/{pid}/status") as f:
        fields = {l.split(":")[0]: l.split()[1] for l in f if l.startswith(("VmHWM:", "RssAnon:"))}
    peak_kb, anon_kb = int(fields["VmHWM"]), int(fields["RssAnon"])
    os.write(fd, b"q")
    total += drain(fd, a.quiet, 60, log)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        print(f"{a.argv[0]} ended with status {status}", file=sys.stderr)
        sys.exit(1)
    print(f"bytes={total} peak_rss_kb={peak_kb} anon_kb={anon_kb}")


if __name__ == "__main__":
    main()

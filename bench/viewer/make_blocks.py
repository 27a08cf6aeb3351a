#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the raw blocks of a book whose text block is full: plain (unpacked) prose lines that
take all 64512 bytes, one section, margin 5, scheme 0.

The words come in a fixed pseudo-random order, so every run measures the same book.
Usage: make_blocks.py HEADER TEXT
"""
import random
import struct
import sys

HEADER_SIZE, TEXT_SIZE = 36960, 64512
WORDS = ("the viewer shows one book on a text screen of eighty columns and every page "
         "moves by lines or by pages while the reader keeps the place with a line number "
         "and a share of the whole book in the legend below a title row that names the "
         "section being read colour schemes change the look of the page without changing "
         "its text search finds words in the book or in one section only").split()


def prose_lines():
    rng = random.Random(1)
    n = 0
    while True:
        n += 1
        if n % 12 == 0:
            yield ""
            continue
        width = rng.randint(45, 72)
        line = ""
        while True:
            word = rng.choice(WORDS)
            if len(line) + 1 + len(word) > width:
                break
            line = f"{line} {word}" if line else word.capitalize()
        yield line


def text_lines():
    """Lines (without their CR) that fill the block exactly."""
    lines, used = [], 0
    for line in prose_lines():
        if used + len(line) + 1 > TEXT_SIZE - 80:
            last = TEXT_SIZE - used - 1  # the last line takes what is left
            lines.append((line * 2)[:last].rstrip().ljust(last, "."))
            return lines
        lines.append(line)
        used += len(line) + 1


def put_string(h, at, width, s):
    h[at] = len(s)
    h[at + 1:at + 1 + len(s)] = s.encode("cp437")


def main():
    header_path, text_path = sys.argv[1], sys.argv[2]
    lines = text_lines()
    text = bytearray()
    offsets = []
    for line in lines:
        offsets.append(len(text))
        text += line.encode("cp437") + b"\r"
    assert len(text) == TEXT_SIZE, len(text)

    h = bytearray(b"\x49" * HEADER_SIZE)
    h[0], h[1], h[2] = 1, 5, 0
    put_string(h, 3, 30, "A full text block")
    h[34] = 0
    h[158] = 1
    h[159] = 1
    put_string(h, 119 + 41 * 1, 40, "The whole text")
    h[2456:2470] = struct.pack("<H", len(lines)) + bytes(12)
    struct.pack_into("<H", h, 2470, len(lines))
    for i, off in enumerate(offsets, start=1):
        struct.pack_into("<H", h, 2470 + 2 * i, off)
    h[36072] = 1
    struct.pack_into("<H", h, 36071 + 2 * 1, 1)
    h[36353] = 0  # plain
    h[36354] = 1
    put_string(h, 36296 + 59 * 1, 58, "The book of the side-by-side benchmark")
    h[36945] = 0
    h[36946:HEADER_SIZE] = bytes(HEADER_SIZE - 36946)
    with open(header_path, "wb") as f:
        f.write(h)
    with open(text_path, "wb") as f:
        f.write(text)


if __name__ == "__main__":
    main()

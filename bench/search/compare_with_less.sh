#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions (callgrind) of one search for the word on the last line of a full book: the
# viewer's search, and less searching the same text from the top.
#   bench/search/compare_with_less.sh [BUILD_DIR]
# Needs valgrind, less and script (util-linux). Writes its files to a temporary directory.
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/search_once" --blocks header.bin text.bin >/dev/null
"$build/mkbook" --blocks header.bin text.bin -o fullbook --viewer "$build/bookview"
"$build/mkbook" --lines fullbook >lines.txt
word=$(tail -n 1 lines.txt | awk '{print $NF}' | tr -d '.')
echo "text: $(wc -l <lines.txt) lines, $(wc -c <lines.txt) bytes; word on the last line: $word"

irefs() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'; }

valgrind --tool=callgrind --callgrind-out-file=search.out \
  --toggle-collect='bv::search::FindText*' "$build/search_once" >/dev/null 2>&1
valgrind --tool=callgrind --callgrind-out-file=whole.out "$build/search_once" >/dev/null 2>&1
# less needs a terminal: script gives it one; q ends it once the search has been shown.
(sleep 8; printf q) | TERM=xterm LESSHISTFILE=- script -qfc \
  "valgrind --tool=callgrind --callgrind-out-file=$work/less.out less +/$word lines.txt" \
  /dev/null >/dev/null 2>&1

search=$(irefs search.out)
whole=$(irefs whole.out)
less=$(irefs less.out)
echo "viewer search (FindText, scan and page): $search instructions"
echo "search_once whole process (start-up, building the book, search): $whole instructions"
echo "less, whole run (start-up, reading, search, display): $less instructions"
awk -v a="$less" -v b="$search" 'BEGIN { printf "less / viewer search = %.1f\n", a / b }'

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bookview side by side with less on the same text, in the same 80x25 pseudo-terminal.
#
# The book has a full text block (64512 bytes of plain prose, one section); less shows the
# plain text that `mkbook --lines` gives for it. For each program: start-up and quit, then
# the cost of one PgDn and of one Down (a scripted session with N of them, less the start-up
# session, divided by N). Instructions are counted by callgrind, bytes are those the program
# writes to the terminal, peak RSS is the program's VmHWM before it quits (and the anonymous
# memory resident then, RssAnon: the rest are pages of files, mostly the program's own code).
#
# Usage: bench/viewer/compare_less.sh [BUILD_DIR]   (default: build; needs valgrind and less)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"  # where the viewer keeps its reading positions
count=10

python3 "$here/make_blocks.py" "$work/header.bin" "$work/text.bin"
"$build/mkbook" --blocks "$work/header.bin" "$work/text.bin" -o "$work/bookview" \
  --viewer "$build/bookview"
"$build/mkbook" --lines "$work/bookview" > "$work/book.txt"

session() {  # session KEYS COUNT [valgrind] -- PROGRAM...
  local keys=$1 n=$2 quiet=0.3 prefix=()
  shift 2
  if [ "$1" = valgrind ]; then
    quiet=1.5
    prefix=(valgrind --tool=callgrind --callgrind-out-file="$work/cg.out")
    shift
  fi
  python3 "$here/pty_session.py" --keys "$keys" --count "$n" --quiet "$quiet" -- \
    "${prefix[@]}" "$@"
}
instructions() {
  session "$@" > /dev/null
  sed -n 's/^summary: //p' "$work/cg.out"
}
bytes() { session "$@" | sed -n 's/^bytes=\([0-9]*\).*/\1/p'; }
peak_rss() { session "$@" | sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p'; }
anon() { session "$@" | sed -n 's/.*anon_kb=\([0-9]*\).*/\1/p'; }

measure() {  # measure NAME PROGRAM...
  local name=$1
  shift
  local i0 ipg idn b0 bpg bdn
  i0=$(instructions none 0 valgrind "$@")
  ipg=$(instructions pgdn "$count" valgrind "$@")
  idn=$(instructions down "$count" valgrind "$@")
  b0=$(bytes none 0 "$@")
  bpg=$(bytes pgdn "$count" "$@")
  bdn=$(bytes down "$count" "$@")
  eval "${name}_start_instr=$i0 ${name}_start_bytes=$b0"
  eval "${name}_pgdn_instr=$(( (ipg - i0) / count )) ${name}_pgdn_bytes=$(( (bpg - b0) / count ))"
  eval "${name}_down_instr=$(( (idn - i0) / count )) ${name}_down_bytes=$(( (bdn - b0) / count ))"
  eval "${name}_rss=$(peak_rss pgdn "$count" "$@")"
  eval "${name}_anon=$(anon pgdn "$count" "$@")"
}

measure viewer "$work/bookview"
measure less less "$work/book.txt"

echo "text: $(wc -c < "$work/book.txt") bytes, $(wc -l < "$work/book.txt") lines; terminal 80x25 xterm-256color; $(less --version | head -1)"
printf '%-28s %14s %14s\n' "" bookview less
row() { printf '%-28s %14s %14s\n' "$1" "$2" "$3"; }
row "start-up+quit instructions" "$viewer_start_instr" "$less_start_instr"
row "start-up+quit bytes" "$viewer_start_bytes" "$less_start_bytes"
row "per PgDn instructions" "$viewer_pgdn_instr" "$less_pgdn_instr"
row "per PgDn bytes" "$viewer_pgdn_bytes" "$less_pgdn_bytes"
row "per Down instructions" "$viewer_down_instr" "$less_down_instr"
row "per Down bytes" "$viewer_down_bytes" "$less_down_bytes"
row "peak RSS (kB)" "$viewer_rss" "$less_rss"
row "  of it anonymous (kB)" "$viewer_anon" "$less_anon"

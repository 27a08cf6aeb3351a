#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every example the man pages give: each "$ command" of a .Dl line or a literal display,
# in the order of the pages, in one scratch directory holding the files the examples name,
# with the built programs first on PATH and no terminal. Each must end with status 0.
# Usage: run_examples.sh BUILD_DIR PAGE...
set -euo pipefail
build=$(cd "$1" && pwd)
shift
pages=()
for page in "$@"; do pages+=("$(cd "$(dirname "$page")" && pwd)/$(basename "$page")"); done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '@title My book\n@section One\nThe first line of my book.\n@section Two\nThe last.\n' \
  > mybook.book
printf '# A readme\n\nWhat it is.\n\n## Use\n\nHow to use it.\n' > README.md
{
  echo "# The manual"
  for s in $(seq 1 40); do
    printf '\n## Part %s\n\n' "$s"
    for p in $(seq 1 40); do echo "Paragraph $p of part $s, with words enough to fill a line or two."; done
  done
} > manual.md

# The examples of a page, one a line, with roff's escapes for "\" and the zero-width "\&" undone.
examples() {
  awk '
    /^\.Bd -literal/ { literal = 1; next }
    /^\.Ed/ { literal = 0; next }
    /^\.Dl \$ / { sub(/^\.Dl \$ /, ""); print; next }
    literal && /^\$ / { sub(/^\$ /, ""); print }
  ' "$1" | sed -e 's/\\&//g' -e 's/\\e/\\/g'
}

export PATH="$build:$PATH"
count=0
failed=0
for page in "${pages[@]}"; do
  while IFS= read -r command; do
    count=$((count + 1))
    if sh -c "$command" < /dev/null > out.txt 2> err.txt; then
      echo "ok: $command ($(basename "$page"))"
    else
      echo "FAILED with status $?: $command ($(basename "$page"))" >&2
      cat err.txt >&2
      failed=$((failed + 1))
    fi
  done < <(examples "$page")
done
[ "$count" -gt 0 ] || { echo "no examples found" >&2; exit 1; }
echo "$count examples, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The picture of the screen in README.md is what scripts/screen.sh shows of the
# program as built: a change to what the doctor says shows up here until the
# picture is made again (scripts/screen.sh > picture, pasted into README.md).
#
#   readme_screen_test.sh <source folder> <vorna>
set -euo pipefail
source="$1" vorna="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The README's code block that is a framed screen.
awk '
  /^```/ { if (block && framed) exit; block = !block; n = 0; framed = 0; next }
  block { n++; if (n == 1) framed = /^\+-+\+$/; if (framed) print }
' "$source/README.md" >"$work/readme"
[ -s "$work/readme" ] || { echo "FAIL: README.md has no framed picture of the screen" >&2; exit 1; }

"$source/scripts/screen.sh" "$vorna" >"$work/screen"
if ! diff -u "$work/readme" "$work/screen"; then
  echo "FAIL: README.md's picture differs from scripts/screen.sh (- README, + now)" >&2
  exit 1
fi
echo "README.md's picture of the screen is true"

#!/usr/bin/env bash
# The man page renders with no warning at all: through groff with every
# warning enabled, for a UTF-8 and for a plain ASCII terminal, and through
# man(1) as a reader gets it. It names the version being built and has the
# sections a reader looks for.
#
#   manpage_test.sh <man page> <version>
set -euo pipefail
page="$1" version="$2"
failed=0

th="$(grep -m 1 '^\.TH ' "$page")"
if [[ "$th" != *"\"vorna $version\""* ]]; then
  echo "FAIL: the title line does not name vorna $version: $th" >&2
  failed=1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" ENVIRONMENT FILES \
  EXAMPLES "SEE ALSO" COPYRIGHT; do
  if ! grep -Eq "^\.SH \"?$section\"?$" "$page"; then
    echo "FAIL: no $section section" >&2
    failed=1
  fi
done
render() {
  local what="$1"
  shift
  local out err status=0
  out="$(mktemp)" err="$(mktemp)"
  "$@" <"$page" >"$out" 2>"$err" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $what exited with status $status" >&2
    failed=1
  elif [ -s "$err" ]; then
    echo "FAIL: $what warned:" >&2
    cat "$err" >&2
    failed=1
  elif ! sed "s/.\x08//g" "$out" | grep "EXIT STATUS" >/dev/null; then
    echo "FAIL: $what rendered no EXIT STATUS section" >&2
    failed=1
  fi
  rm -f "$out" "$err"
}
render "groff -Tutf8" groff -ww -man -Tutf8
render "groff -Tascii" groff -ww -man -Tascii
if command -v man >/dev/null; then
  # man -l reads a file (standard input for "-"); never a pager here.
  render "man in a UTF-8 locale" env LC_ALL=C.UTF-8 MANPAGER=cat PAGER=cat MANWIDTH=80 man --warnings -l -
  render "man in the C locale" env LC_ALL=C MANPAGER=cat PAGER=cat MANWIDTH=80 man --warnings -l -
fi
exit "$failed"

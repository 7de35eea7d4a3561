#!/usr/bin/env bash
# The man page renders with no warning at all: through groff with every
# warning enabled, for a UTF-8 and for a plain ASCII terminal, and through
# man(1) as a reader gets it. It names the version being built and has the
# sections a reader looks for. With the program, the scripted consultation
# of EXAMPLES, as man shows it, is run command by command, and each command
# must print what the page shows after it, line for line (man squeezes
# consecutive empty lines into one, so the page shows none).
#
#   manpage_test.sh <man page> <version> [vorna]
set -euo pipefail
page="$1" version="$2" vorna="${3:-}"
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
if [ -n "$vorna" ] && command -v man >/dev/null; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/bin" "$work/run"
  ln -s "$vorna" "$work/bin/vorna"
  # The first example from its printf to the halt report, as man renders it
  # (the --explain example after it is checked by package.how_it_answers).
  env LC_ALL=C.UTF-8 MANPAGER=cat PAGER=cat MANWIDTH=80 man -l "$page" 2>/dev/null |
    sed -e 's/.\x08//g' -e 's/^ *//' | awk 'done { next } /^\$ printf / { on = 1 } on { print } on && /HALT called/ { done = 1 }' >"$work/example"
  [ "$(grep -c '^\$ ' "$work/example")" -ge 3 ] ||
    { echo "FAIL: EXAMPLES has no scripted consultation to run: $(cat "$work/example")" >&2; failed=1; }
  # Each "$ command", then the lines it prints, up to the next one.
  awk -v dir="$work" '
    /^\$ / { n++; print substr($0, 3) > (dir "/command." n); printf "" > (dir "/shown." n); next }
    n { print > (dir "/shown." n) }
  ' "$work/example"
  for command in "$work"/command.*; do
    n="${command##*.}"
    (cd "$work/run" && PATH="$work/bin:$PATH" bash -c "$(cat "$command")") >"$work/printed.$n" 2>&1 || true
    if ! diff -u "$work/shown.$n" "$work/printed.$n" >"$work/diff"; then
      echo "FAIL: EXAMPLES shows other output than \$ $(cat "$command") prints (- page, + program):" >&2
      cat "$work/diff" >&2
      failed=1
    fi
  done
fi
exit "$failed"

#!/usr/bin/env bash
# `cmake --install` with a prefix and DESTDIR puts exactly the program, its
# man page, LICENSE and NEWS under DESTDIR/prefix, and the installed program
# runs.
#
#   install_test.sh <cmake> <build folder> <man page source>
set -euo pipefail
cmake="$1" build="$2" manpage="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR="$work/dest" "$cmake" --install "$build" --prefix /opt/vorna >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "cmake --install failed"; }
(cd "$work/dest" && find . -type f | sort) >"$work/files"
printf '%s\n' ./opt/vorna/bin/vorna ./opt/vorna/share/doc/vorna/LICENSE \
  ./opt/vorna/share/doc/vorna/NEWS ./opt/vorna/share/man/man6/vorna.6 | diff -u - "$work/files" ||
  fail "installed other files than the program, its man page, LICENSE and NEWS"
[ -x "$work/dest/opt/vorna/bin/vorna" ] || fail "bin/vorna is not executable"
cmp -s "$manpage" "$work/dest/opt/vorna/share/man/man6/vorna.6" ||
  fail "the installed man page is not docs/vorna.6"

status=0
printf '\nAnn\nbye\n' | "$work/dest/opt/vorna/bin/vorna" >"$work/transcript" || status=$?
[ "$status" -eq 2 ] || { cat "$work/transcript" >&2; fail "exit status $status, not 2"; }
[ "$(tail -n 1 "$work/transcript")" = "===>  HALT called" ] || fail "no halt report at the end"
echo "cmake --install: bin/vorna, share/man/man6/vorna.6, share/doc/vorna, and it runs"

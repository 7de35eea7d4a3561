#!/usr/bin/env bash
# `cmake --install` with a prefix and DESTDIR puts exactly the program, its
# man page, LICENSE, NEWS and the examples under DESTDIR/prefix, the
# examples naming the program where it was installed, every folder made
# rwxr-xr-x under any umask; and the installed program runs.
#
#   install_test.sh <cmake> <build folder> <man page source> <contrib folder>
set -euo pipefail
cmake="$1" build="$2" manpage="$3" contrib="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/examples.sh"

# Under root's usual umask, whoever runs the test.
(umask 077 && DESTDIR="$work/dest" "$cmake" --install "$build" --prefix /opt/vorna) >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "cmake --install failed"; }
(cd "$work/dest" && find . -type f | sort) >"$work/files"
doc=./opt/vorna/share/doc/vorna
printf '%s\n' ./opt/vorna/bin/vorna $doc/LICENSE $doc/NEWS $doc/examples/README.md \
  $doc/examples/sshd-vorna.conf $doc/examples/vorna-telnet.socket \
  $doc/examples/vorna-telnet@.service $doc/examples/vorna.socket $doc/examples/vorna@.service \
  ./opt/vorna/share/man/man6/vorna.6 | diff -u - "$work/files" ||
  fail "installed other files than the program, its man page, LICENSE, NEWS and the examples"
wrong="$(cd "$work/dest" && find ./opt -type d ! -perm 755)"
[ -z "$wrong" ] || fail "folders made other than rwxr-xr-x under umask 077: $wrong"

# The examples are contrib/'s files, their commands naming the installed
# program rather than the Debian package's.
for name in README.md sshd-vorna.conf vorna.socket vorna@.service vorna-telnet.socket \
  vorna-telnet@.service; do
  sed 's|/opt/vorna/bin/vorna |/usr/games/vorna |' "$work/dest/$doc/examples/$name" |
    cmp -s - "$contrib/$name" || fail "the example $name is not contrib/$name with the program's path"
done
ExamplesName "$work/dest/$doc/examples" /opt/vorna/bin/vorna
[ -x "$work/dest/opt/vorna/bin/vorna" ] || fail "bin/vorna is not executable"
cmp -s "$manpage" "$work/dest/opt/vorna/share/man/man6/vorna.6" ||
  fail "the installed man page is not docs/vorna.6"

status=0
printf '\nAnn\nbye\n' | "$work/dest/opt/vorna/bin/vorna" >"$work/transcript" || status=$?
[ "$status" -eq 2 ] || { cat "$work/transcript" >&2; fail "exit status $status, not 2"; }
[ "$(tail -n 1 "$work/transcript")" = "===>  HALT called" ] || fail "no halt report at the end"
echo "cmake --install: bin/vorna, share/man/man6/vorna.6, share/doc/vorna and its examples, and it runs"

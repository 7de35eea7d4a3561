# Sourced by the tests that build a package from the source package, as a
# packager of another family would (rpm_test.sh, arch_test.sh): their
# arguments, a scratch folder removed at the end, the messages, the source
# package made by cpack, and the package checked once installed.
#
#   TEST.sh CPACK BUILD VERSION [--keep FOLDER]
#
# fail and skip end the test (status 1, and 77 for a skip); say prints only
# with --keep.
set -euo pipefail
cpack="$1" build="$2" version="$3"
keep=""
[ "${4:-}" = --keep ] && keep="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*"
  exit 77
}
say() { [ -z "$keep" ] || echo "$@"; }
. "$(dirname "${BASH_SOURCE[0]}")/examples.sh"

# Makes the source package in $work/source; its path is $tarball.
MakeSourceTarball() {
  "$cpack" --config "$build/CPackSourceConfig.cmake" -B "$work/source" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the source package"; }
  tarball="$work/source/vorna-$version.tar.gz"
  [ -f "$tarball" ] || fail "cpack made no vorna-$version.tar.gz"
}

# Checks the package installed below the root $1, its program in /usr/bin:
# the examples run /usr/bin/vorna, and a consultation in plain mode with the
# program there ends with the farewell, status 2 and nothing on standard
# error. Its transcript is left in $work/transcript.
CheckInstalled() {
  local root="$1" status=0
  ExamplesName "$root/usr/share/doc/vorna/examples" /usr/bin/vorna
  printf '\nAnn\nI feel tired\nbye\n' | "$root/usr/bin/vorna" >"$work/transcript" 2>"$work/stderr" || status=$?
  [ "$status" -eq 2 ] || { cat "$work/transcript" "$work/stderr" >&2; fail "exit status $status, not 2"; }
  [ ! -s "$work/stderr" ] || { cat "$work/stderr" >&2; fail "the program wrote to standard error"; }
  printf '%s\n' "Ann, Tell me more about feeling tired." "bye" "" \
    "Okay, Ann. It's been nice talking to you and I'll forward the bill." "" "" "===>  HALT called" |
    diff -u - <(tail -n 7 "$work/transcript") || fail "the consultation did not go as it should"
}

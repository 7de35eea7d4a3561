# Sourced by the tests that build a package from the source package, as a
# packager of another family would (rpm_test.sh, arch_test.sh): their
# arguments, a scratch folder removed at the end, the messages, and the
# source package made by cpack.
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

# Makes the source package in $work/source; its path is $tarball.
MakeSourceTarball() {
  "$cpack" --config "$build/CPackSourceConfig.cmake" -B "$work/source" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the source package"; }
  tarball="$work/source/vorna-$version.tar.gz"
  [ -f "$tarball" ] || fail "cpack made no vorna-$version.tar.gz"
}

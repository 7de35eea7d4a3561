#!/usr/bin/env bash
# lintian, Debian's own check of a package, finds nothing to say of the .deb:
# no error, warning, information or pedantic note (those that are meant so
# are overridden in cmake/lintian-overrides, each with its reason).
#
#   lintian_test.sh <cpack> <build folder> <lintian>
set -euo pipefail
cpack="$1" build="$2" lintian="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
status=0
"$lintian" --display-info --pedantic --fail-on error,warning,info,pedantic "$work"/out/vorna_*.deb \
  >"$work/said" 2>"$work/stderr" || status=$?
# As root lintian says it would rather not be; that is all it may say.
grep -v '^running with root privileges is not recommended!$' "$work/stderr" >>"$work/said" || true
if [ "$status" -ne 0 ] || [ -s "$work/said" ]; then
  cat "$work/said" >&2
  echo "FAIL: lintian (status $status) has something to say of the package" >&2
  exit 1
fi
echo "lintian $("$lintian" --print-version): nothing to say of $(basename "$work"/out/vorna_*.deb)"

#!/usr/bin/env bash
# lintian, Debian's own check of a package, finds nothing to say of the .deb:
# no error, warning, information or pedantic note (those that are meant so
# are overridden in cmake/lintian-overrides, each with its reason; the
# judgement is lintian_judge.sh's).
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
"$(dirname "${BASH_SOURCE[0]}")/lintian_judge.sh" "$lintian" "$work"/out/vorna_*.deb ||
  { echo "FAIL: lintian has something to say of the package" >&2; exit 1; }
echo "lintian $("$lintian" --print-version): nothing to say of $(basename "$work"/out/vorna_*.deb)"

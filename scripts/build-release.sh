#!/usr/bin/env bash
# Builds vorna in Release, quietly: the one build step of ./run,
# scripts/screen.sh and scripts/bench.sh.
#
#   scripts/build-release.sh FOLDER [-DOPTION=VALUE...] [TARGET...]
#
# A FOLDER not yet configured is configured here (Ninja, Release, no tests,
# and the options given); one already configured keeps its options, and
# Ninja configures it again by itself when a CMakeLists.txt changes. Then the
# targets (all by default) are built. Nothing is printed on success but one
# line on the first build; when configuring or building fails, the whole
# output goes to standard error and the status is 1. cmake, Ninja and g++ are
# installed first when any is missing (scripts/deps.sh build).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
say() { echo "build-release.sh: $*" >&2; }

[ $# -ge 1 ] || { say "usage: scripts/build-release.sh FOLDER [-DOPTION=VALUE...] [TARGET...]"; exit 64; }
folder="$1"
shift
options=() targets=()
for arg in "$@"; do
  case "$arg" in
    -D*) options+=("$arg") ;;
    *) targets+=("$arg") ;;
  esac
done

if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null || ! command -v g++ >/dev/null; then
  "$here/scripts/deps.sh" build
fi

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
failed() {
  say "$1 failed in $folder:"
  cat "$log" >&2
  exit 1
}
if [ ! -f "$folder/build.ninja" ]; then
  say "building vorna in $folder (the first time takes a little while)"
  cmake -S "$here" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    ${options[@]+"${options[@]}"} >"$log" 2>&1 || failed "configuring"
fi
ninja -C "$folder" ${targets[@]+"${targets[@]}"} >"$log" 2>&1 || failed "the build"

#!/usr/bin/env bash
# What a packager builds: Release builds made from the source folder in build
# folders of their own, without the tests, as a distribution would.
#  - Two of them, one after the other in different folders, give .deb files
#    that are the same byte for byte, with SOURCE_DATE_EPOCH unset: every
#    file is stamped with the last commit's time (outside a git checkout, noon
#    on the date of the newest version in NEWS).
#  - The program is hardened: relocations read-only after start (RELRO, BIND
#    NOW), the stack protector and _FORTIFY_SOURCE compiled in, and the C++
#    run-time linked in; with -DVORNA_STATIC_RUNTIME=OFF it is the shared one.
#
#   release_test.sh <cmake> <cpack> <source folder> <generator> <C compiler> <C++ compiler> [git]
set -euo pipefail
cmake="$1" cpack="$2" source="$3" generator="$4" cc="$5" cxx="$6" git="${7:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
unset SOURCE_DATE_EPOCH

# release <folder> [cmake option...]: configures and builds there.
release() {
  local dir="$1"
  shift
  "$cmake" -S "$source" -B "$dir" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    "$@" >"$work/log" 2>&1 &&
    "$cmake" --build "$dir" >>"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "the Release build in $dir failed"; }
}
# deb <folder>: makes the package there and names it.
deb() {
  (cd "$1" && "$cpack" -G DEB >"$work/log" 2>&1) || { cat "$work/log" >&2; fail "cpack failed in $1"; }
  echo "$1"/vorna_*.deb
}

release "$work/a"
release "$work/second build"
one="$(deb "$work/a")"
sleep 1
two="$(deb "$work/second build")"
cmp "$one" "$two" || fail "two builds of the same source give different packages"

if [ -n "$git" ]; then
  want="$("$git" -C "$source" log -1 --format=%ct)"
else
  want="$(sed -n 's/^Version [0-9.]*, \([0-9-]*\)$/\1/p' "$source/NEWS" | head -n 1)"
  want="$(date -u -d "$want 12:00:00" +%s)"
fi
dpkg-deb --fsys-tarfile "$one" | tar -tv --full-time -f - | awk '{ print $4, $5 }' | sort -u >"$work/times"
[ "$(wc -l <"$work/times")" -eq 1 ] || fail "the package's files have more than one time: $(cat "$work/times")"
[ "$(TZ=UTC0 date -d "$(cat "$work/times")Z" +%s)" -eq "$want" ] ||
  fail "the package's files are stamped $(cat "$work/times"), not $(TZ=UTC0 date -d "@$want" '+%F %T')"

vorna="$work/a/vorna"
readelf -lW "$vorna" | grep GNU_RELRO >/dev/null || fail "no RELRO segment"
readelf -dW "$vorna" | grep -E 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' >/dev/null || fail "not linked with -z now"
readelf -sW --dyn-syms "$vorna" | grep __stack_chk_fail >/dev/null || fail "no stack protector"
grep '"command"' "$work/a/compile_commands.json" | grep -v -- '-D_FORTIFY_SOURCE=2' &&
  fail "compiled without -D_FORTIFY_SOURCE=2"
needed="$(readelf -dW "$vorna" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
[[ "$needed" != *libstdc++* && "$needed" != *libgcc_s* ]] ||
  fail "the C++ run-time is not linked in; the program needs: $needed"

release "$work/shared" -DVORNA_STATIC_RUNTIME=OFF
needed="$(readelf -dW "$work/shared/vorna" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
[[ "$needed" == *libstdc++* ]] || fail "-DVORNA_STATIC_RUNTIME=OFF: the program needs only: $needed"
status=0
printf '\nAnn\nbye\n' | "$work/shared/vorna" >"$work/transcript" || status=$?
[ "$status" -eq 2 ] || { cat "$work/transcript" >&2; fail "the program on the shared run-time: exit status $status, not 2"; }
echo "Release: the same package from two builds, stamped $(cat "$work/times"); hardened; run-time linked in or shared as asked"

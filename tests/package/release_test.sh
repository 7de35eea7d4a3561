#!/usr/bin/env bash
# What a packager builds: Release builds made from the source folder in build
# folders of their own, without the tests, as a distribution would.
#  - Two of them, one after the other in different folders, one under umask
#    022 in the C locale and one under umask 077 in a UTF-8 locale and
#    another time zone, give .deb files and source tarballs that are the same
#    byte for byte, with SOURCE_DATE_EPOCH unset: every file is stamped with
#    the last commit's time (outside a git checkout, noon on the date of the
#    newest version in NEWS), and nothing depends on the umask. lintian finds
#    nothing to say of the .deb made under umask 077 (the other is the same).
#  - The program is hardened: relocations read-only after start (RELRO, BIND
#    NOW), the stack protector and _FORTIFY_SOURCE compiled in, and the C++
#    run-time linked in; with -DVORNA_STATIC_RUNTIME=OFF it is the shared one.
#
#   release_test.sh [--git GIT] [--lintian LINTIAN] <cmake> <cpack> <source folder> <generator>
#                   <C compiler> <C++ compiler>
set -euo pipefail
git="" lintian=""
while [ $# -gt 0 ]; do
  case "$1" in
    --git) git="$2"; shift 2 ;;
    --lintian) lintian="$2"; shift 2 ;;
    *) break ;;
  esac
done
cmake="$1" cpack="$2" source="$3" generator="$4" cc="$5" cxx="$6"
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
# packages <folder> <umask> <locale> <time zone>: makes the .deb and the
# source tarball there, as a builder with that umask, locale and time zone.
packages() {
  local dir="$1"
  (umask "$2" && cd "$dir" && export LC_ALL="$3" TZ="$4" &&
    "$cpack" -G DEB && "$cpack" --config CPackSourceConfig.cmake) >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "cpack failed in $dir"; }
}

(umask 022 && LC_ALL=C TZ=UTC0 release "$work/a")
(umask 077 && LC_ALL=C.UTF-8 TZ=NZST-12NZDT release "$work/second build")
packages "$work/a" 022 C UTC0
sleep 1
packages "$work/second build" 077 C.UTF-8 NZST-12NZDT
one="$(echo "$work/a"/vorna_*.deb)"
two="$(echo "$work/second build"/vorna_*.deb)"
cmp "$one" "$two" || fail "two builds of the same source, under umask 022 and 077, give different packages"
cmp "$work/a"/vorna-*.tar.gz "$work/second build"/vorna-*.tar.gz ||
  fail "two builds of the same source, under umask 022 and 077, give different source tarballs"

if [ -n "$lintian" ]; then
  "$(dirname "${BASH_SOURCE[0]}")/lintian_judge.sh" "$lintian" "$two" ||
    fail "lintian has something to say of the package made under umask 077"
fi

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
echo "Release: the same .deb and source tarball from builds under umask 022 and 077, stamped $(cat "$work/times")${lintian:+, lintian-clean}; hardened; run-time linked in or shared as asked"

#!/usr/bin/env bash
# The source package, as a packager gets it: cpack's source configuration
# makes vorna-<version>.tar.gz; every entry is under vorna-<version>/; in a git
# checkout it holds exactly the files git tracks; made again, it comes out the
# same. Its entries come in the byte order of their names, owned by 0/0,
# folders and the executables git tracks rwxr-xr-x, every other file
# rw-r--r--, whoever made it under whatever umask. Unpacked, it configures without the test libraries (one message says
# the tests are skipped), builds, installs to a DESTDIR, and the program runs.
#
#   source_test.sh <cmake> <cpack> <build folder> <source folder> <version> <generator> [git]
set -euo pipefail
cmake="$1" cpack="$2" build="$3" source="$4" version="$5" generator="$6" git="${7:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
top="vorna-$version"
tarball="$top.tar.gz"

make_tarball() {
  local out="$1"
  if ! "$cpack" --config "$build/CPackSourceConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not make the source package"
  fi
  [ "$(cd "$out" && ls -- *.tar* 2>/dev/null)" = "$tarball" ] ||
    fail "cpack made $(cd "$out" && ls -- *.tar* | tr '\n' ' ')rather than just $tarball"
}
make_tarball "$work/one"
# A second one a second later: time stamps come from the source, never the clock.
sleep 1
make_tarball "$work/two"
cmp "$work/one/$tarball" "$work/two/$tarball" || fail "the source package differs when made again"

tar -tzf "$work/one/$tarball" >"$work/entries"
outside="$(grep -v "^$top/" "$work/entries" || true)"
[ -z "$outside" ] || fail "entries outside $top/: $outside"
grep -v '/$' "$work/entries" | sed "s|^$top/||" | sort >"$work/files"
for must in CMakeLists.txt LICENSE NEWS README.md docs/vorna.6 app/main.cpp; do
  grep -qx "$must" "$work/files" || fail "the source package has no $must"
done
LC_ALL=C sort -c "$work/entries" 2>/dev/null || fail "the entries are not in the byte order of their names"
# "mode owner name" for each entry, the name under the top folder.
tar -tvzf "$work/one/$tarball" | sed -E "s|^([^ ]+) +([^ ]+) +[^ ]+ +[^ ]+ +[^ ]+ +$top/?|\1 \2 |" >"$work/listing"
wrong="$(awk '$2 != "0/0"' "$work/listing")"
[ -z "$wrong" ] || fail "entries not owned by 0/0: $wrong"
# d755 for a folder, 755 or 644 for a file.
sed -E -e 's/^drwxr-xr-x [^ ]+ /d755 /' -e 's/^-rwxr-xr-x [^ ]+ /755 /' -e 's/^-rw-r--r-- [^ ]+ /644 /' \
  "$work/listing" >"$work/modes"
wrong="$(grep -v -e '^d755 ' -e '^755 ' -e '^644 ' "$work/modes" || true)"
[ -z "$wrong" ] || fail "entries of other modes than rwxr-xr-x and rw-r--r--: $wrong"
if [ -n "$git" ]; then
  # Tracked files as they stand; one deleted but not yet committed is not there.
  (cd "$source" && "$git" -c core.quotePath=off ls-files --cached |
    while IFS= read -r f; do [ -e "$f" ] && echo "$f"; done | sort) >"$work/tracked"
  diff -u "$work/tracked" "$work/files" || fail "the source package holds other files than git tracks (- git, + package)"
  # Executable where git has them so.
  (cd "$source" && "$git" -c core.quotePath=off ls-files --cached -s | awk '$1 == "100755" { print $4 }' |
    while IFS= read -r f; do [ -e "$f" ] && echo "$f"; done | sort) >"$work/executables"
  sed -n 's/^755 //p' "$work/modes" | sort | diff -u "$work/executables" - ||
    fail "the executables are not those git has executable (- git, + package)"
fi

# The packager's routine: configure with no test libraries, build, install.
tar -xzf "$work/one/$tarball" -C "$work"
src="$work/$top"
"$cmake" -S "$src" -B "$src/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "the unpacked source does not configure without GoogleTest"; }
[ "$(grep -c "Tests skipped" "$work/configure.log")" -eq 1 ] ||
  { cat "$work/configure.log" >&2; fail "configuring without GoogleTest did not say once that the tests are skipped"; }
"$cmake" --build "$src/build" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "the unpacked source does not build"; }
DESTDIR="$work/dest" "$cmake" --install "$src/build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "the unpacked source does not install"; }

status=0
printf '\nAnn\nbye\n' | "$work/dest/usr/bin/vorna" >"$work/transcript" || status=$?
[ "$status" -eq 2 ] || { cat "$work/transcript" >&2; fail "the program built from it: exit status $status, not 2"; }
[ "$(tail -n 1 "$work/transcript")" = "===>  HALT called" ] || fail "no halt report at the end"
echo "source package $tarball: one top folder, the tracked files, the same when made again, and it builds"

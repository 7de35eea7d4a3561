#!/usr/bin/env bash
# Builds the Debian package from a build folder, looks inside it, installs it
# with dpkg into a scratch root, runs the installed program on a scripted
# conversation, and removes it again, leaving nothing behind.
#
#   deb_test.sh <cpack> <build folder> <version> <man page source> <LICENSE> <contrib folder>
set -euo pipefail
cpack="$1" build="$2" version="$3" manpage="$4" license="$5" contrib="$6"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/examples.sh"

# A folder of its own for cpack's staging and output, so that tests running
# at the same time never meet.
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
fi
arch="$(dpkg --print-architecture)"
deb="$work/out/vorna_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/out")"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vorna ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" == *?' <'*@*'>' ]] || fail "Maintainer: $(field Maintainer)"
description="$(field Description)"
[[ "$(head -n 1 <<<"$description")" == *"Dr Vorna"* ]] || fail "Description: $description"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"

# The dependencies dpkg-shlibdeps found: the C library (the C++ run-time is
# linked in), each satisfied by what this system has installed.
depends="$(field Depends)"
[[ "$depends" == *"libc6 (>= "* ]] || fail "Depends: $depends"
IFS=',' read -ra wanted <<<"$depends"
for dep in "${wanted[@]}"; do
  read -r name op want <<<"$(tr -d '()' <<<"${dep%%|*}")"
  have="$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null)" || fail "$name is not installed"
  [ -z "$op" ] || dpkg --compare-versions "$have" "${op/>=/ge}" "$want" ||
    fail "$name $have does not satisfy $dep"
done

# The files: the game, its compressed man page, Debian's two documents, the
# examples (the README, over 4 KiB, compressed) and lintian's overrides, all
# owned by root and readable by everyone.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$work/files"
cat >"$work/want" <<'LIST'
-rw-r--r-- root/root ./usr/share/doc/vorna/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vorna/copyright
-rw-r--r-- root/root ./usr/share/doc/vorna/examples/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/vorna/examples/sshd-vorna.conf
-rw-r--r-- root/root ./usr/share/doc/vorna/examples/vorna-telnet.socket
-rw-r--r-- root/root ./usr/share/doc/vorna/examples/vorna-telnet@.service
-rw-r--r-- root/root ./usr/share/doc/vorna/examples/vorna.socket
-rw-r--r-- root/root ./usr/share/doc/vorna/examples/vorna@.service
-rw-r--r-- root/root ./usr/share/lintian/overrides/vorna
-rw-r--r-- root/root ./usr/share/man/man6/vorna.6.gz
-rwxr-xr-x root/root ./usr/games/vorna
LIST
sort -o "$work/want" "$work/want"
diff -u "$work/want" "$work/files" || fail "the package holds other files than these"

# Installed into a scratch root with an empty package database (so the
# dependencies, checked above, are not looked for there); dpkg logs there too.
root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$root/var/log"
: >"$admin/status"
dpkgr() { dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-not-root "$@"; }
dpkgr --force-depends --install "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "dpkg could not install the package"; }
[ "$(dpkg-query --admindir="$admin" -W -f='${Status}' vorna)" = "install ok installed" ] ||
  fail "dpkg does not show vorna as installed"

zcat "$root/usr/share/man/man6/vorna.6.gz" | cmp -s - "$manpage" ||
  fail "the installed man page is not docs/vorna.6"
[ "$(zcat "$root/usr/share/doc/vorna/changelog.gz" | head -n 1 | cut -d ' ' -f 1,2)" = "vorna ($version)" ] ||
  fail "the changelog does not begin with this version"

# The examples are contrib/'s files as they are: their commands name
# /usr/games/vorna, where this package puts the program.
examples="$root/usr/share/doc/vorna/examples"
zcat "$examples/README.md.gz" | cmp -s - "$contrib/README.md" ||
  fail "the examples' README.md.gz is not contrib/README.md"
for name in sshd-vorna.conf vorna.socket vorna@.service vorna-telnet.socket vorna-telnet@.service; do
  cmp -s "$examples/$name" "$contrib/$name" || fail "the example $name is not contrib/$name"
done
ExamplesName "$examples" /usr/games/vorna

# The copyright file is Debian's machine-readable one, and holds LICENSE: its
# copyright line, and its text as a License field's lines (blank lines as " .").
copyright="$root/usr/share/doc/vorna/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in Debian's machine-readable format: $(head -n 1 "$copyright")"
grep -qx "Files: \*" "$copyright" || fail "the copyright file has no Files: * paragraph"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$license")" "$copyright" ||
  fail "the copyright file does not name LICENSE's holders"
grep -qx "License: Expat" "$copyright" || fail "the copyright file does not say License: Expat"
sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//' >"$work/text"
sed -n '/^Permission/,$p' "$license" | diff -u - "$work/text" ||
  fail "the copyright file's licence text is not LICENSE's"

# The installed program, in plain mode: the first byte leaves the title screen.
printf '\nAnn\nI feel tired\nbye\n' >"$work/talk.txt"
status=0
"$root/usr/games/vorna" <"$work/talk.txt" >"$work/transcript" 2>"$work/stderr" || status=$?
[ "$status" -eq 2 ] || { cat "$work/transcript" "$work/stderr" >&2; fail "exit status $status, not 2"; }
[ ! -s "$work/stderr" ] || { cat "$work/stderr" >&2; fail "the program wrote to standard error"; }
tail -n 4 "$work/transcript" >"$work/end"
printf '%s\n' "Okay, Ann. It's been nice talking to you and I'll forward the bill." "" "" \
  "===>  HALT called" | diff -u - "$work/end" || fail "the transcript does not end with the farewell"

# Removed: nothing of it is left but dpkg's own records.
dpkgr --purge vorna >"$work/remove.log" 2>&1 ||
  { cat "$work/remove.log" >&2; fail "dpkg could not remove the package"; }
left="$(cd "$root" && find . -mindepth 1 -not -path './var*' -print)"
[ -z "$left" ] || fail "left behind after removal: $left"
after="$(dpkg-query --admindir="$admin" -W -f='${Status}' vorna 2>/dev/null || true)"
[[ -z "$after" || "$after" == *" not-installed" ]] || fail "dpkg still has vorna as: $after"
echo "package $(basename "$deb"): contents, install, a consultation and removal are right"

#!/usr/bin/env bash
# The Arch Linux package, made as the README tells a packager on Arch: the
# source package made by cpack, contrib/PKGBUILD taken out of it beside it,
# and makepkg, run as a user who is not root (makepkg refuses root). The
# checksum line `makepkg -g` prints is put in place of SKIP first, as for a
# published tarball, so that makepkg checks the tarball against it. Then: the
# package's files (the program, its compressed manual, the licence, NEWS, the
# examples naming /usr/bin/vorna) and its .PKGINFO, since namcap is not
# packaged for Debian; makepkg's own warnings; the package installed by
# pacman into a scratch root, a consultation in plain mode with the program
# there, and the package removed again, leaving nothing behind.
#
#   arch_test.sh <cpack> <build folder> <version> [--keep FOLDER]
#
# --keep copies the package to FOLDER and prints what was checked. Here
# makepkg runs with --nodeps (Debian's pacman knows no packages), and says it
# could not list the installed packages for .BUILDINFO for the same reason.
# Exits 77 (a skip) with the reason when makepkg, pacman, bsdtar or fakeroot is
# missing, or when there is neither a user other than root to build as nor
# root to install into a scratch root with.
. "$(dirname "${BASH_SOURCE[0]}")/from_source.sh"

for tool in makepkg pacman bsdtar fakeroot; do
  command -v "$tool" >/dev/null ||
    skip "no $tool here (scripts/deps.sh arch installs pacman-package-manager, libarchive-tools and fakeroot)"
done
# makepkg as a user who is not root; pacman -U as root, or as root in a user
# namespace.
if [ "$(id -u)" -eq 0 ]; then
  command -v runuser >/dev/null || skip "as root, makepkg needs runuser to run as nobody"
  as_builder=(runuser -u nobody --)
  as_root=()
else
  as_builder=()
  unshare --map-root-user true 2>/dev/null ||
    skip "pacman installs into a scratch root only as root or in a user namespace, and neither is to be had"
  as_root=(unshare --map-root-user)
fi

MakeSourceTarball
name="$(basename "$tarball")"

# The README's command, in a folder of its own that the builder may write.
dir="$work/arch"
mkdir "$dir"
cp "$tarball" "$dir/"
(cd "$dir" && tar -xzf "$name" --strip-components=2 "vorna-$version/contrib/PKGBUILD") ||
  fail "the source package holds no vorna-$version/contrib/PKGBUILD"
grep -qx "pkgver=$version" "$dir/PKGBUILD" || fail "contrib/PKGBUILD is not for version $version"
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown -R nobody "$dir"
fi
builder() { (cd "$dir" && "${as_builder[@]}" env HOME="$dir" MAKEFLAGS="-j$(nproc)" "$@"); }
builder makepkg -g >"$work/sums" 2>"$work/sums.log" || { cat "$work/sums.log" >&2; fail "makepkg -g failed"; }
want="sha256sums=('$(sha256sum "$dir/$name" | cut -d ' ' -f 1)')"
[ "$(cat "$work/sums")" = "$want" ] || fail "makepkg -g printed $(cat "$work/sums"), not $want"
sed -i "s|^sha256sums=('SKIP')\$|$want|" "$dir/PKGBUILD"
grep -qx "$want" "$dir/PKGBUILD" || fail "contrib/PKGBUILD has no sha256sums=('SKIP') line to replace"

builder makepkg --nodeps --noconfirm >"$work/makepkg.log" 2>&1 ||
  { tail -n 40 "$work/makepkg.log" >&2; fail "makepkg could not build the package"; }
grep -q "Validating source files with sha256sums" "$work/makepkg.log" &&
  grep -q "$name ... Passed" "$work/makepkg.log" || fail "makepkg did not check the tarball's checksum"
grep -q "Starting check()" "$work/makepkg.log" || fail "makepkg did not run check()"
# --nodeps makes makepkg say it skips the dependency checks; nothing else.
warnings="$(grep 'WARNING' "$work/makepkg.log" | grep -v 'WARNING: Skipping dependency checks\.$' || true)"
[ -z "$warnings" ] || fail "makepkg warned: $warnings"
arch="$(. /etc/makepkg.conf && echo "$CARCH")"
package="$dir/vorna-$version-1-$arch.pkg.tar.gz"
[ -f "$package" ] || fail "makepkg made no $(basename "$package"): $(ls "$dir")"

# The files, owned by root.
bsdtar -tvf "$package" | awk '{ print $1, $3, $4, $NF }' | sort -k 4 >"$work/files"
cat >"$work/want" <<'LIST'
-rw-r--r-- root root .BUILDINFO
-rw-r--r-- root root .MTREE
-rw-r--r-- root root .PKGINFO
drwxr-xr-x root root usr/
drwxr-xr-x root root usr/bin/
-rwxr-xr-x root root usr/bin/vorna
drwxr-xr-x root root usr/share/
drwxr-xr-x root root usr/share/doc/
drwxr-xr-x root root usr/share/doc/vorna/
-rw-r--r-- root root usr/share/doc/vorna/NEWS
drwxr-xr-x root root usr/share/doc/vorna/examples/
-rw-r--r-- root root usr/share/doc/vorna/examples/README.md
-rw-r--r-- root root usr/share/doc/vorna/examples/sshd-vorna.conf
-rw-r--r-- root root usr/share/doc/vorna/examples/vorna-telnet.socket
-rw-r--r-- root root usr/share/doc/vorna/examples/vorna-telnet@.service
-rw-r--r-- root root usr/share/doc/vorna/examples/vorna.socket
-rw-r--r-- root root usr/share/doc/vorna/examples/vorna@.service
drwxr-xr-x root root usr/share/licenses/
drwxr-xr-x root root usr/share/licenses/vorna/
-rw-r--r-- root root usr/share/licenses/vorna/LICENSE
drwxr-xr-x root root usr/share/man/
drwxr-xr-x root root usr/share/man/man6/
-rw-r--r-- root root usr/share/man/man6/vorna.6.gz
LIST
diff -u "$work/want" "$work/files" || fail "the package holds other files than these (- wanted, + package)"

# What namcap would look at first: the package's description.
bsdtar -xOf "$package" .PKGINFO >"$work/pkginfo"
for line in "pkgname = vorna" "pkgver = $version-1" "arch = $arch" "license = MIT" \
  "depend = gcc-libs" "depend = glibc" "makedepend = cmake"; do
  grep -qx "$line" "$work/pkginfo" || fail ".PKGINFO has no line \"$line\": $(cat "$work/pkginfo")"
done
grep -q '^pkgdesc = .\{10,80\}$' "$work/pkginfo" || fail ".PKGINFO's pkgdesc is missing or too long"
! grep -qi '^pkgdesc = .*vorna' "$work/pkginfo" || fail "pkgdesc names the package itself"
# The program needs only what depends names: the C library and GCC's run-time.
bsdtar -xOf "$package" usr/bin/vorna >"$work/vorna"
needed="$(readelf -dW "$work/vorna" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')"
for library in $needed; do
  case "$library" in
    libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.*) ;;
    *) fail "the program needs $library, which neither glibc nor gcc-libs gives" ;;
  esac
done
say "The Arch Linux package $(basename "$package") holds:"
say "$(bsdtar -tvf "$package")"
say ""
say "Its .PKGINFO:"
say "$(grep -v '^#' "$work/pkginfo")"
say ""
say "The program needs: $needed"

# Installed by pacman into a scratch root with a database of its own there.
root="$work/root"
mkdir -p "$root/var/lib/pacman"
pacmanr() { "${as_root[@]}" pacman --root "$root" --dbpath "$root/var/lib/pacman" --noconfirm "$@"; }
pacmanr -U --nodeps --nodeps "$package" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "pacman could not install the package into a scratch root"; }
[ "$(pacmanr -Q vorna 2>/dev/null)" = "vorna $version-1" ] || fail "pacman does not show vorna $version-1 as installed"
CheckInstalled "$root"
say ""
say "From the scratch root, printf '\\nAnn\\nI feel tired\\nbye\\n' | $root/usr/bin/vorna ended with status 2."

pacmanr -R vorna >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "pacman could not remove vorna"; }
left="$(cd "$root" && find . -mindepth 1 -not -path './var*' -print)"
[ -z "$left" ] || fail "left behind after removal: $left"

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$package" "$keep/"
  say "kept in $keep: $(basename "$package")"
fi
echo "Arch Linux package $(basename "$package"): built from the source package, its files and .PKGINFO, installed, a consultation and removal are right"

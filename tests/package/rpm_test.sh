#!/usr/bin/env bash
# The RPM, made as the README tells a packager on Fedora or openSUSE: the
# source package made by cpack, and `rpmbuild -ta` on it, which finds the
# RPM's recipe inside by rpmbuild's own suffix (contrib/vorna.spec). Then:
# the package's name, version and files (the program, its manual, the
# licence, NEWS, the examples naming /usr/bin/vorna);
# rpmlint, every note of which must be one explained below; the package
# installed by rpm into a scratch root, a consultation in plain mode with the
# program there, and the package removed again, leaving nothing behind.
#
#   rpm_test.sh <cpack> <build folder> <version> [--keep FOLDER]
#
# --keep copies the RPMs to FOLDER and prints what was checked: the files,
# rpmlint's notes with their reasons. Here rpmbuild has no BuildRequires to
# check against (Debian's rpm database is empty), so it runs with --nodeps.
# Exits 77 (a skip) with the reason when rpm, rpmbuild or rpmlint is
# missing, or when installing into a scratch root is out of reach (neither
# root nor a user namespace).
. "$(dirname "${BASH_SOURCE[0]}")/from_source.sh"

for tool in rpm rpmbuild rpmlint; do
  command -v "$tool" >/dev/null || skip "no $tool here (scripts/deps.sh rpm installs it)"
done
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif unshare --map-root-user true 2>/dev/null; then
  as_root=(unshare --map-root-user)
else
  skip "rpm installs into a scratch root only as root or in a user namespace, and neither is to be had"
fi

MakeSourceTarball

# rpmbuild carries the tarball's own file mode, and the recipe's as the umask
# gives it, into the source RPM (rpmlint: strange-permission under umask 077);
# cpack leaves the tarball as the umask makes it. A downloaded tarball is
# rw-r--r--, a packager's umask 022; the binary package's modes are the recipe's.
chmod 644 "$tarball"
(umask 022 && rpmbuild -ta --nodeps --define "_topdir $work/rpmbuild" "$tarball") >"$work/rpmbuild.log" 2>&1 ||
  { tail -n 40 "$work/rpmbuild.log" >&2; fail "rpmbuild -ta could not build the RPM"; }
shopt -s nullglob
rpms=("$work"/rpmbuild/RPMS/*/vorna-"$version"-*.rpm)
srpms=("$work"/rpmbuild/SRPMS/vorna-"$version"-*.src.rpm)
shopt -u nullglob
[ ${#rpms[@]} -eq 1 ] && [ ${#srpms[@]} -eq 1 ] ||
  fail "rpmbuild made other than one RPM and one source RPM: $(cd "$work/rpmbuild" && find RPMS SRPMS -type f)"
package="${rpms[0]}"
query() { rpm -qp --qf "$1" "$package" 2>/dev/null; }
[ "$(query '%{NAME} %{VERSION} %{LICENSE}')" = "vorna $version MIT" ] ||
  fail "the package is $(query '%{NAME} %{VERSION} %{LICENSE}'), not vorna $version MIT"

# The files, but for the build-id links rpm adds for every program. The
# licence folder is vorna on Fedora and openSUSE, vorna-VERSION with an rpm
# whose macros leave the older name (Debian's); rpmbuild compresses the manual
# where its brp-compress works (not with Debian's, which needs bash as sh).
rpm -qlvp "$package" 2>/dev/null | grep -v ' /usr/lib/\.build-id' >"$work/listing"
awk '{ print $1, $3, $4, $NF }' "$work/listing" |
  sed -e "s|/usr/share/licenses/vorna-$version|/usr/share/licenses/vorna|" \
    -e 's|/usr/share/man/man6/vorna\.6\.gz$|/usr/share/man/man6/vorna.6|' | sort -k 4 >"$work/files"
cat >"$work/want" <<'LIST'
-rwxr-xr-x root root /usr/bin/vorna
drwxr-xr-x root root /usr/share/doc/vorna
-rw-r--r-- root root /usr/share/doc/vorna/NEWS
drwxr-xr-x root root /usr/share/doc/vorna/examples
-rw-r--r-- root root /usr/share/doc/vorna/examples/README.md
-rw-r--r-- root root /usr/share/doc/vorna/examples/sshd-vorna.conf
-rw-r--r-- root root /usr/share/doc/vorna/examples/vorna-telnet.socket
-rw-r--r-- root root /usr/share/doc/vorna/examples/vorna-telnet@.service
-rw-r--r-- root root /usr/share/doc/vorna/examples/vorna.socket
-rw-r--r-- root root /usr/share/doc/vorna/examples/vorna@.service
drwxr-xr-x root root /usr/share/licenses/vorna
-rw-r--r-- root root /usr/share/licenses/vorna/LICENSE
-rw-r--r-- root root /usr/share/man/man6/vorna.6
LIST
diff -u "$work/want" "$work/files" || fail "the RPM holds other files than these (- wanted, + RPM)"
say "The RPM $(basename "$package") holds:"
say "$(cat "$work/listing")"

# rpmlint on the recipe, the source RPM and the RPM. What it says that is not
# a fault of the package, each with the reason.
cat >"$work/explained" <<'NOTES'
no-signature|packages are signed by the distribution's build system when it publishes them, never by the package's recipe
no-packager-tag|the Packager tag is the build system's to set: Fedora asks specs to leave it out (its rpmlint settings drop the note)
no-group-tag|Fedora dropped Group and its rpmlint settings drop the note; the recipe gives a Group on openSUSE, which wants one
no-buildroot-tag|rpm since 4.6 sets the build root itself and Fedora asks specs to leave the tag out (its rpmlint settings drop the note)
no-url-tag|vorna has no public home yet: the recipe of a published release names its address in URL
invalid-url|Source0 is the source package beside the recipe, vorna having no public home yet: a published release names its address
invalid-license|Debian's rpmlint comes with an empty list of licences (ValidLicenses); Fedora's and openSUSE's settings list MIT
unstripped-binary-or-object|Debian's rpmbuild makes no debuginfo package, so it only strips the debugging sections; Fedora's and openSUSE's move the symbols into vorna-debuginfo
manpage-not-compressed|Debian's brp-compress uses bash's read -d under /bin/sh, which is dash there, and so compresses nothing; Fedora's and openSUSE's compress the manual (the recipe takes vorna.6*)
no-manual-page-for-binary|rpmlint 2.4 notes the section of each manual page (6) rather than its name (FilesCheck.py), so that every program seems to have none: vorna.6 is in the package
NOTES
status=0
rpmlint "$package" "${srpms[0]}" >"$work/rpmlint" 2>&1 || status=$?
grep -E '^[^ ]+: [EW]: ' "$work/rpmlint" | sed 's/^\([^ ]*\): \([EW]\): \([^ ]*\).*/\3/' | sort -u >"$work/tags"
unexplained="$(cut -d '|' -f 1 "$work/explained" | sort | comm -23 "$work/tags" -)"
if [ -n "$unexplained" ] || ! grep -q 'packages and .* specfiles checked' "$work/rpmlint"; then
  cat "$work/rpmlint" >&2
  fail "rpmlint (status $status) says more than the notes explained here: $unexplained"
fi
say ""
say "rpmlint $(rpmlint --version 2>/dev/null): $(grep -E 'packages and .* specfiles checked' "$work/rpmlint" | sed 's/^ *//')"
if [ -n "$keep" ]; then
  grep -E '^[^ ]+: [EW]: ' "$work/rpmlint" | while IFS= read -r line; do
    tag="$(sed 's/^[^ ]*: [EW]: \([^ ]*\).*/\1/' <<<"$line")"
    echo "  $line"
    echo "      $(grep "^$tag|" "$work/explained" | cut -d '|' -f 2)"
  done
fi

# Installed into a scratch root with a database of its own there; the
# dependencies (the C and C++ libraries) are this system's own.
root="$work/root"
mkdir -p "$root"
rpmr() { "${as_root[@]}" rpm --root "$root" --dbpath /var/lib/rpm "$@"; }
rpmr --initdb
rpmr -i --nodeps "$package" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "rpm could not install the package into a scratch root"; }
[ "$(rpmr -q vorna 2>/dev/null)" = "$(basename "$package" .rpm)" ] || fail "rpm does not show vorna as installed"
CheckInstalled "$root"
say ""
say "From the scratch root, printf '\\nAnn\\nI feel tired\\nbye\\n' | $root/usr/bin/vorna ended with status 2:"
say "$(tail -n 7 "$work/transcript")"

rpmr -e vorna >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "rpm could not remove vorna"; }
# The folders above the package's own (/usr/bin, /usr/share/man/man6, ...)
# belong to the system (Fedora's filesystem package), not to vorna.
left="$(cd "$root" && find . -mindepth 1 -not -path './var*' \( -not -type d -o -path '*/vorna*' \) -print)"
[ -z "$left" ] || fail "left behind after removal: $left"

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$package" "${srpms[0]}" "$keep/"
  say ""
  say "kept in $keep: $(basename "$package") $(basename "${srpms[0]}")"
fi
echo "RPM $(basename "$package"): built from the source package, its files, rpmlint, installed, a consultation and removal are right"

#!/usr/bin/env bash
# Makes every package of vorna from this source, as each family's packager
# would, checks them, and leaves them in build/packages/:
#   vorna-VERSION.tar.gz           the source package (cpack)
#   vorna_VERSION_ARCH.deb         the Debian package (cpack -G DEB), judged by lintian
#   vorna-VERSION-1.ARCH.rpm       the RPM and its source RPM (rpmbuild -ta on the
#   vorna-VERSION-1.src.rpm        tarball), judged by rpmlint
#   vorna-VERSION-1-ARCH.pkg.tar.gz the Arch Linux package (makepkg on the tarball)
# The RPM and the Arch package are installed into scratch roots by rpm and
# pacman, and the program is run there; what was checked is printed: each
# package's files, rpmlint's notes and why each is left, the .PKGINFO.
#
#   scripts/packages.sh
#
# Installs what it needs from Debian (scripts/deps.sh package rpm arch lintian);
# as root, makepkg runs as nobody. The same checks run in ./check as
# package.deb, package.lintian, package.rpm and package.arch.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
scripts/deps.sh package rpm arch lintian git

build=build/packages
scripts/build-release.sh "$build"
out="$here/$build"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
rm -f "$build"/vorna*.deb "$build"/vorna*.tar.gz "$build"/vorna*.rpm "$build"/vorna*.pkg.tar.*

echo "== the source package and the Debian package (cpack)"
(cd "$build" && cpack --config CPackSourceConfig.cmake >cpack.log 2>&1 && cpack -G DEB >>cpack.log 2>&1) ||
  { cat "$build/cpack.log" >&2; exit 1; }
deb="$(echo "$build"/vorna_"$version"_*.deb)"
dpkg-deb --contents "$deb"
tests/package/lintian_judge.sh lintian "$deb" ||
  { echo "packages.sh: lintian has something to say of $(basename "$deb")" >&2; exit 1; }
echo "lintian $(lintian --print-version) --pedantic: nothing to say of $(basename "$deb")"

echo
echo "== the RPM (rpmbuild -ta vorna-$version.tar.gz)"
tests/package/rpm_test.sh cpack "$out" "$version" --keep "$out"
echo
echo "== the Arch Linux package (makepkg)"
tests/package/arch_test.sh cpack "$out" "$version" --keep "$out"
echo
echo "== in $build/:"
(cd "$build" && ls -l "vorna-$version.tar.gz" vorna_*.deb vorna-*.rpm vorna-*.pkg.tar.*)

#!/usr/bin/env bash
# Installs the Debian packages a task needs, those of them that are missing.
#
#   scripts/deps.sh               what ./check needs (the same as "test")
#   scripts/deps.sh GROUP...      build    cmake, Ninja and g++: what ./run needs
#                                 test     everything ./check needs
#                                 bench    what scripts/bench.sh needs
#                                 package  what `cpack -G DEB` needs
#                                 rpm      what building and checking the RPM needs
#                                 arch     what building the Arch Linux package needs
#   scripts/deps.sh PACKAGE...    these Debian packages (groups and names mix)
#
# Runs apt-get as root, or through sudo; says what to do when neither works.
# Every message goes to standard error, so that `./run < talk.txt > out.txt`
# keeps only the transcript in out.txt.
set -euo pipefail

build=(cmake ninja-build g++)
# dpkg-dev makes the Debian package; cpack also runs file(1) on what it packs.
package=(dpkg-dev file)
bench=("${build[@]}" libbenchmark-dev python3)
# The RPM is built from its recipe (contrib/vorna.spec, rpmbuild's name for
# it) with Debian's rpmbuild and judged by rpmlint; the Arch Linux package
# (contrib/PKGBUILD) with Debian's makepkg, which packs with bsdtar and
# fakeroot. package.rpm and package.arch are skipped without them.
rpm=(rpm rpmlint)
arch=(pacman-package-manager libarchive-tools fakeroot)
# lintian judges the package as Debian would: without it package.deb_lintian
# is not registered, and a package that Debian would refuse could pass.
# telnet, netcat-openbsd and socat: the clients visitors reach for, tried
# against the socket service as a visitor uses them (tests/serve).
test=("${build[@]}" "${package[@]}" clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev pkg-config
  tmux python3 groff-base man-db git lintian "${rpm[@]}" "${arch[@]}"
  telnet netcat-openbsd socat)

say() { echo "deps.sh: $*" >&2; }

[ $# -gt 0 ] || set -- test
wanted=()
for arg in "$@"; do
  case "$arg" in
    build) wanted+=("${build[@]}") ;;
    test) wanted+=("${test[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    rpm) wanted+=("${rpm[@]}") ;;
    arch) wanted+=("${arch[@]}") ;;
    *)
      if [[ ! "$arg" =~ ^[a-z0-9][a-z0-9+.-]+$ ]]; then
        say "\"$arg\" is neither a group (build, test, bench, package, rpm, arch) nor a Debian package name"
        exit 64
      fi
      wanted+=("$arg")
      ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1; then
  say "this is not a Debian system; install these with its own package manager: ${wanted[*]}"
  exit 1
fi

missing=()
for p in "${wanted[@]}"; do
  [[ " ${missing[*]-} " == *" $p "* ]] && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  say "these Debian packages are needed: ${missing[*]}"
  say "install them as root (su -c 'apt-get install ${missing[*]}'), or run this again as a user who may use sudo"
  exit 1
fi
say "installing missing packages: ${missing[*]}"
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
if ! "${apt[@]}" update -qq >&2 ||
  ! "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  say "could not install: ${missing[*]}; install them with apt-get as root and run this again"
  exit 1
fi

# The sshd tests run a server of their own on 127.0.0.1. The ssh service that
# installing openssh-server would enable and start on a machine run by systemd
# is not wanted: left off when this script is what installed it.
if [[ " ${missing[*]} " == *" openssh-server "* ]] && command -v systemctl >/dev/null 2>&1 &&
  [ -d /run/systemd/system ]; then
  "${as_root[@]}" systemctl disable --now ssh.service ssh.socket >/dev/null 2>&1 || true
  say "openssh-server is installed for the tests; its ssh service is left disabled"
fi

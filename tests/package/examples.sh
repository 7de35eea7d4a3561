# Sourced by the tests that look at an installation's examples
# (install_test.sh, deb_test.sh, and through from_source.sh rpm_test.sh and
# arch_test.sh); the caller defines fail.

# ExamplesName <examples folder> <program>: the examples' commands name the
# program where the installation put it: the units start it, the sshd
# snippet forces it.
ExamplesName() {
  local examples="$1" program="$2"
  grep -qxF "ExecStart=$program --idle-timeout 900" "$examples/vorna@.service" ||
    fail "the example vorna@.service does not start $program"
  grep -qxF "ExecStart=$program --telnet --idle-timeout 900" "$examples/vorna-telnet@.service" ||
    fail "the example vorna-telnet@.service does not start $program"
  grep -qxF "$(printf '\t')ForceCommand $program --idle-timeout 900 --interactive" \
    "$examples/sshd-vorna.conf" || fail "the example sshd-vorna.conf does not force $program"
}

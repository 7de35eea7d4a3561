"""The systemd units in contrib/ as systemd itself reads them: they load
without a complaint, and the services keep their hardening, the telnet
port's the same as the plain port's. No systemd needs to run:
systemd-analyze reads the files offline.

Usage: python3 test_units.py VORNA [unittest arguments]

The service's ExecStart names the installed program; the copies checked here
name VORNA instead, since systemd-analyze wants a program that exists.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import serve  # noqa: E402

VORNA = None

# What systemd-analyze still finds exposed, and why the service accepts it:
# it runs in the host's root directory (read-only, DynamicUser=), and
# ProtectClock= leaves the clock's device readable.
ACCEPTED = {"RootDirectory=/RootImage=", "DeviceAllow="}


# The plain port's units and the telnet port's, each socket with its service.
PAIRS = [("vorna", serve.SOCKET_UNIT, serve.SERVICE_UNIT),
         ("vorna-telnet", serve.TELNET_SOCKET_UNIT, serve.TELNET_SERVICE_UNIT)]


def settings(path):
    """A unit's settings, in order, without its comments."""
    with open(path) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


class Units(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vu")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for name, socket_unit, service_unit in PAIRS:
            program = serve.unit_setting(service_unit, "ExecStart").split()[0]
            with open(service_unit) as f:
                service = f.read().replace("ExecStart=" + program, "ExecStart=" + VORNA)
            self.assertIn("ExecStart=" + VORNA + " ", service)
            for unit in (name + "@.service", name + "@test.service"):
                with open(os.path.join(self.dir, unit), "w") as f:
                    f.write(service)
            shutil.copy(socket_unit, self.dir)

    def Analyze(self, *args):
        return subprocess.run(["systemd-analyze"] + list(args), cwd=self.dir, capture_output=True,
                              text=True, timeout=serve.TIMEOUT, check=False)

    def test_the_units_load_without_a_complaint(self):
        for name, _, _ in PAIRS:
            with self.subTest(name):
                r = self.Analyze("verify", "--man=no", name + ".socket", name + "@test.service")
                self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_the_service_exposes_nothing_it_need_not(self):
        for name, _, _ in PAIRS:
            with self.subTest(name):
                r = self.Analyze("security", "--offline=true", name + "@test.service")
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                exposed = {line.split()[1] for line in r.stdout.splitlines()
                           if line.startswith("\u2717")}
                self.assertLessEqual(exposed, ACCEPTED, r.stdout)

    def test_the_telnet_units_are_the_plain_ones_but_for_the_port_and_option(self):
        # Hardening added to one and not the other would be easy to miss.
        def Without(lines, *keys):
            return [line for line in lines if line.split("=")[0] not in keys]

        plain, telnet = settings(serve.SERVICE_UNIT), settings(serve.TELNET_SERVICE_UNIT)
        self.assertEqual(Without(telnet, "Description", "ExecStart"),
                         Without(plain, "Description", "ExecStart"))
        self.assertEqual(serve.service_arguments(serve.TELNET_SERVICE_UNIT),
                         ["--telnet"] + serve.service_arguments())
        plain, telnet = settings(serve.SOCKET_UNIT), settings(serve.TELNET_SOCKET_UNIT)
        self.assertEqual(Without(telnet, "Description", "ListenStream"),
                         Without(plain, "Description", "ListenStream"))
        self.assertEqual(serve.unit_setting(serve.TELNET_SOCKET_UNIT, "ListenStream"), "7426")
        self.assertEqual(serve.unit_setting(serve.SOCKET_UNIT, "ListenStream"), "7425")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_units.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()

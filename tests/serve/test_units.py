"""The systemd units in contrib/ as systemd itself reads them: they load
without a complaint, and the service keeps its hardening. No systemd needs to
run: systemd-analyze reads the files offline.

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


class Units(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vu")
        self.addCleanup(shutil.rmtree, self.dir, True)
        program = serve.unit_setting(serve.SERVICE_UNIT, "ExecStart").split()[0]
        with open(serve.SERVICE_UNIT) as f:
            self.service = f.read().replace("ExecStart=" + program, "ExecStart=" + VORNA)
        self.assertIn("ExecStart=" + VORNA + " ", self.service)
        for name, text in (("vorna@.service", self.service),
                           ("vorna@test.service", self.service)):
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)
        shutil.copy(serve.SOCKET_UNIT, self.dir)

    def Analyze(self, *args):
        return subprocess.run(["systemd-analyze"] + list(args), cwd=self.dir, capture_output=True,
                              text=True, timeout=serve.TIMEOUT, check=False)

    def test_the_units_load_without_a_complaint(self):
        r = self.Analyze("verify", "--man=no", "vorna.socket", "vorna@test.service")
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_the_service_exposes_nothing_it_need_not(self):
        r = self.Analyze("security", "--offline=true", "vorna@test.service")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        exposed = {line.split()[1] for line in r.stdout.splitlines() if line.startswith("\u2717")}
        self.assertLessEqual(exposed, ACCEPTED, r.stdout)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_units.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()

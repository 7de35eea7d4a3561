"""The clients visitors reach for, on the socket service, driven in tmux as a
visitor drives them: Debian's telnet on the telnet port, socat and nc on
the plain port, each with the command contrib/README.md gives (read from
there, HOST and the ports put in). Each visit: the title screen, a key, a
name with a Backspace in it, a line with a Backspace in it, its reply, and
Ctrl-C, whose warning must be on the screen; every typed line shows once;
the client leaves and the terminal is as it was. A script through nc holds
a consultation to the farewell; and README.md and the manual give the same
commands as contrib/README.md (the ssh ones are tried by test_ssh.py).

Usage: python3 test_clients.py VORNA [unittest arguments]
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import serve  # noqa: E402
from harness.visit import readme_command, readme_commands, visit  # noqa: E402

VORNA = None


class Clients(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.plain = serve.SocketService(VORNA, serve.service_arguments())
        cls.telnet = serve.SocketService(VORNA, serve.service_arguments(serve.TELNET_SERVICE_UNIT))

    @classmethod
    def tearDownClass(cls):
        cls.plain.close()
        cls.telnet.close()

    def command(self, client):
        command = readme_command("Over a socket, with systemd", client, r"HOST[ :]74\d\d")
        command = command.replace("HOST:7425", "127.0.0.1:%d" % self.plain.port)
        command = command.replace("HOST 7425", "127.0.0.1 %d" % self.plain.port)
        return command.replace("HOST 7426", "127.0.0.1 %d" % self.telnet.port)

    def test_telnet(self):
        t = visit(self, self.command("telnet"))
        self.assertIn("Connection closed by foreign host.", t.screen())
        self.assertEqual(self.telnet.wait_for_statuses(1), [1])

    def test_socat(self):
        visit(self, self.command("socat"))
        self.assertEqual(self.plain.wait_for_statuses(1)[-1:], [1])

    def test_a_script_through_nc(self):
        [command] = readme_commands("Over a socket, with systemd", r"\| nc ")
        r = subprocess.run(["sh", "-c", command.replace("HOST 7425", "127.0.0.1 %d"
                                                        % self.plain.port)],
                           capture_output=True, timeout=serve.TIMEOUT, check=False)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertRegex(r.stdout, serve.reply_after(b"i feel tired"))
        self.assertTrue(r.stdout.endswith(serve.farewell(b"Ann")), r.stdout[-300:])
        self.assertEqual(self.plain.wait_for_statuses(1)[-1:], [2])

    def test_nc(self):
        # nc notices that the consultation has ended only when it next writes.
        visit(self, self.command("nc"), leave="Enter")
        self.assertEqual(self.plain.wait_for_statuses(1)[-1:], [1])


class Documents(unittest.TestCase):
    """The README and the manual give the commands tried here and in
    test_ssh.py, as contrib/README.md gives them."""

    def test_the_documents_give_the_commands_that_were_tried(self):
        tried = readme_commands("Over a socket, with systemd", r"^[^|]*HOST[ :]74\d\d") + \
            readme_commands("Over ssh", r"ssh( -T)? vorna@HOST( |;|$)")
        with open(os.path.join(serve.ROOT, "README.md")) as f:
            readme = [line.strip() for line in f if line.startswith("    ")]
        with open(os.path.join(serve.ROOT, "docs", "vorna.6")) as f:
            manual = f.read()
        serving = manual[manual.index(".SH SERVING"):manual.index(".SH EXIT STATUS")]
        examples = serving[serving.index(".EX\n") + 4:serving.index(".EE\n")]
        manual_commands = examples.replace("\\-", "-").split("\n")[:-1]
        self.assertEqual(len(tried), 6, tried)
        for command in tried:
            with self.subTest(command):
                self.assertIn(command, readme)
        self.assertEqual(manual_commands, tried)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_clients.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()

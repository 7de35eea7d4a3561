"""The clients visitors reach for, on the socket service, driven in tmux as a
visitor drives them: Debian's telnet on the telnet port, socat and nc on
the plain port, each with the command contrib/README.md gives (read from
there, HOST and the ports put in). Each visit: the title screen, a key, a
name with a Backspace in it, a line with a Backspace in it, its reply, and
Ctrl-C, whose warning must be on the screen; every typed line shows once;
the client leaves and the terminal is as it was.

Usage: python3 test_clients.py VORNA [unittest arguments]
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import serve  # noqa: E402
from harness.screens import PROMPT, Intro  # noqa: E402
from harness.tmuxsession import Tmux, quote  # noqa: E402

VORNA = None
README = os.path.join(serve.CONTRIB, "README.md")


def readme_commands(section, pattern):
    """The indented command lines of a section of contrib/README.md that
    match pattern (a regex)."""
    with open(README) as f:
        text = f.read()
    start = text.index("\n## " + section + "\n")
    end = text.find("\n## ", start + 1)
    body = text[start:end if end >= 0 else len(text)]
    return [line.strip() for line in body.split("\n")
            if line.startswith("    ") and re.search(pattern, line)]


def readme_command(section, client, pattern):
    """The one command of the section whose first program is client."""
    found = [c for c in readme_commands(section, pattern)
             if re.search(r"(^|; )%s " % re.escape(client), c)]
    if len(found) != 1:
        raise AssertionError("%s: expected one %s command in %s, found %r"
                             % (README, client, section, found))
    return found[0]


def visit(test, command, leave=None):
    """command (a shell command line) in a tmux pane, driven as a visitor
    would; leave: the key that makes the client leave after the warning,
    if it needs one."""
    script = ("stty -g > before; %s; echo $? > status; stty -g > after; exec sleep %d"
              % (command, 600))
    t = Tmux(quote("sh", "-c", script))
    test.addCleanup(t.close)
    t.wait_for("Hit any key to go.")
    test.assertFalse(any("Welcome" in line for line in t.lines()), "the title did not wait")
    t.keys("x")
    t.wait_for(PROMPT)
    t.type("Anb")
    t.keys("BSpace")
    t.type("n")
    t.keys("Enter")
    t.wait_for(Intro("Ann"))
    t.type("i am sadd")
    t.keys("BSpace", "Enter")
    # The reply, on the row after an empty one.
    lines = t.wait_for(lambda lines: "i am sad" in lines and
                       lines.index("i am sad") + 2 < len(lines) and
                       lines[lines.index("i am sad") + 2] != "", what="the reply")
    row = lines.index("i am sad")
    test.assertEqual(lines[row + 1], "")
    # Each typed line shows once: the terminal's own echo would show it twice.
    test.assertEqual(lines.count("i am sad"), 1, "\n".join(lines))
    test.assertIn(PROMPT + "  Ann", lines)
    test.assertNotIn("Ann", lines, "the name shows twice:\n" + "\n".join(lines))
    test.assertFalse([line for line in lines if "sadd" in line or "Anb" in line],
                     "a Backspace did not erase:\n" + "\n".join(lines))
    t.keys("C-c")
    lines = t.wait_for("===>  warning")
    test.assertEqual(lines[lines.index("===>  warning") - 1], "", "\n".join(lines))
    if leave is not None:
        t.keys(leave)
    t.written("status", "the client did not leave")
    test.assertEqual(t.written("after", "no settings after"), t.written("before", "no settings"))
    return t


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

    def test_nc(self):
        # nc notices that the consultation has ended only when it next writes.
        visit(self, self.command("nc"), leave="Enter")
        self.assertEqual(self.plain.wait_for_statuses(1)[-1:], [1])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_clients.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()

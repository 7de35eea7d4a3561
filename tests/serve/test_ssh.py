"""Consultations over ssh: Debian's sshd on 127.0.0.1 with a throwaway host
key, user and client key, and the Match block of contrib/sshd-vorna.conf for
that user. With a terminal (ssh -tt, in tmux) it is the full-screen
consultation; without one it is plain mode; and the user gets nothing else.

Usage: python3 test_ssh.py VORNA [unittest arguments]

It needs root, to add the user and run sshd: elsewhere it says why and exits
with status 77, which CTest counts as skipped.
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import serve  # noqa: E402
from harness.output import plain_problem  # noqa: E402
from harness.screens import PROMPT  # noqa: E402
from harness.tmuxsession import Program  # noqa: E402

VORNA = None
SKIPPED = 77
SSHD = None  # the one server all the tests use

with open(os.path.join(serve.ROOT, "tests", "terminal", "title.txt")) as f:
    TITLE = f.read().split("\n")[:25]
INTRO = "Now then Ann, would you care to discuss what is bothering you?"
FAREWELL = "Okay, Ann. It's been nice talking to you and I'll forward the bill."


class OverSsh(unittest.TestCase):
    def test_the_full_screen_consultation_on_a_terminal(self):
        command = SSHD.ssh_command("-tt")
        t = Program(command[0], command[1:])
        self.addCleanup(t.close)
        t.wait_for(lambda lines: lines == TITLE, what="the whole title screen")
        t.keys("x")
        t.wait_for(PROMPT)
        t.type("Ann")
        t.keys("Enter")
        lines = t.wait_for(INTRO)
        row = lines.index(INTRO) + 1
        t.type("i am sad")
        t.keys("Enter")
        # The reply comes on the row after an empty one.
        lines = t.wait_for(lambda lines: lines[row + 2] != "", what="a reply")
        self.assertEqual(lines[row:row + 2], ["i am sad", ""])
        t.type("bye")
        t.keys("Enter")
        t.wait_for("===>  HALT called")
        lines = t.wait_for(FAREWELL)
        self.assertEqual(t.status(), 2, "\n".join(lines))

    def test_without_a_terminal_it_is_plain_mode(self):
        typed = b"x\nAnn\ni am sad\nbye\n"
        r = subprocess.run(SSHD.ssh_command("-T"), input=typed, capture_output=True,
                           timeout=serve.TIMEOUT, check=False)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn(serve.TITLE_PROMPT, r.stdout)
        self.assertRegex(r.stdout, serve.reply_after(b"i am sad"))
        self.assertTrue(r.stdout.endswith(serve.farewell(b"Ann")), r.stdout[-300:])
        self.assertIsNone(plain_problem(r.stdout, False), r.stdout)

    def test_a_command_asked_for_is_never_run(self):
        r = subprocess.run(SSHD.ssh_command("-T", command=["echo", "ran:", "$(id)"]),
                           input=b"x\nAnn\nbye\n", capture_output=True, timeout=serve.TIMEOUT,
                           check=False)
        self.assertNotIn(b"ran:", r.stdout)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertTrue(r.stdout.endswith(serve.farewell(b"Ann")), r.stdout[-300:])

    def test_no_forwarding(self):
        # A connection through the server to a port of its own: refused.
        r = subprocess.run(SSHD.ssh_command("-W", "127.0.0.1:%d" % SSHD.port),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=serve.TIMEOUT,
                           check=False)
        self.assertNotEqual(r.returncode, 0)
        self.assertNotIn(b"SSH-2.0", r.stdout)
        self.assertIn("refused local port forward", SSHD.log())


def main():
    global SSHD, VORNA
    if len(sys.argv) < 2:
        sys.exit("usage: test_ssh.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    try:
        SSHD = serve.SshServer(VORNA)
    except serve.SshServer.CannotServe as e:
        print("skipped: the tests over ssh need a throwaway user: %s" % e)
        sys.exit(SKIPPED)
    try:
        result = unittest.main(exit=False).result
    finally:
        SSHD.close()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

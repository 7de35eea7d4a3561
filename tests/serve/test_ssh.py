"""Consultations over ssh: Debian's sshd on 127.0.0.1 with a throwaway host
key, user and client key, and the Match block of contrib/sshd-vorna.conf for
that user. With a terminal (ssh -tt, in tmux) it is the full-screen
consultation; without one it is plain mode; and the user gets nothing else.

Usage: python3 test_ssh.py VORNA [unittest arguments]

It needs root, to add the user and run sshd: elsewhere it says why and exits
with status 77, which CTest counts as skipped.
"""

import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import serve  # noqa: E402
from harness.output import plain_problem  # noqa: E402
from harness.screens import TITLE, Farewell, Intro  # noqa: E402
from harness.channel import Pipe  # noqa: E402
from harness.tmuxsession import Program, quote  # noqa: E402
from harness.visit import readme_commands, visit  # noqa: E402

VORNA = None
SKIPPED = 77
SSHD = None  # the one server all the tests use

INTRO = Intro("Ann")
FAREWELL = Farewell("Ann")


class OverSsh(unittest.TestCase):
    def test_the_full_screen_consultation_on_a_terminal(self):
        command = SSHD.ssh_command("-tt")
        t = Program(command[0], command[1:])
        self.addCleanup(t.close)
        t.wait_for(lambda lines: lines == TITLE, what="the whole title screen")
        lines = t.go_in()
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


class Visitors(unittest.TestCase):
    """The ssh commands contrib/README.md gives a visitor, each driven in
    tmux as a person would (harness.visit)."""

    def Command(self, pattern):
        [command] = readme_commands("Over ssh", pattern)
        # The README's ssh, with the test server's port, keys and user.
        return re.sub(r"\bssh((?: -\w+)*) vorna@HOST",
                      lambda m: quote(*SSHD.ssh_command(*m.group(1).split())), command)

    def test_the_full_screen(self):
        visit(self, self.Command(r"^ssh vorna@HOST$"))

    def test_plain_mode_on_a_terminal(self):
        visit(self, self.Command(r"^TERM=dumb ssh vorna@HOST$"))

    def test_without_a_terminal(self):
        visit(self, self.Command(r"\bssh -T vorna@HOST;"))


class Limits(unittest.TestCase):
    """What holds a consultation, or a connection, open for ever otherwise."""

    IDLE = 2
    MARGIN = 3  # sshd and its client stand between the program and the test

    def test_a_client_that_stops_reading(self):
        # (cat big.txt; sleep) | ssh -T vorna@HOST | sleep: the program's
        # output goes nowhere; with no progress for the idle time it ends.
        with SSHD.forcing(["--idle-timeout", str(self.IDLE), "--interactive"]):
            r, w = os.pipe()
            ssh = subprocess.Popen(SSHD.ssh_command("-T"), stdin=subprocess.PIPE, stdout=w,
                                   stderr=subprocess.DEVNULL)
            os.close(w)
            self.addCleanup(os.close, r)
            self.addCleanup(ssh.wait)
            self.addCleanup(ssh.stdin.close)
            self.addCleanup(ssh.kill)
            os.set_blocking(ssh.stdin.fileno(), False)
            data = b"x" + b"Ann\n" + b"a" * (256 << 20)
            sent, last = 0, time.monotonic()
            while sent < len(data) and time.monotonic() - last < 1:
                try:
                    sent += os.write(ssh.stdin.fileno(), data[sent:sent + 65536])
                    last = time.monotonic()
                except BlockingIOError:
                    time.sleep(0.02)
                except BrokenPipeError:
                    break
            self.assertLess(sent, len(data), "the program never stopped reading")
            self.assertTrue(SSHD.consultations(), "the consultation ended before its output stopped")
            deadline = last + self.IDLE + self.MARGIN
            while SSHD.consultations() and time.monotonic() < deadline + 30:
                time.sleep(0.05)
            ended = time.monotonic()
            self.assertEqual(SSHD.consultations(), [], "still running")
            self.assertLess(ended, deadline, "ended %.1f s after its input stopped" % (ended - last))

    def test_without_a_terminal_the_keys_are_timed(self):
        # Two visitors who wait differently on the title screen get
        # different doctors, as at a terminal.
        lines = [b"i am sad", b"my mother says i work too hard", b"you are not listening to me",
                 b"i dream about computers", b"i feel tired", b"i want a holiday",
                 b"my friends are strange", b"i hate my job", b"are you a computer",
                 b"i need a drink", b"i am afraid of the dark", b"my father is angry"]

        def Consult(wait):
            with subprocess.Popen(SSHD.ssh_command("-T"), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as ssh:
                c = Pipe(ssh.stdout.fileno(), ssh.stdin.fileno())
                c.read_until(serve.TITLE_PROMPT)
                time.sleep(wait)
                c.send(b"x")
                c.read_until(serve.NAME_PROMPT)
                c.send(b"Ann\n")
                for line in lines:
                    mark = len(c.output)
                    c.send(line + b"\n")
                    c.read_until(serve.reply_after(line), start=mark)
                c.send(b"bye\n")
                out = c.read_to_end()
                self.assertEqual(ssh.wait(serve.TIMEOUT), 2)
            return re.findall(rb"\n\n([^\n]+)\n", out.split(b"bothering you?\n", 1)[1])

        self.assertNotEqual(Consult(0.2), Consult(1.3))

    def test_a_connection_that_opens_no_session_ends(self):
        # ssh -N: no session, so no consultation and no idle timeout.
        r = subprocess.run([SSHD.sshd, "-T", "-f", SSHD.config_path(), "-C",
                            "user=%s,host=localhost,addr=127.0.0.1" % SSHD.user],
                           capture_output=True, text=True, timeout=serve.TIMEOUT, check=False)
        self.assertIn("unusedconnectiontimeout 10\n", r.stdout, r.stderr)
        started = time.monotonic()
        r = subprocess.run(SSHD.ssh_command("-N"), stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=30, check=False)
        self.assertLess(time.monotonic() - started, 10 + 5)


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
